#pragma once
// A register snapshot of one chip: what `dump --json` writes and `apply`, `diff` and
// `write --from` read.
//
// {"format": "flz7xx-ctl snapshot", "version": 1, "chip": "FLZ710", "device_id": 34,
//  "port": "/dev/ttyACM0", "taken_at": "2026-...Z", "duration_ms": 95,
//  "registers": [{"register": "OUTMOD", "command": 23, "byte": 164, "fields": {"IL_PEAK": 2, ...}}, ...]}

#include "RegisterNames.h"

#include <QJsonObject>
#include <QString>

#include <optional>
#include <vector>

struct Snapshot_Register {
    Named_Register reg;
    int byte = 0;
};

struct Snapshot {
    static constexpr const char* FORMAT = "flz7xx-ctl snapshot";
    static constexpr int VERSION = 1;

    const Chip_Map* chip = nullptr;
    int device_id = 0;
    QString port;
    QString taken_at;  // UTC, ISO 8601
    qint64 duration_ms = 0;
    std::vector<Snapshot_Register> registers;  // in the chip's order

    std::optional<int> byte_of(const Register_Layout& layout) const;

    QJsonObject to_json() const;
    // Throws a usage error naming `source` and what is wrong: unreadable file, not a snapshot,
    // another version, unknown chip, register or field, a byte out of range, or fields that
    // disagree with the byte.
    static Snapshot from_json(const QByteArray& text, const QString& source);
    static Snapshot load(const QString& path);
};

// One register as JSON: its name, command code, byte and every field's value.
QJsonObject register_json(const Named_Register& reg, int byte);
// One register as a line of text: name, command code, byte, fields.
QString register_line(const Named_Register& reg, int byte);

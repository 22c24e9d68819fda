#pragma once
// A register snapshot of one chip: what `flz7xx-ctl dump --json` writes and `apply`, `diff`
// and `write --from` read, and what a register page saves and loads. No port behind it.
//
// {"format": "flz7xx-ctl snapshot", "version": 1, "chip": "FLZ710", "device_id": 34,
//  "port": "/dev/ttyACM0", "taken_at": "2026-...Z", "duration_ms": 95,
//  "registers": [{"register": "OUTMOD", "command": 23, "byte": 164, "fields": {"IL_PEAK": 2, ...}}, ...]}
//
// Fields are written highest bit first. A snapshot keeps every register, readings (faults, ADC,
// read-backs) included; only its settings are restored or compared (RegisterCatalog.h).

#include "OrderedJson.h"
#include "RegisterNames.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

struct SnapshotRegister {
    NamedRegister reg;
    int byte = 0;
};

struct SnapshotRead;

struct Snapshot {
    static constexpr const char* FORMAT = "flz7xx-ctl snapshot";
    static constexpr int VERSION = 1;

    const ChipMap* chip = nullptr;
    int device_id = 0;
    QString port;
    QString taken_at;  // UTC, ISO 8601
    qint64 duration_ms = 0;
    std::vector<SnapshotRegister> registers;  // in the chip's order

    std::optional<int> byte_of(const RegisterLayout& layout) const;

    OrderedJson to_json() const;
    QByteArray to_json_text() const { return to_json().indented(); }

    // Refuses, naming `source` and what is wrong: not JSON, not a snapshot, another version, an
    // unknown chip, register or field, a byte out of range, no registers, a device ID of another
    // chip, a register listed twice, or fields that disagree with their byte.
    static SnapshotRead from_json(const QByteArray& text, const QString& source);
    static SnapshotRead load(const QString& path);

    // Why these settings may not be sent to a chip: the first setting outside its allowed
    // values, or nothing. Readings are never sent, so any value of theirs passes.
    std::optional<QString> unsendable(const QString& source) const;
};

// A snapshot, or the reason there is none.
struct SnapshotRead {
    std::optional<Snapshot> snapshot;
    QString error;  // "snapshot a.json: ..."
    explicit operator bool() const { return snapshot.has_value(); }
};

// One register as JSON: its name, command code, byte and every field's value, highest bit first.
OrderedJson register_json(const NamedRegister& reg, int byte);

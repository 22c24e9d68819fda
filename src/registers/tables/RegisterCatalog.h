#pragma once
// What the register tables say about each field, for whoever shows or checks a chip's values
// (flz7xx-ctl, a register page): bits, default, allowed values, setting or reading, meaning,
// and the one check of a value against them.

#include "RegisterNames.h"

#include <QString>

#include <optional>
#include <vector>

struct FieldInfo {
    const FieldLayout* layout;
    QString name;         // "I_FL"
    QString member;       // "FLZ710_CURSET_I_FL"
    int high_bit;         // 7
    int low_bit;          // 3
    QString bits;         // "7:3", or "5" for one bit
    int default_value;    // 14
    QString allowed;      // "0 to 24", "0, 2, 3"
    bool reading;         // the chip measures or reports it; never a setting to restore
    bool writable;        // a write may set it
    bool reported;        // a read of the register reports it
    QString meaning;
};

struct RegisterInfo {
    NamedRegister reg;
    QString mnemonic;      // "CURSET"
    QString command_name;  // "FLZ710_MOD_CURSET"
    int command;           // 21
    int default_byte;      // what its fields' defaults pack to
    bool read_only;        // no load: the console never writes it
    bool holds_settings;   // a snapshot restores it
    std::vector<FieldInfo> fields;  // highest bit first
};

namespace RegisterCatalog {
// Every register of the chip, in its order, with its fields.
std::vector<RegisterInfo> registers(const ChipMap& chip);
RegisterInfo describe(const NamedRegister& reg);
FieldInfo describe(const NamedRegister& reg, const FieldLayout& field);

int default_value(const FieldLayout& field);
int default_byte(const RegisterLayout& layout);
bool allows(const FieldLayout& field, int value);
QString allowed_text(const FieldLayout& field);
QString bits_text(const FieldLayout& field);

bool is_reading(const FieldLayout& field);
// A write may set it: a field its load packs that is not a reading.
bool is_writable(const FieldLayout& field);
// A setting that a read reports back: what a snapshot restores, apply verifies and diff compares.
bool is_kept_setting(const FieldLayout& field);
// The register byte's bits that hold kept settings.
int kept_setting_mask(const RegisterLayout& layout);
// The console writes it and it holds a kept setting: apply restores it.
bool holds_settings(const RegisterLayout& layout);

// Why `value` may not go into the field, or nothing when it may: wider than its bits, or not
// one of its allowed values. "CURSET I_FL=31: the FLZ710 allows 0 to 24".
std::optional<QString> refusal(const NamedRegister& reg, const FieldLayout& field, int value);
}  // namespace RegisterCatalog

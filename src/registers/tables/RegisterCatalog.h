#pragma once
// What the register tables say about each field, for whoever shows or checks a chip's values
// (flz7xx-ctl, a register page): bits, default, allowed values, setting or reading, meaning,
// and the one check of a value against them.

#include "RegisterNames.h"

#include <QString>

#include <optional>
#include <vector>

struct Field_Info {
    const Field_Layout* layout;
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

struct Register_Info {
    Named_Register reg;
    QString mnemonic;      // "CURSET"
    QString command_name;  // "FLZ710_MOD_CURSET"
    int command;           // 21
    int default_byte;      // what its fields' defaults pack to
    bool read_only;        // no load: the console never writes it
    bool holds_settings;   // a snapshot restores it
    std::vector<Field_Info> fields;  // highest bit first
};

namespace Register_Catalog {
// Every register of the chip, in its order, with its fields.
std::vector<Register_Info> registers(const Chip_Map& chip);
Register_Info describe(const Named_Register& reg);
Field_Info describe(const Named_Register& reg, const Field_Layout& field);

int default_value(const Field_Layout& field);
int default_byte(const Register_Layout& layout);
bool allows(const Field_Layout& field, int value);
QString allowed_text(const Field_Layout& field);
QString bits_text(const Field_Layout& field);

bool is_reading(const Field_Layout& field);
// A write may set it: a field its load packs that is not a reading.
bool is_writable(const Field_Layout& field);
// A setting that a read reports back: what a snapshot restores, apply verifies and diff compares.
bool is_kept_setting(const Field_Layout& field);
// The register byte's bits that hold kept settings.
int kept_setting_mask(const Register_Layout& layout);
// The console writes it and it holds a kept setting: apply restores it.
bool holds_settings(const Register_Layout& layout);

// Why `value` may not go into the field, or nothing when it may: wider than its bits, or not
// one of its allowed values. "CURSET I_FL=31: the FLZ710 allows 0 to 24".
std::optional<QString> refusal(const Named_Register& reg, const Field_Layout& field, int value);
}  // namespace Register_Catalog

#pragma once
// Chips, registers and fields by the register model's own names, as a user types them:
// case-insensitive, the chip prefix optional (`outmod il_peak` for FLZ710_OUTMOD_IL_PEAK).
// A name that is not found is a result with the reason and the closest names, not an error.

#include "RegisterMaps.h"

#include <QString>
#include <QStringList>

#include <vector>

struct NamedRegister {
    const ChipMap* chip;
    const RegisterLayout* layout;

    QString title() const;     // "FLZ710 OUTMOD"
    QString mnemonic() const;  // "OUTMOD"
    int command() const;       // its command code
};

struct RegisterLookup {
    std::vector<NamedRegister> found;  // empty when the name was not found
    QString error;                      // why, with the closest names
    bool other_chip = false;            // the name is a register of other chips only
    explicit operator bool() const { return !found.empty(); }
};

struct FieldLookup {
    const FieldLayout* field = nullptr;
    QString error;  // why not, with the register's fields
    explicit operator bool() const { return field != nullptr; }
};

namespace RegisterNames {
const ChipMap* chip_by_devid(int devid);
// "FLZ710", "flz710" or "710".
const ChipMap* chip_by_name(const QString& name);
QString chip_text(const ChipMap& chip);  // "FLZ710 (0x22)"
QString byte_text(int byte);              // "0xa4"

std::vector<NamedRegister> registers_of(const ChipMap& chip);
// The fault register: the one whose answer the decoder reports as faults. It holds readings, not settings.
bool is_fault_register(const RegisterLayout& layout);

// Every chip's register of that name, or the closest names when none has it.
RegisterLookup candidates(const QString& text);
// The register of `chip` (one in `found`); a name only other chips know sets `other_chip`.
RegisterLookup on_chip(const QString& text, const ChipMap& chip);
// The field by its name, also with the register's and the chip's prefix.
FieldLookup field(const NamedRegister& reg, const QString& text);
std::vector<const FieldLayout*> fields_of(const RegisterLayout& layout);

int field_max(const FieldLayout& field);  // largest value its bits hold
int field_value(const FieldLayout& field, int byte);
int field_mask(const FieldLayout& field);  // its bits in the register byte

// Up to three names close to `wanted`, the closest first.
QStringList closest(const QString& wanted, const QStringList& names);
}  // namespace RegisterNames

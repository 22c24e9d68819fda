#pragma once
// Chips, registers and fields by the register model's own names, as a user types them:
// case-insensitive, the chip prefix optional (`outmod il_peak` for FLZ710_OUTMOD_IL_PEAK).

#include "RegisterMaps.h"

#include <QString>
#include <QStringList>

#include <vector>

struct Named_Register {
    const Chip_Map* chip;
    const Register_Layout* layout;

    QString title() const;  // "FLZ710 OUTMOD"
    int command() const;    // its command code
};

namespace Register_Names {
const Chip_Map* chip_by_devid(int devid);
const Chip_Map* chip_by_name(const QString& name);
QString chip_text(const Chip_Map& chip);  // "FLZ710 (0x22)"
QString byte_text(int byte);              // "0xa4"

std::vector<Named_Register> registers_of(const Chip_Map& chip);
// The fault register: the one the decoder reports as "FAULTS". It holds status, not settings.
bool is_fault_register(const Register_Layout& layout);

// Every chip's register of that name; throws a usage error with the closest names when none has it.
std::vector<Named_Register> candidates(const QString& text);
// The register of `chip`; a name no chip knows is a usage error, one only other chips know a
// chip error.
Named_Register on_chip(const QString& text, const Chip_Map& chip);
// The field by its name, also with the register's and the chip's prefix; throws a usage error
// with the register's fields when there is none.
const Field_Layout& field(const Named_Register& reg, const QString& text);
std::vector<const Field_Layout*> fields_of(const Register_Layout& layout);

int field_max(const Field_Layout& field);  // largest value its bits hold
int field_value(const Field_Layout& field, int byte);
int field_mask(const Field_Layout& field);  // its bits in the register byte

// Up to three names close to `wanted`, the closest first.
QStringList closest(const QString& wanted, const QStringList& names);
}  // namespace Register_Names

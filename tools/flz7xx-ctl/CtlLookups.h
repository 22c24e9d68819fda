#pragma once
// The register model's name lookups and the snapshot reader, turned into the tool's errors and
// exit codes, and a register as a line of text.

#include "RegisterNames.h"
#include "Snapshot.h"

#include <QString>

#include <vector>

// Every chip's register of that name; a name no chip knows is a usage error.
std::vector<NamedRegister> require_candidates(const QString& text);
// The register of `chip`; a name no chip knows is a usage error, one only other chips know a
// chip error.
NamedRegister require_on_chip(const QString& text, const ChipMap& chip);
// The field by its name; an unknown one is a usage error that lists the register's fields.
const FieldLayout& require_field(const NamedRegister& reg, const QString& text);
// A snapshot that says something and does not contradict itself; anything else is a usage error.
Snapshot require_snapshot(const QString& path);
// ... whose settings are all allowed values, for sending to a chip.
Snapshot require_sendable_snapshot(const QString& path);

// Name, command code, byte, fields: "OUTMOD      23  0xa4  IL_PEAK=2 STR_LV=1 ...".
QString register_line(const NamedRegister& reg, int byte);

#pragma once
// What a field's values read as, with their units: the window's value lists ("1.75A",
// "1000mA", "12.5mA") and the same texts for tools and files with a space before the unit
// ("1.75 A"), from the one table beside the register layouts.

#include "RegisterMaps.h"

#include <QString>
#include <QStringList>

#include <vector>

// The value `value` of the field as text with its unit spaced ("1.75 A", "1000 mA", "Standby");
// empty when the field has no texts or `value` stands for none of them.
QString field_value_text(const ChipMap& chip, const RegisterLayout& reg, const FieldLayout& field, int value);

// The field's values as the window lists them, entry by entry ("1.75A", "2.25A", ...); entry k
// stands for the code field_value_codes()[k]. Empty for a field without texts.
QStringList field_value_list(const ChipMap& chip, const RegisterLayout& reg, const FieldLayout& field);
// The list of the field a register model member holds, on whichever chip has it.
QStringList field_value_list(int RegisterValues::*member);
// The code each entry of the field's list stands for: its position, unless the list skips codes.
std::vector<int> field_value_codes(const ChipMap& chip, const RegisterLayout& reg, const FieldLayout& field);

// "1.75A" as "1.75 A", "1600ms" as "1600 ms"; a text that is not a number and a unit stays as it is.
QString spaced_unit(const QString& text);

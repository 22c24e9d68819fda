#pragma once
// A field's value as text with its unit ("1000 mA"), for the sweep's CSV.
// Stand-in until the register tables carry the window's value texts: it knows none yet.

#include "RegisterMaps.h"

#include <QString>

// Empty when the field has no texts or `value` stands for none of them.
inline QString field_value_text(const Chip_Map&, const Register_Layout&, const Field_Layout&, int) { return {}; }

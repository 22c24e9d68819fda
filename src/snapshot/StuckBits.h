#pragma once
// Bits of a setting that did not read back as written, as flz7xx-ctl's `write` and `apply`
// and the window's register page report them.

#include "OrderedJson.h"
#include "RegisterNames.h"

#include <QString>

#include <vector>

struct Stuck_Bit_Report {
    Named_Register reg;
    int bit;
    QString field;
    int wrote;
    int read;
};

// Only settings are compared: readings and write-only control bits say nothing about a write.
std::vector<Stuck_Bit_Report> stuck_bits(const Named_Register& reg, int wrote, int read);
QString stuck_bit_line(const Stuck_Bit_Report& s);  // "OUTMOD bit 3 (OUTPUT_EN): wrote 1, read back 0"
Ordered_Json stuck_bit_json(const Stuck_Bit_Report& s);

#pragma once
// Bits of a setting that did not read back as written, as flz7xx-ctl's `write` and `apply`
// and the window's register page report them.

#include "OrderedJson.h"
#include "RegisterNames.h"

#include <QString>

#include <vector>

struct StuckBitReport {
    NamedRegister reg;
    int bit;
    QString field;
    int wrote;
    int read;
};

// Only settings are compared: readings and write-only control bits say nothing about a write.
std::vector<StuckBitReport> stuck_bits(const NamedRegister& reg, int wrote, int read);
QString stuck_bit_line(const StuckBitReport& s);  // "OUTMOD bit 3 (OUTPUT_EN): wrote 1, read back 0"
OrderedJson stuck_bit_json(const StuckBitReport& s);

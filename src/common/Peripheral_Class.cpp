/*
 * Holds the board's serial-settings codes as constant data, grouped by setting name. Each group
 * maps the board's code text either to a number (the baud rates) or to a label text. settings()
 * hands out a reference to the one static table.
 */
#include "Peripheral_Class.h"

// "0b00" is 921600, not 300: the codes are the board's, not a sorted list.
const DEV_PERIPH_SETTINGS::Table DEV_PERIPH_SETTINGS::settings_dict = {{
    {"BAUD_RATE",
     {{"0b00", 921600u}, {"0b01", 300u},     {"0b02", 600u},     {"0b03", 1200u},   {"0b04", 2400u},
      {"0b05", 4800u},   {"0b06", 9600u},    {"0b07", 14400u},   {"0b08", 19200u},  {"0b09", 28800u},
      {"0b10", 38400u},  {"0b11", 57600u},   {"0b12", 115200u},  {"0b13", 230400u}, {"0b14", 460800u},
      {"0b15", 1843200u}, {"0b16", 3000000u}, {"0b17", 3686400u}}},
    {"PARITY", {{"0x0", std::string("None")}, {"0x1", std::string("Odd")}, {"0x2", std::string("Even")}}},
    {"STOP_BIT", {{"00", std::string("1 Bit")}, {"01", std::string("2 Bit")}}},
    {"FLOW_CONTROL",
     {{"0f0", std::string("None")}, {"0f1", std::string("RTS/CTS")}, {"0f2", std::string("ER(DTR/CTS)")}}},
    {"BYTE_SIZE", {{"0b0", std::string("8")}, {"0b1", std::string("7")}, {"0b2", std::string("6")}}},
}};

// The table is built during static initialization; callers get a const reference to it.
const DEV_PERIPH_SETTINGS::Table& DEV_PERIPH_SETTINGS::settings() { return settings_dict; }

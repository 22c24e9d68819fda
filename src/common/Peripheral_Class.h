#pragma once
// Peripheral kinds the controller can select, and the board's serial-settings code table.

#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

enum DEV_PERIPH_ENUM : std::uint32_t {
    DEV_PERIPH_UART = 1,
    DEV_PERIPH_SPI = 2,
    DEV_PERIPH_I2C = 3,
    DEV_PERIPH_VXB = 16,
    DEV_PERIPH_VXB_SPI_S = 17,
    DEV_PERIPH_VXB_SPI_B = 18,
    DEV_PERIPH_VXB_I2C_S = 19,
    DEV_PERIPH_VXB_I2C_B = 20,
};

// Code table of the board's serial settings. Nothing reads it yet; it is kept as data
// so that a settings page can be generated from it.
class DEV_PERIPH_SETTINGS {
public:
    using Setting = std::variant<std::uint32_t, std::string>;
    using Group = std::map<std::string, Setting>;
    using Table = std::vector<std::map<std::string, Group>>;

    static const Table& settings();

private:
    static const Table settings_dict;
};

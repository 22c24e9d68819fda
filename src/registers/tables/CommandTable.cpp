#include "CommandTable.h"

#include <stdexcept>

namespace {
// Constant-initialised, so it is ready before any other static object could ask.
constexpr std::array<Command_Entry, Command_Table::COUNT> COMMANDS{{
    {"FLZ7XX_MOD_CMD_MAJOR_VERSION", 80, "FLZ7XX_MOD_RSP_MAJOR_VERSION", 81},
    {"FLZ7XX_MOD_CMD_FEATURE_VERSION", 82, "FLZ7XX_MOD_RSP_FEATURE_VERSION", 83},
    {"FLZ7XX_MOD_CMD_MINOR_VERSION", 84, "FLZ7XX_MOD_RSP_MINOR_VERSION", 85},
    {"FLZ7XX_MOD_CMD_TXMASK2", 86, "FLZ7XX_MOD_RSP_TXMASK2", 87},
    {"FLZ7XX_MOD_CMD_STROBE", 88, "FLZ7XX_MOD_RSP_STROBE", 89},
    {"FLZ7XX_MOD_CMD_TXMASK", 90, "FLZ7XX_MOD_RSP_TXMASK", 91},
    {"FLZ7XX_MOD_DEVID", 5, "FLZ7XX_MOD_DEVID_RSP", 6},
    {"FLZ715_MOD_VERID", 7, "FLZ715_MOD_VERID_RSP", 8},
    {"FLZ715_MOD_VRTIM", 9, "FLZ715_MOD_VRTIM_RSP", 10},
    {"FLZ715_MOD_CURSET", 11, "FLZ715_MOD_CURSET_RSP", 12},
    {"FLZ715_MOD_OUTMOD", 13, "FLZ715_MOD_OUTMOD_RSP", 14},
    {"FLZ715_MOD_FLT_INF", 15, "FLZ715_MOD_FLT_INF_RSP", 16},
    {"FLZ715_MOD_INCON", 17, "FLZ715_MOD_INCON_RSP", 18},
    {"FLZ710_MOD_VRTIM", 19, "FLZ710_MOD_VRTIM_RSP", 20},
    {"FLZ710_MOD_CURSET", 21, "FLZ710_MOD_CURSET_RSP", 22},
    {"FLZ710_MOD_OUTMOD", 23, "FLZ710_MOD_OUTMOD_RSP", 24},
    {"FLZ710_MOD_FLT_INF", 25, "FLZ710_MOD_FLT_INF_RSP", 26},
    {"FLZ710_MOD_INCON", 27, "FLZ710_MOD_INCON_RSP", 28},
    {"FLZ710_MOD_AD_MOD", 29, "FLZ710_MOD_AD_MOD_RSP", 30},
    {"FLZ710_MOD_AD_ADC", 31, "FLZ710_MOD_AD_ADC_RSP", 32},
    {"FLZ710_MOD_LOBAT_EN", 33, "FLZ710_MOD_LOBAT_EN_RSP", 34},
    {"FLZ720_MOD_OUTMOD", 35, "FLZ720_MOD_OUTMOD_RSP", 36},
    {"FLZ720_MOD_GPTIM", 37, "FLZ720_MOD_GPTIM_RSP", 38},
    {"FLZ720_MOD_AD_MOD", 39, "FLZ720_MOD_AD_MOD_RSP", 40},
    {"FLZ720_MOD_LOBAT_EN", 41, "FLZ720_MOD_LOBAT_EN_RSP", 42},
    {"FLZ720_MOD_LOBAT_CUR", 43, "FLZ720_MOD_LOBAT_CUR_RSP", 44},
    {"FLZ720_MOD_LED1_FL", 45, "FLZ720_MOD_LED1_FL_RSP", 46},
    {"FLZ720_MOD_LED1_TX", 47, "FLZ720_MOD_LED1_TX_RSP", 48},
    {"FLZ720_MOD_LED1_TA", 49, "FLZ720_MOD_LED1_TA_RSP", 50},
    {"FLZ720_MOD_LED2_FL", 51, "FLZ720_MOD_LED2_FL_RSP", 52},
    {"FLZ720_MOD_LED2_TX", 53, "FLZ720_MOD_LED2_TX_RSP", 54},
    {"FLZ720_MOD_LED2_TA", 55, "FLZ720_MOD_LED2_TA_RSP", 56},
    {"FLZ720_MOD_FLT_INF", 57, "FLZ720_MOD_FLT_INF_RSP", 58},
    {"FLZ720_MOD_LED1_RBCK", 59, "FLZ720_MOD_LED1_RBCK_RSP", 60},
    {"FLZ720_MOD_LED2_RBCK", 61, "FLZ720_MOD_LED2_RBCK_RSP", 62},
    {"FLZ720_MOD_LED_EN", 63, "FLZ720_MOD_LED_EN_RSP", 64},
    {"FLZ720_MOD_PWM_GPIO2", 67, "FLZ720_MOD_PWM_GPIO2_RSP", 68},
    {"FLZ720_MOD_PWM_STROBE", 69, "FLZ720_MOD_PWM_STROBE_RSP", 70},
    {"FLZ720_MOD_PWM_EN", 71, "FLZ720_MOD_PWM_EN_RSP", 72},
}};
}  // namespace

int Code_Lookup::code() const
{
    if (!code_)
        throw std::logic_error(("no code to send: " + text_).toStdString());
    return *code_;
}

const std::array<Command_Entry, Command_Table::COUNT>& Command_Table::entries() { return COMMANDS; }

Code_Lookup Command_Table::command_code(const QString& command)
{
    for (const Command_Entry& entry : COMMANDS)
        if (command == QLatin1String(entry.command_name))
            return Code_Lookup::found(entry.command_code);
    return Code_Lookup::invalid(QStringLiteral("Invalid Command"));
}

Code_Lookup Command_Table::response_code(const QString& response)
{
    for (const Command_Entry& entry : COMMANDS)
        if (response == QLatin1String(entry.response_name))
            return Code_Lookup::found(entry.response_code);
    return Code_Lookup::invalid(QStringLiteral("Invalid Response"));
}

bool Command_Table::is_response_code(int code)
{
    for (const Command_Entry& entry : COMMANDS)
        if (entry.response_code == code)
            return true;
    return false;
}

QString Command_Table::code_name(int code)
{
    for (const Command_Entry& entry : COMMANDS) {
        if (entry.command_code == code)
            return QLatin1String(entry.command_name);
        if (entry.response_code == code)
            return QLatin1String(entry.response_name);
    }
    return QString();
}

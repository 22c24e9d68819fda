#pragma once
// The command and response codes of every register transaction, one table for the lookups and
// the decoder's dispatch.

#include <QString>

#include <array>
#include <optional>

struct CommandEntry {
    const char* command_name;
    int command_code;
    const char* response_name;
    int response_code;
};

// The answer of a lookup: a code, or the text "Invalid Command"/"Invalid Response" in its place.
// An invalid result has no code to send and compares unequal to every received code.
class CodeLookup {
public:
    static CodeLookup found(int code) { return CodeLookup(code, QString::number(code)); }
    static CodeLookup invalid(const QString& text) { return CodeLookup(std::nullopt, text); }

    bool is_valid() const { return code_.has_value(); }
    // Asking an invalid result for its code is a programming error: it throws std::logic_error.
    int code() const;
    // The code in decimal, or the invalid text.
    QString text() const { return text_; }

    friend bool operator==(const CodeLookup& lookup, int received) { return lookup.code_ == received; }
    friend bool operator==(int received, const CodeLookup& lookup) { return lookup == received; }
    friend bool operator!=(const CodeLookup& lookup, int received) { return !(lookup == received); }
    friend bool operator!=(int received, const CodeLookup& lookup) { return !(lookup == received); }

private:
    CodeLookup(std::optional<int> code, QString text) : code_(code), text_(std::move(text)) {}

    std::optional<int> code_;
    QString text_;
};

namespace CommandTable {
constexpr int COUNT = 39;

namespace Detail {
constexpr bool same(const char* a, const char* b)
{
    while (*a && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}
}  // namespace Detail

// Constant-initialised, so it is ready before any other static object could ask, and the
// layouts can resolve their codes from it when they are compiled.
inline constexpr std::array<CommandEntry, COUNT> COMMANDS{{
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

// The code of a command the table names; a name it lacks fails the build where a table uses it.
constexpr int code_of(const char* command_name)
{
    for (const CommandEntry& entry : COMMANDS)
        if (Detail::same(entry.command_name, command_name))
            return entry.command_code;
    throw "no such command in the command table";
}
constexpr int response_code_of(const char* response_name)
{
    for (const CommandEntry& entry : COMMANDS)
        if (Detail::same(entry.response_name, response_name))
            return entry.response_code;
    throw "no such response in the command table";
}

const std::array<CommandEntry, COUNT>& entries();
// RegisterClass::FLZ7XX_MOD_COMMAND and FLZ7XX_MOD_RESPONSE answer through these.
CodeLookup command_code(const QString& command);
CodeLookup response_code(const QString& response);
// The code answers one of the table's commands.
bool is_response_code(int code);
// "FLZ710_MOD_OUTMOD" for a command code, "FLZ710_MOD_OUTMOD_RSP" for a response code, empty
// for a code of neither.
QString code_name(int code);
}  // namespace CommandTable

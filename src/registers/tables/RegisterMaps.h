#pragma once
// The register layouts of the three chips as data: one description per register, walked by the
// model's generic load, read and decode code.

#include "CommandTable.h"
#include "RegisterValues.h"

#include <array>

#include <cstdint>
#include <initializer_list>

enum class FieldUse {
    Both,     // packed by the load and extracted by the decoder
    Written,  // packed by the load only
    Decoded,  // extracted by the decoder only
};

// What a field is to the user: something the console sets, or something the chip measures or
// reports (faults, ADC results, read-backs), which no snapshot restores and no diff compares.
enum class FieldKind {
    Setting,
    Reading,
};

// The texts of a field's values as the window lists them: the names given, or the series
// first, first + step, ... capped at `cap`, each followed by its unit ("12.5mA").
struct ValueTexts {
    const char* const* names = nullptr;
    int count = 0;
    double first = 0;
    double step = 0;
    double cap = 0;
    const char* unit = nullptr;
    const int* codes = nullptr;  // the code each entry stands for; none: entry k is code k
};

template <int N>
constexpr ValueTexts value_names(const char* const (&list)[N])
{
    return ValueTexts{list, N};
}
template <int N>
constexpr ValueTexts coded_value_names(const char* const (&list)[N], const int (&codes)[N])
{
    return ValueTexts{list, N, 0, 0, 0, nullptr, codes};
}
constexpr ValueTexts value_series(int count, double first, double step, const char* unit, double cap = 1e9)
{
    return ValueTexts{nullptr, count, first, step, cap, unit};
}

struct FieldLayout {
    int RegisterValues::*member = nullptr;
    int position = 0;  // lowest bit
    int length = 0;
    FieldUse use = FieldUse::Both;
    const char* name = nullptr;  // the member's name without its register's: IL_PEAK of FLZ710_OUTMOD_IL_PEAK
    FieldKind kind = FieldKind::Setting;
    // Bit v set: the value v is allowed. 0: every value the field's bits hold.
    std::uint64_t allowed = 0;
    const char* meaning = nullptr;
    // A fault bit's name, as the fault lamps' captions, the timeline and flz7xx-ctl watch show
    // it ("OVERVOLTAGE"); none for a field that is not a fault bit.
    const char* fault = nullptr;
    // A fault bit whose meaning follows a pin's role: while `role` holds `role_value` the bit is
    // `role_fault` (the FLZ710's GPIO2 flag is the indicator LED's while GPIO2 drives it).
    int RegisterValues::*role = nullptr;
    int role_value = 0;
    const char* role_fault = nullptr;
    const ValueTexts* texts = nullptr;  // what its values read as; none for a plain number
};

// Bits hi:lo as the chip's data sheet writes them.
constexpr FieldLayout field(int RegisterValues::*member, int hi, int lo, FieldUse use = FieldUse::Both)
{
    return FieldLayout{member, lo, hi - lo + 1, use};
}
constexpr FieldLayout bit(int RegisterValues::*member, int position, FieldUse use = FieldUse::Both)
{
    return field(member, position, position, use);
}

// Allowed values: 0 to `high`, or the values listed.
constexpr std::uint64_t upto(int high)
{
    return high >= 63 ? ~std::uint64_t{0} : (std::uint64_t{1} << (high + 1)) - 1;
}
constexpr std::uint64_t one_of(std::initializer_list<int> values)
{
    std::uint64_t mask = 0;
    for (int v : values)
        mask |= std::uint64_t{1} << v;
    return mask;
}

// Each description names its command as the command table does and carries the code resolved
// from it when the tables are compiled, so no send looks a name up.
struct RegisterLayout {
    static constexpr int MAX_FIELDS = 8;

    constexpr RegisterLayout(const char* command_name, const char* mnemonic_text, const char* log,
                              int RegisterValues::*member, std::array<FieldLayout, MAX_FIELDS> field_list = {})
        : command(command_name), code(CommandTable::code_of(command_name)), mnemonic(mnemonic_text), log_title(log),
          reg(member), fields(field_list)
    {
    }

    const char* command;    // name in the command table
    int code;               // its command code
    const char* mnemonic;   // gives "<mnemonic> Updated" and "Loading <mnemonic> failed.."
    const char* log_title;  // DEBUG line of a load, the byte in hex follows directly
    int RegisterValues::*reg;
    std::array<FieldLayout, MAX_FIELDS> fields;  // slots after the last field have no member
};

struct ReadRequest {
    constexpr ReadRequest(const char* command_name, const char* log, const char* success_text, const char* fail_text)
        : command(command_name), code(CommandTable::code_of(command_name)), log_text(log), success(success_text),
          fail(fail_text)
    {
    }

    const char* command;
    int code;
    const char* log_text;
    const char* success;
    const char* fail;
};

struct ControlLine {
    constexpr ControlLine(const char* command_name, const char* log, const char* mnemonic_text,
                           int RegisterValues::*member)
        : command(command_name), code(CommandTable::code_of(command_name)), log_title(log), mnemonic(mnemonic_text),
          value(member)
    {
    }

    const char* command;
    int code;
    const char* log_title;
    const char* mnemonic;
    int RegisterValues::*value;
};

struct PwmCommand {
    constexpr PwmCommand(const char* command_name, const char* log, int RegisterValues::*first,
                          int RegisterValues::*second)
        : command(command_name), code(CommandTable::code_of(command_name)), log_title(log), d0(first), d1(second)
    {
    }

    const char* command;
    int code;
    const char* log_title;     // followed by the enable value, whatever the frame carries
    int RegisterValues::*d0;  // none: D0 is 0
    int RegisterValues::*d1;
};

// What a decoded answer is to whoever shows it.
enum class AnswerKind {
    None,                 // not one of the decoded answers, or a record that failed its checks
    Device_Id,            // the DEVID answer: the chip is identified
    Faults,               // a chip's fault register
    Led_Readback,         // an FLZ720 LED current read-back
    Adc,                  // the FLZ710's ADC result
    Low_Battery,          // the FLZ710's low-battery register
    Low_Battery_Current,  // the FLZ720's low-battery current
};

struct DecodedResponse {
    constexpr DecodedResponse(const char* response_name, const RegisterLayout* decoded, AnswerKind answer,
                               const char* prefix)
        : response(response_name), code(CommandTable::response_code_of(response_name)), layout(decoded), kind(answer),
          log_prefix(prefix)
    {
    }

    const char* response;
    int code;  // its response code
    const RegisterLayout* layout;
    AnswerKind kind;
    const char* log_prefix;  // INFO line followed by the register byte in hex, or none
};

// One chip's registers, for tools that walk a chip by name rather than call its operations.
struct ChipMap {
    static constexpr int MAX_REGISTERS = 15;

    const char* name;  // "FLZ710"
    int devid;
    std::array<const RegisterLayout*, MAX_REGISTERS> registers;  // by command code; null after the last
};

namespace RegisterMaps {
constexpr int DECODED_COUNT = 9;
// In the order the decoder compares them.
const std::array<DecodedResponse, DECODED_COUNT>& decoded_responses();

constexpr int CHIP_COUNT = 3;
const std::array<ChipMap, CHIP_COUNT>& chips();
// Each chip by name, for code that must treat one chip apart: never by its device ID as a number.
const ChipMap& flz710();
const ChipMap& flz715();
const ChipMap& flz720();
// The decoded answer with that response code; none for an answer the decoder only checks.
const DecodedResponse* decoded_response(int response_code);
// The byte a load of the register sends: its written fields shifted and ORed, unmasked.
int pack(const RegisterLayout& layout, const RegisterValues& values);
// Registers without a load (read-only ones) have no log title.
inline bool loadable(const RegisterLayout& layout) { return layout.log_title != nullptr; }

// The chip's fault register: the one whose answer the decoder reports as faults.
const RegisterLayout& fault_register(const ChipMap& chip);
// The fault bit `bit` (7 to 0) of the chip's fault register; none where the chip reports no fault.
const FieldLayout* fault_field(const ChipMap& chip, int bit);
// The fault's name; given the register model's values, the name for the role its pin has now.
const char* fault_name(const FieldLayout& field, const RegisterValues* values = nullptr);
// The chip's register that holds the field; none when no register of the chip has it.
const RegisterLayout* register_of(const ChipMap& chip, int RegisterValues::*member);
// The field that holds the member, on whichever chip has it, with its chip and register.
struct FieldPlace {
    const ChipMap* chip = nullptr;
    const RegisterLayout* reg = nullptr;
    const FieldLayout* field = nullptr;
};
FieldPlace place_of(int RegisterValues::*member);
}  // namespace RegisterMaps

#pragma once
// The register layouts of the three chips as data: one description per register, walked by the
// model's generic load, read and decode code.

#include "CommandTable.h"
#include "RegisterValues.h"

#include <array>

#include <cstdint>
#include <initializer_list>

enum class Field_Use {
    Both,     // packed by the load and extracted by the decoder
    Written,  // packed by the load only
    Decoded,  // extracted by the decoder only
};

// What a field is to the user: something the console sets, or something the chip measures or
// reports (faults, ADC results, read-backs), which no snapshot restores and no diff compares.
enum class Field_Kind {
    Setting,
    Reading,
};

// The texts of a field's values as the window lists them: the names given, or the series
// first, first + step, ... capped at `cap`, each followed by its unit ("12.5mA").
struct Value_Texts {
    const char* const* names = nullptr;
    int count = 0;
    double first = 0;
    double step = 0;
    double cap = 0;
    const char* unit = nullptr;
    const int* codes = nullptr;  // the code each entry stands for; none: entry k is code k
};

template <int N>
constexpr Value_Texts value_names(const char* const (&list)[N])
{
    return Value_Texts{list, N};
}
template <int N>
constexpr Value_Texts coded_value_names(const char* const (&list)[N], const int (&codes)[N])
{
    return Value_Texts{list, N, 0, 0, 0, nullptr, codes};
}
constexpr Value_Texts value_series(int count, double first, double step, const char* unit, double cap = 1e9)
{
    return Value_Texts{nullptr, count, first, step, cap, unit};
}

struct Field_Layout {
    int Register_Values::*member = nullptr;
    int position = 0;  // lowest bit
    int length = 0;
    Field_Use use = Field_Use::Both;
    const char* name = nullptr;  // the member's name without its register's: IL_PEAK of FLZ710_OUTMOD_IL_PEAK
    Field_Kind kind = Field_Kind::Setting;
    // Bit v set: the value v is allowed. 0: every value the field's bits hold.
    std::uint64_t allowed = 0;
    const char* meaning = nullptr;
    // A fault bit's name, as the fault lamps' captions, the timeline and flz7xx-ctl watch show
    // it ("OVERVOLTAGE"); none for a field that is not a fault bit.
    const char* fault = nullptr;
    // A fault bit whose meaning follows a pin's role: while `role` holds `role_value` the bit is
    // `role_fault` (the FLZ710's GPIO2 flag is the indicator LED's while GPIO2 drives it).
    int Register_Values::*role = nullptr;
    int role_value = 0;
    const char* role_fault = nullptr;
    const Value_Texts* texts = nullptr;  // what its values read as; none for a plain number
};

// Bits hi:lo as the chip's data sheet writes them.
constexpr Field_Layout field(int Register_Values::*member, int hi, int lo, Field_Use use = Field_Use::Both)
{
    return Field_Layout{member, lo, hi - lo + 1, use};
}
constexpr Field_Layout bit(int Register_Values::*member, int position, Field_Use use = Field_Use::Both)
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
struct Register_Layout {
    static constexpr int MAX_FIELDS = 8;

    constexpr Register_Layout(const char* command_name, const char* mnemonic_text, const char* log,
                              int Register_Values::*member, std::array<Field_Layout, MAX_FIELDS> field_list = {})
        : command(command_name), code(Command_Table::code_of(command_name)), mnemonic(mnemonic_text), log_title(log),
          reg(member), fields(field_list)
    {
    }

    const char* command;    // name in the command table
    int code;               // its command code
    const char* mnemonic;   // gives "<mnemonic> Updated" and "Loading <mnemonic> failed.."
    const char* log_title;  // DEBUG line of a load, the byte in hex follows directly
    int Register_Values::*reg;
    std::array<Field_Layout, MAX_FIELDS> fields;  // slots after the last field have no member
};

struct Read_Request {
    constexpr Read_Request(const char* command_name, const char* log, const char* success_text, const char* fail_text)
        : command(command_name), code(Command_Table::code_of(command_name)), log_text(log), success(success_text),
          fail(fail_text)
    {
    }

    const char* command;
    int code;
    const char* log_text;
    const char* success;
    const char* fail;
};

struct Control_Line {
    constexpr Control_Line(const char* command_name, const char* log, const char* mnemonic_text,
                           int Register_Values::*member)
        : command(command_name), code(Command_Table::code_of(command_name)), log_title(log), mnemonic(mnemonic_text),
          value(member)
    {
    }

    const char* command;
    int code;
    const char* log_title;
    const char* mnemonic;
    int Register_Values::*value;
};

struct Pwm_Command {
    constexpr Pwm_Command(const char* command_name, const char* log, int Register_Values::*first,
                          int Register_Values::*second)
        : command(command_name), code(Command_Table::code_of(command_name)), log_title(log), d0(first), d1(second)
    {
    }

    const char* command;
    int code;
    const char* log_title;     // followed by the enable value, whatever the frame carries
    int Register_Values::*d0;  // none: D0 is 0
    int Register_Values::*d1;
};

// What a decoded answer is to whoever shows it.
enum class Answer_Kind {
    None,                 // not one of the decoded answers, or a record that failed its checks
    Device_Id,            // the DEVID answer: the chip is identified
    Faults,               // a chip's fault register
    Led_Readback,         // an FLZ720 LED current read-back
    Adc,                  // the FLZ710's ADC result
    Low_Battery,          // the FLZ710's low-battery register
    Low_Battery_Current,  // the FLZ720's low-battery current
};

struct Decoded_Response {
    constexpr Decoded_Response(const char* response_name, const Register_Layout* decoded, Answer_Kind answer,
                               const char* prefix)
        : response(response_name), code(Command_Table::response_code_of(response_name)), layout(decoded), kind(answer),
          log_prefix(prefix)
    {
    }

    const char* response;
    int code;  // its response code
    const Register_Layout* layout;
    Answer_Kind kind;
    const char* log_prefix;  // INFO line followed by the register byte in hex, or none
};

// One chip's registers, for tools that walk a chip by name rather than call its operations.
struct Chip_Map {
    static constexpr int MAX_REGISTERS = 15;

    const char* name;  // "FLZ710"
    int devid;
    std::array<const Register_Layout*, MAX_REGISTERS> registers;  // by command code; null after the last
};

namespace Register_Maps {
constexpr int DECODED_COUNT = 9;
// In the order the decoder compares them.
const std::array<Decoded_Response, DECODED_COUNT>& decoded_responses();

constexpr int CHIP_COUNT = 3;
const std::array<Chip_Map, CHIP_COUNT>& chips();
// Each chip by name, for code that must treat one chip apart: never by its device ID as a number.
const Chip_Map& flz710();
const Chip_Map& flz715();
const Chip_Map& flz720();
// The decoded answer with that response code; none for an answer the decoder only checks.
const Decoded_Response* decoded_response(int response_code);
// The byte a load of the register sends: its written fields shifted and ORed, unmasked.
int pack(const Register_Layout& layout, const Register_Values& values);
// Registers without a load (read-only ones) have no log title.
inline bool loadable(const Register_Layout& layout) { return layout.log_title != nullptr; }

// The chip's fault register: the one whose answer the decoder reports as faults.
const Register_Layout& fault_register(const Chip_Map& chip);
// The fault bit `bit` (7 to 0) of the chip's fault register; none where the chip reports no fault.
const Field_Layout* fault_field(const Chip_Map& chip, int bit);
// The fault's name; given the register model's values, the name for the role its pin has now.
const char* fault_name(const Field_Layout& field, const Register_Values* values = nullptr);
// The chip's register that holds the field; none when no register of the chip has it.
const Register_Layout* register_of(const Chip_Map& chip, int Register_Values::*member);
// The field that holds the member, on whichever chip has it, with its chip and register.
struct Field_Place {
    const Chip_Map* chip = nullptr;
    const Register_Layout* reg = nullptr;
    const Field_Layout* field = nullptr;
};
Field_Place place_of(int Register_Values::*member);
}  // namespace Register_Maps

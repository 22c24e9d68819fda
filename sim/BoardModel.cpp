#include "BoardModel.h"

#include "Frame_Protocol_Parser.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace {

using Kind = BoardModel::Kind;
using Register = BoardModel::Register;

constexpr int DEVID_COMMAND = 5;
constexpr int STROBE_COMMAND = 88;
constexpr int LINE_ON = 1;
constexpr int LINE_OFF = 2;

// How a chip ends a flash: its LED enable bits clear and, in Flash mode, the output mode returns
// to Standby (0). In the modes whose flash the chip times itself, a strobe pulse's end changes
// nothing. A software-strobe flash (strobe-mode bit 0) starts when an enable is switched on and
// lasts the flash timer's time: index n of its bits 3:0 is (n + 1) x 100 ms.
struct FlashEnd {
    int chip;
    int enable_command;
    int enable_bits;
    int mode_command;
    int mode_bits;  // the output mode field, from bit 0
    int flash_mode;
    int self_timed_modes;  // bit m set: mode m
    int strobe_mode_bit;   // in the mode register; clear: software strobe
    int timer_command;
};
constexpr FlashEnd FLASH_ENDS[] = {
    {710, 23, 0x08, 23, 0x03, 3, 0, 0x04, 19},
    {720, 63, 0x03, 35, 0x07, 3, (1 << 4) | (1 << 5), 0x10, 37},
};

const FlashEnd* flash_end_of(int chip)
{
    for (const FlashEnd& end : FLASH_ENDS)
        if (end.chip == chip)
            return &end;
    return nullptr;
}

// The board's own commands: which requests it accepts and what it answers in D1.
struct BoardCommand {
    int command;
    bool (*accepts)(int d0, int d1);
    int reply;  // D1 of the answer; ECHO answers the request's D1
};
constexpr int ECHO = -1;

// The version commands, major, feature and minor, in the order of BoardConfig::software_version.
constexpr std::array<int, 3> VERSION_COMMANDS = {80, 82, 84};

std::optional<int> version_part(int command)
{
    for (std::size_t i = 0; i < VERSION_COMMANDS.size(); ++i)
        if (VERSION_COMMANDS[i] == command)
            return static_cast<int>(i);
    return std::nullopt;
}

bool any(int, int) { return true; }
bool led(int d0, int d1) { return (d0 == 1 || d0 == 2) && (d1 == 0 || d1 == 1); }
bool line(int d0, int d1) { return d0 == BoardModel::WRITE && (d1 == 1 || d1 == 2); }
bool pwm_wave(int d0, int) { return d0 >= 31 && d0 <= 255; }
bool pwm_enable(int d0, int d1) { return d0 == 0 && (d1 == 1 || d1 == 2); }

// The version commands' answers come from the configuration.
const std::map<int, BoardCommand> BOARD_COMMANDS = {
    {1, {1, led, ECHO}},
    {67, {67, pwm_wave, ECHO}},
    {69, {69, pwm_wave, ECHO}},
    {71, {71, pwm_enable, ECHO}},
    {80, {80, any, ECHO}},
    {82, {82, any, ECHO}},
    {84, {84, any, ECHO}},
    {86, {86, line, ECHO}},
    {88, {88, line, ECHO}},
    {90, {90, line, ECHO}},
};

// ADC result per source: disabled, LED forward voltage, die temperature, external voltage.
constexpr std::array<int, 4> ADC_RESULT = {0, 9, 6, 12};
// A drifting measurement, read after read: one step up, back, one step down, back.
constexpr std::array<int, 4> ADC_DRIFT = {0, 1, 0, -1};

Register stored(int command, int reset) { return {command, reset, Kind::Stored, true, 0}; }

// Register files at power-on, one per chip.
const std::map<int, Register> FLZ715_REGISTERS = {
    {7, {7, 0x01, Kind::Constant, false, 0}},
    {9, stored(9, 0x0F)},
    {11, stored(11, 0x61)},
    {13, stored(13, 0xB4)},
    {15, {15, 0x00, Kind::Fault, true, 0}},
    {17, stored(17, 0x06)},
};
const std::map<int, Register> FLZ710_REGISTERS = {
    {19, stored(19, 0x0F)},
    {21, stored(21, 0x73)},
    {23, stored(23, 0xA4)},
    {25, {25, 0x00, Kind::Fault, false, 0}},
    {27, stored(27, 0x66)},
    {29, stored(29, 0x24)},
    {31, {31, 0x01, Kind::Adc, true, 0}},
    {33, stored(33, 0xD0)},
};
const std::map<int, Register> FLZ720_REGISTERS = {
    {35, stored(35, 0xB8)},
    {37, stored(37, 0x4F)},
    {39, stored(39, 0x88)},
    {41, stored(41, 0x18)},
    {43, stored(43, 0x28)},
    {45, stored(45, 0x28)},
    {47, stored(47, 0x14)},
    {49, stored(49, 0x04)},
    {51, stored(51, 0x28)},
    {53, stored(53, 0x14)},
    {55, stored(55, 0x04)},
    {57, {57, 0x00, Kind::Fault, true, 0}},
    {59, {59, 0x00, Kind::Readback, false, 45}},
    {61, {61, 0x00, Kind::Readback, false, 51}},
    {63, stored(63, 0x00)},
};

int byte_at(const QByteArray& bytes, int i) { return static_cast<std::uint8_t>(bytes.at(i)); }

}  // namespace

BoardModel::BoardModel(const BoardConfig& config, std::function<Clock::time_point()> now)
    : config_(config), pending_fault_(config.fault), now_(std::move(now))
{
    if (!now_)
        now_ = [] { return Clock::now(); };
    registers_ = config.chip == 710 ? &FLZ710_REGISTERS
                 : config.chip == 720 ? &FLZ720_REGISTERS
                                      : &FLZ715_REGISTERS;
    for (const auto& [command, reg] : *registers_)
        values_[command] = reg.reset;
}

void BoardModel::power_cycle()
{
    for (const auto& [command, reg] : *registers_)
        values_[command] = reg.reset;
    pending_fault_.reset();
    flash_ends_.reset();
    strobe_high_ = false;
}

bool BoardModel::is_reading(int command) const
{
    const auto reg = registers_->find(command);
    return reg != registers_->end() &&
           (reg->second.kind == Kind::Fault || reg->second.kind == Kind::Adc || reg->second.kind == Kind::Readback);
}

std::optional<int> BoardModel::chip_devid(int chip)
{
    switch (chip) {
    case 710: return 0x22;
    case 715: return 0x21;
    case 720: return 0x18;
    default: return std::nullopt;
    }
}

std::optional<QByteArray> BoardModel::answer(const QByteArray& request)
{
    if (config_.silent || request.size() != Frame::SIZE)
        return std::nullopt;
    const int command = byte_at(request, 2);
    const int len = byte_at(request, 3);
    const int d0 = byte_at(request, 4);
    const int d1 = byte_at(request, 5);
    if (config_.ignore_version && version_part(command))
        return std::nullopt;
    const CrcPair crc = Frame_Protocol_Parser::FP_CRC_16bit_to_8_bit(
        Frame_Protocol_Parser::crc16_mcrf4xx_gen({command, len, d0, d1}));
    const bool intact = crc[0] == byte_at(request, 8) && crc[1] == byte_at(request, 9);

    // A software-strobe flash whose time is up has ended before this request.
    if (flash_ends_ && now_() >= *flash_ends_)
        end_flash(false);
    // A damaged or refused request changes nothing on the board.
    Answer result{FAILED, 0};
    if (intact && len == 2 && config_.fail_cmds.count(command) == 0)
        result = handle(command, d0, d1);
    return build(command + 1, result);
}

BoardModel::Answer BoardModel::handle(int command, int d0, int d1)
{
    if (command == DEVID_COMMAND) {
        if (d0 != READ)
            return {FAILED, 0};
        return {OK, config_.devid.value_or(chip_devid(config_.chip).value_or(0x21))};
    }
    if (const auto board = BOARD_COMMANDS.find(command); board != BOARD_COMMANDS.end()) {
        if (!board->second.accepts(d0, d1))
            return {FAILED, 0};
        if (const std::optional<int> part = version_part(command))
            return {OK, config_.software_version[static_cast<std::size_t>(*part)] & 0xFF};
        // The pulse trips the chip: its fault flags hold the fault until a read takes them.
        if (command == STROBE_COMMAND && d1 == LINE_ON && config_.fault_on_strobe)
            pending_fault_ = pending_fault_.value_or(0) | *config_.fault_on_strobe;
        if (command == STROBE_COMMAND) {
            if (d1 == LINE_OFF && strobe_high_)
                end_flash(true);
            strobe_high_ = d1 == LINE_ON;
        }
        return {OK, board->second.reply == ECHO ? d1 : board->second.reply};
    }
    if (const auto reg = registers_->find(command); reg != registers_->end())
        return handle_register(reg->second, d0, d1);
    return {FAILED, 0};
}

BoardModel::Answer BoardModel::handle_register(const Register& reg, int d0, int d1)
{
    int& value = values_[reg.command];
    if (d0 == WRITE) {
        if (!reg.writable)
            return {FAILED, 0};
        // Writing a fault register controls the chip; it never sets fault flags.
        const int before = value;
        if (reg.kind != Kind::Fault)
            value = reg.kind == Kind::Adc ? (d1 & 0x03) : d1;
        watch_flash_start(reg.command, before);
        return {OK, d1};
    }
    if (d0 != READ)
        return {FAILED, 0};
    int read = 0;
    switch (reg.kind) {
    case Kind::Stored:
    case Kind::Constant: read = value; break;
    case Kind::Fault: read = take_fault(); break;
    case Kind::Adc: read = (adc_result(value & 0x03) << 2) | (value & 0x03); break;
    case Kind::Readback: read = values_[reg.source] & 0x3F; break;
    }
    for (const StuckBit& stuck : config_.stuck_bits) {
        if (stuck.command == reg.command)
            read = (read & ~(1 << stuck.bit)) | (stuck.value << stuck.bit);
    }
    return {OK, read};
}

int BoardModel::adc_result(int source)
{
    int result = ADC_RESULT[static_cast<std::size_t>(source)];
    // A disabled converter has nothing to drift.
    if (config_.adc_drift && source != 0)
        result += ADC_DRIFT[static_cast<std::size_t>(adc_reads_++ % static_cast<int>(ADC_DRIFT.size()))];
    return std::clamp(result, 0, 15);
}

void BoardModel::watch_flash_start(int command, int before)
{
    const FlashEnd* end = flash_end_of(config_.chip);
    if (!end || command != end->enable_command)
        return;
    const int after = values_[command];
    const bool switched_on = (after & end->enable_bits & ~before) != 0;
    if ((after & end->enable_bits) == 0) {
        flash_ends_.reset();
    } else if (switched_on && (values_[end->mode_command] & end->strobe_mode_bit) == 0) {
        const int index = values_[end->timer_command] & 0x0F;
        flash_ends_ = now_() + std::chrono::milliseconds(100 * (index + 1));
    }
}

void BoardModel::end_flash(bool strobe_pulse)
{
    flash_ends_.reset();
    const FlashEnd* end = flash_end_of(config_.chip);
    if (!end)
        return;
    const int mode = values_[end->mode_command] & end->mode_bits;
    if (strobe_pulse && (end->self_timed_modes & (1 << mode)))
        return;
    values_[end->enable_command] &= ~end->enable_bits;
    if (mode == end->flash_mode)
        values_[end->mode_command] &= ~end->mode_bits;
}

int BoardModel::take_fault()
{
    const int fault = pending_fault_.value_or(0);
    // Fault flags clear when read, unless the test wants them latched.
    if (!config_.fault_sticky)
        pending_fault_.reset();
    return fault;
}

QByteArray BoardModel::build(int command, const Answer& answer)
{
    const RecordFields fields = {command & 0xFF, 2, answer.d0, answer.d1 & 0xFF};
    CrcPair crc = Frame_Protocol_Parser::FP_CRC_16bit_to_8_bit(Frame_Protocol_Parser::crc16_mcrf4xx_gen(fields));
    ++answers_;
    if (config_.bad_crc_every > 0 && answers_ % config_.bad_crc_every == 0)
        crc[1] ^= 0xFF;
    builder_.FLZ7XX_Set_FP_Formatted_Values(fields, crc);
    return builder_.FLZ7XX_Get_Frame_Bytes();
}

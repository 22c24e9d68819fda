// The simulated controller board: its answers frame by frame, then the real process on a
// pseudo-terminal.

#include "BoardModel.h"
#include "FrameStreamAligner.h"
#include "Frame_Protocol_Parser.h"
#include "SimProcess.h"
#include "FrameTrace.h"
#include "TraceReplay.h"
#include "Version.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>

namespace {

using namespace std::chrono_literals;

// Exercises the simulated FLZ7xx controller board at four levels: the `BoardModel` answering
// frames in memory, `TraceReplay` answering from a recorded trace, `FrameStreamAligner` cutting a
// byte stream into frames, and the simulator executable on a pseudo-terminal. `frame()` builds the
// ten-byte frames every test sends, and `parse()` checks the answers that come back. `MODEL_CASES`
// is a table of request and answer field sequences that each run against a fresh model.
// `SimProcess` starts the real process, and `SerialEnd` opens its port in raw mode, so the tests
// see exactly the bytes the console would. Other tests run the executable with only options and
// check its exit code and output.
QByteArray frame(const RecordFields& f)
{
    // The CRC is taken over the four field values only and split into two bytes, the same way
    // `parse()` recomputes it from an answer.
    const CrcPair crc =
        Frame_Protocol_Parser::FP_CRC_16bit_to_8_bit(Frame_Protocol_Parser::crc16_mcrf4xx_gen(f));
    QByteArray bytes;
    // Layout: header AF FF, the four fields, trailer FF AF, then the two CRC bytes, ten in all;
    // for {5, 2, 1, 0} this gives AF FF 05 02 01 00 FF AF 82 00, as checked in the device ID
    // process test.
    for (const int b : {0xAF, 0xFF, f[0], f[1], f[2], f[3], 0xFF, 0xAF, crc[0], crc[1]})
        bytes.append(static_cast<char>(b));
    return bytes;
}

QByteArray corrupted(QByteArray bytes)
{
    // Flipping the low bit of byte 9, the second CRC byte, leaves header, fields and trailer
    // intact, so only the CRC check can fail.
    bytes[9] = static_cast<char>(bytes[9] ^ 0x01);
    return bytes;
}

// The outcome of reading one answer: whether header and trailer were right, whether its CRC
// matched, and the four fields.
struct Parsed {
    bool format_ok;
    bool crc_ok;
    RecordFields fields;
};

Parsed parse(const QByteArray& bytes)
{
    Frame_Protocol_Parser parser;
    parser.FP_Set_Elements(bytes);
    const RecordFields fields = parser.FP_Get_Elements();
    const CrcPair crc =
        Frame_Protocol_Parser::FP_CRC_16bit_to_8_bit(Frame_Protocol_Parser::crc16_mcrf4xx_gen(fields));
    // The CRC is recomputed from the fields the parser found and compared with the two CRC bytes
    // it received.
    return {parser.FP_Check_Format(), crc == CrcPair{parser.get_fp_crc1(), parser.get_fp_crc2()}, fields};
}

// ---- The board model, frame in, frame out ----

struct Step {
    // In the tables below, as the cases bear out, a register request is {command, 2, 1 to read or
    // 2 to write, value}. The answer is {command + 1, 2, 0 on success or 1 on refusal, value}.
    RecordFields request;
    RecordFields answer;
    // When set, the request goes out with a corrupted CRC, and the model must refuse it and change
    // nothing.
    bool bad_crc = false;
};

struct ModelCase {
    const char* name;
    BoardConfig config;
    std::vector<Step> steps;
};

// A configuration with only the chip number set; the default `{}` configuration answers as the
// FLZ715, with device ID 0x21.
BoardConfig chip(int number)
{
    BoardConfig config;
    config.chip = number;
    return config;
}

// Applies a change to a copy of the configuration; the captureless lambdas in the table convert to
// this function pointer.
BoardConfig with(BoardConfig config, void (*change)(BoardConfig&))
{
    change(config);
    return config;
}

// Each case runs on a new `BoardModel`, so state such as written registers and latched faults only
// carries between the steps of one case.
const std::vector<ModelCase> MODEL_CASES = {
    {"device ID FLZ715 by default", {}, {{{5, 2, 1, 0}, {6, 2, 0, 0x21}}}},
    {"device ID FLZ710", chip(710), {{{5, 2, 1, 0}, {6, 2, 0, 0x22}}}},
    {"device ID FLZ720", chip(720), {{{5, 2, 1, 0}, {6, 2, 0, 0x18}}}},
    {"device ID override", with(chip(710), [](BoardConfig& c) { c.devid = 0x42; }),
     {{{5, 2, 1, 0}, {6, 2, 0, 0x42}}, {{19, 2, 1, 0}, {20, 2, 0, 0x0F}}}},
    {"device ID cannot be written", {}, {{{5, 2, 2, 0x22}, {6, 2, 1, 0}}, {{5, 2, 1, 0}, {6, 2, 0, 0x21}}}},
    {"FLZ715 write then read",
     {},
     {{{11, 2, 1, 0}, {12, 2, 0, 0x61}}, {{11, 2, 2, 0xC7}, {12, 2, 0, 0xC7}}, {{11, 2, 1, 0}, {12, 2, 0, 0xC7}},
      {{13, 2, 1, 0}, {14, 2, 0, 0xB4}}}},
    {"FLZ710 write then read, ADC and low battery",
     chip(710),
     {{{21, 2, 2, 0x10}, {22, 2, 0, 0x10}}, {{21, 2, 1, 0}, {22, 2, 0, 0x10}},
      {{31, 2, 1, 0}, {32, 2, 0, 0x25}}, {{31, 2, 2, 0x03}, {32, 2, 0, 0x03}}, {{31, 2, 1, 0}, {32, 2, 0, 0x33}},
      {{33, 2, 1, 0}, {34, 2, 0, 0xD0}}, {{25, 2, 1, 0}, {26, 2, 0, 0}}, {{25, 2, 2, 0x08}, {26, 2, 1, 0}}}},
    {"FLZ720 read-backs follow the flash currents",
     chip(720),
     {{{43, 2, 1, 0}, {44, 2, 0, 0x28}}, {{45, 2, 2, 0x3F}, {46, 2, 0, 0x3F}}, {{59, 2, 1, 0}, {60, 2, 0, 0x3F}},
      {{61, 2, 1, 0}, {62, 2, 0, 0x28}}, {{59, 2, 2, 1}, {60, 2, 1, 0}}, {{63, 2, 2, 3}, {64, 2, 0, 3}},
      {{63, 2, 1, 0}, {64, 2, 0, 3}}}},
    {"another chip's register is refused", {}, {{{21, 2, 1, 0}, {22, 2, 1, 0}}, {{35, 2, 2, 1}, {36, 2, 1, 0}}}},
    {"unknown commands fail", {}, {{{65, 2, 1, 0}, {66, 2, 1, 0}}, {{200, 2, 1, 0}, {201, 2, 1, 0}}}},
    {"register request neither read nor write", {}, {{{9, 2, 0, 0}, {10, 2, 1, 0}}}},
    {"wrong length fails", {}, {{{5, 3, 1, 0}, {6, 2, 1, 0}}}},
    {"bad CRC fails and changes nothing",
     {},
     {{{5, 2, 1, 0}, {6, 2, 1, 0}, true}, {{11, 2, 2, 0x10}, {12, 2, 1, 0}, true}, {{11, 2, 1, 0}, {12, 2, 0, 0x61}}}},
    {"fail-cmd refuses only that command",
     with({}, [](BoardConfig& c) { c.fail_cmds = {11, 5}; }),
     {{{11, 2, 2, 0x10}, {12, 2, 1, 0}}, {{11, 2, 1, 0}, {12, 2, 1, 0}}, {{5, 2, 1, 0}, {6, 2, 1, 0}},
      {{9, 2, 1, 0}, {10, 2, 0, 0x0F}}}},
    {"fault clears on read",
     with(chip(710), [](BoardConfig& c) { c.fault = 0x81; }),
     {{{25, 2, 1, 0}, {26, 2, 0, 0x81}}, {{25, 2, 1, 0}, {26, 2, 0, 0}}}},
    {"failed fault read keeps the fault",
     with({}, [](BoardConfig& c) {
         // The fault register's read command 15 is refused, and the case only checks that the read
         // fails; nothing tells whether the fault was cleared.
         c.fault = 0xF2;
         c.fail_cmds = {15};
     }),
     {{{15, 2, 1, 0}, {16, 2, 1, 0}}}},
    {"sticky fault stays, writes do not clear it",
     with(chip(720), [](BoardConfig& c) {
         // With sticky faults, writing 0 is acknowledged with 0, yet the next read still returns
         // 0xA0.
         c.fault = 0xA0;
         c.fault_sticky = true;
     }),
     {{{57, 2, 1, 0}, {58, 2, 0, 0xA0}}, {{57, 2, 2, 0}, {58, 2, 0, 0}}, {{57, 2, 1, 0}, {58, 2, 0, 0xA0}}}},
    {"FLZ715 fault register write acknowledged, not reported",
     with({}, [](BoardConfig& c) { c.fault = 0x10; }),
     {{{15, 2, 2, 0x08}, {16, 2, 0, 0x08}}, {{15, 2, 1, 0}, {16, 2, 0, 0x10}}, {{15, 2, 1, 0}, {16, 2, 0, 0}}}},
    {"a stuck bit reads its level whatever was written",
     with(chip(710), [](BoardConfig& c) { c.stuck_bits = {{23, 3, 0}, {23, 0, 1}, {19, 7, 1}}; }),
     {{{23, 2, 1, 0}, {24, 2, 0, 0xA5}}, {{23, 2, 2, 0x0A}, {24, 2, 0, 0x0A}}, {{23, 2, 1, 0}, {24, 2, 0, 0x03}},
      {{19, 2, 2, 0x00}, {20, 2, 0, 0x00}}, {{19, 2, 1, 0}, {20, 2, 0, 0x80}}, {{21, 2, 2, 0x08}, {22, 2, 0, 0x08}},
      {{21, 2, 1, 0}, {22, 2, 0, 0x08}}}},
    {"a strobe pulse latches its fault until the next read",
     with(chip(720), [](BoardConfig& c) { c.fault_on_strobe = 0x80; }),
     {{{57, 2, 1, 0}, {58, 2, 0, 0}},
      {{88, 2, 2, 2}, {89, 2, 0, 2}},  // the strobe line cleared trips nothing
      {{57, 2, 1, 0}, {58, 2, 0, 0}},
      {{88, 2, 2, 1}, {89, 2, 0, 1}},
      {{88, 2, 2, 2}, {89, 2, 0, 2}},
      {{57, 2, 1, 0}, {58, 2, 0, 0x80}},
      {{57, 2, 1, 0}, {58, 2, 0, 0}}}},
    {"with --fault-sticky the pulse's fault stays, on top of --fault",
     with(chip(710), [](BoardConfig& c) {
         // The standing fault 0x01 and the strobe fault 0x40 combine, so reads after the pulse
         // give 0x41, twice, since sticky faults are not cleared by reading.
         c.fault = 0x01;
         c.fault_on_strobe = 0x40;
         c.fault_sticky = true;
     }),
     {{{25, 2, 1, 0}, {26, 2, 0, 0x01}},
      {{88, 2, 2, 1}, {89, 2, 0, 1}},
      {{25, 2, 1, 0}, {26, 2, 0, 0x41}},
      {{25, 2, 1, 0}, {26, 2, 0, 0x41}}}},
    {"a refused strobe request trips nothing",
     with(chip(720), [](BoardConfig& c) { c.fault_on_strobe = 0x80; }),
     {{{88, 2, 1, 1}, {89, 2, 1, 0}}, {{57, 2, 1, 0}, {58, 2, 0, 0}}}},
    // The end of a strobe pulse ends the flash as the chip does: LED enables cleared, Flash
    // mode back to Standby; other fields as written.
    {"FLZ710: a strobe pulse's end clears the output enable and leaves Flash mode",
     chip(710),
     {{{23, 2, 2, 0xAF}, {24, 2, 0, 0xAF}},  // Flash, output enabled, hardware strobe
      {{88, 2, 2, 1}, {89, 2, 0, 1}},
      {{23, 2, 1, 0}, {24, 2, 0, 0xAF}},  // flashing while the strobe is high
      {{88, 2, 2, 2}, {89, 2, 0, 2}},
      {{23, 2, 1, 0}, {24, 2, 0, 0xA4}}}},
    {"FLZ710: in assist-light mode the pulse's end clears the enable only",
     chip(710),
     {{{23, 2, 2, 0xAE}, {24, 2, 0, 0xAE}}, {{88, 2, 2, 1}, {89, 2, 0, 1}}, {{88, 2, 2, 2}, {89, 2, 0, 2}},
      {{23, 2, 1, 0}, {24, 2, 0, 0xA6}}}},
    {"a strobe switched off that was not on ends nothing",
     chip(710),
     {{{23, 2, 2, 0xAF}, {24, 2, 0, 0xAF}}, {{88, 2, 2, 2}, {89, 2, 0, 2}}, {{23, 2, 1, 0}, {24, 2, 0, 0xAF}}}},
    {"FLZ720: a strobe pulse's end clears both LED enables and leaves Flash mode",
     chip(720),
     {{{35, 2, 2, 0xBB}, {36, 2, 0, 0xBB}},
      {{63, 2, 2, 3}, {64, 2, 0, 3}},
      {{88, 2, 2, 1}, {89, 2, 0, 1}},
      {{88, 2, 2, 2}, {89, 2, 0, 2}},
      {{63, 2, 1, 0}, {64, 2, 0, 0}},
      {{35, 2, 1, 0}, {36, 2, 0, 0xB8}}}},
    {"FLZ720: in an independent-trigger mode the chip times the flash, the registers stay",
     chip(720),
     {{{35, 2, 2, 0xBC}, {36, 2, 0, 0xBC}},
      {{63, 2, 2, 1}, {64, 2, 0, 1}},
      {{88, 2, 2, 1}, {89, 2, 0, 1}},
      {{88, 2, 2, 2}, {89, 2, 0, 2}},
      {{63, 2, 1, 0}, {64, 2, 0, 1}},
      {{35, 2, 1, 0}, {36, 2, 0, 0xBC}}}},
    {"a refused strobe request ends no flash",
     with(chip(720), [](BoardConfig& c) { c.fail_cmds = {88}; }),
     {{{63, 2, 2, 2}, {64, 2, 0, 2}}, {{88, 2, 2, 1}, {89, 2, 1, 0}}, {{88, 2, 2, 2}, {89, 2, 1, 0}},
      {{63, 2, 1, 0}, {64, 2, 0, 2}}}},
    {"board commands acknowledged",
     {},
     {{{1, 2, 2, 1}, {2, 2, 0, 1}},
      {{1, 2, 1, 0}, {2, 2, 0, 0}},
      {{90, 2, 2, 1}, {91, 2, 0, 1}},
      {{88, 2, 2, 2}, {89, 2, 0, 2}},
      {{86, 2, 2, 1}, {87, 2, 0, 1}},
      {{71, 2, 0, 1}, {72, 2, 0, 1}},
      {{71, 2, 0, 2}, {72, 2, 0, 2}},
      {{67, 2, 100, 127}, {68, 2, 0, 127}},
      {{69, 2, 31, 2}, {70, 2, 0, 2}},
      {{80, 2, 1, 0}, {81, 2, 0, 1}},
      {{82, 2, 1, 0}, {83, 2, 0, 2}},
      {{84, 2, 1, 0}, {85, 2, 0, 0}}}},
    {"board commands out of range fail",
     {},
     {{{1, 2, 3, 1}, {2, 2, 1, 0}},
      {{90, 2, 2, 3}, {91, 2, 1, 0}},
      {{86, 2, 1, 1}, {87, 2, 1, 0}},
      {{67, 2, 30, 1}, {68, 2, 1, 0}},
      {{71, 2, 0, 0}, {72, 2, 1, 0}},
      {{71, 2, 1, 1}, {72, 2, 1, 0}},
      {{71, 2, 2, 2}, {72, 2, 1, 0}}}},
};

// Every step must get an answer of exactly `Frame::SIZE` bytes with a valid format and CRC,
// refusals included; only the fields tell success from failure.
TEST(BoardModel, AnswersRequestsFrameByFrame)
{
    for (const ModelCase& c : MODEL_CASES) {
        SCOPED_TRACE(c.name);
        BoardModel board(c.config);
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE("step " + std::to_string(i));
            const Step& step = c.steps[i];
            // A corrupted request is built from the same fields, so the step's expected answer
            // states how the model treats a bad CRC.
            const QByteArray request = step.bad_crc ? corrupted(frame(step.request)) : frame(step.request);
            const auto answer = board.answer(request);
            ASSERT_TRUE(answer.has_value());
            ASSERT_EQ(answer->size(), Frame::SIZE);
            const Parsed parsed = parse(*answer);
            EXPECT_TRUE(parsed.format_ok);
            EXPECT_TRUE(parsed.crc_ok);
            EXPECT_EQ(parsed.fields, step.answer);
        }
    }
}

// With `bad_crc_every` 3, answers 3 and 6 of the seven carry a bad CRC while their fields stay
// correct; the others are sound.
TEST(BoardModel, BadCrcEveryNthAnswer)
{
    BoardConfig config;
    config.bad_crc_every = 3;
    BoardModel board(config);
    for (int i = 1; i <= 7; ++i) {
        const auto answer = board.answer(frame({5, 2, 1, 0}));
        ASSERT_TRUE(answer.has_value());
        const Parsed parsed = parse(*answer);
        EXPECT_EQ(parsed.fields, (RecordFields{6, 2, 0, 0x21}));
        EXPECT_EQ(parsed.crc_ok, i % 3 != 0) << "answer " << i;
    }
}

// The expected answer places the result two bits up with bit 0 set: result 9 gives (9 << 2) | 1 =
// 0x25, the same value the FLZ710 case reads from register 31 without drift.
TEST(BoardModel, ADriftingAdcMovesItsResultAtEveryRead)
{
    BoardConfig config;
    config.chip = 710;
    config.adc_drift = true;
    BoardModel board(config);
    // The reset source is the LED forward voltage, result 9: read after read 9, 10, 9, 8, 9.
    for (const int result : {9, 10, 9, 8, 9}) {
        const auto answer = board.answer(frame({31, 2, 1, 0}));
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(parse(*answer).fields, (RecordFields{32, 2, 0, (result << 2) | 1})) << result;
    }
    // A disabled converter reads 0 and does not drift.
    ASSERT_TRUE(board.answer(frame({31, 2, 2, 0})).has_value());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(parse(*board.answer(frame({31, 2, 1, 0}))).fields, (RecordFields{32, 2, 0, 0}));
}

// A software-strobe flash (strobe mode bit 0) ends by itself after the flash time, as the
// window's flash timer assumes: the next request finds the enables cleared and Standby.
TEST(BoardModel, ASoftwareStrobeFlashEndsAfterTheFlashTime)
{
    using Clock = std::chrono::steady_clock;
    // The model reads time through `at`, which returns this variable, so the test moves time
    // forward by assignment and never waits.
    Clock::time_point now{};
    const auto at = [&] { return now; };
    // A missing answer turns into all-zero fields, which never equal an expected answer, so
    // silence fails the comparison instead of crashing.
    const auto ask = [](BoardModel& board, const RecordFields& request) {
        const auto answer = board.answer(frame(request));
        return answer ? parse(*answer).fields : RecordFields{};
    };
    {
        SCOPED_TRACE("FLZ710, 300 ms");
        BoardConfig config = chip(710);
        BoardModel board(config, at);
        ask(board, {19, 2, 2, 0x02});  // flash timer index 2: 300 ms
        ask(board, {23, 2, 2, 0xA3});  // Flash, software strobe, output off
        ask(board, {23, 2, 2, 0xAB});  // output on: the flash starts
        // At 299 ms the flash is still on; one more millisecond reaches the 300 ms flash time, and
        // the read shows 0xAB with its low bits cleared, 0xA0.
        now += 299ms;
        EXPECT_EQ(ask(board, {23, 2, 1, 0}), (RecordFields{24, 2, 0, 0xAB}));
        now += 1ms;
        EXPECT_EQ(ask(board, {23, 2, 1, 0}), (RecordFields{24, 2, 0, 0xA0}));
        // Written again while off: a new flash; other writes start none.
        ask(board, {23, 2, 2, 0xAB});
        // This write comes while the output is already on, so it starts no new flash; the one
        // started by the write before it ends 300 ms later, and 0x2B reads back as 0x20.
        ask(board, {23, 2, 2, 0x2B});
        now += 300ms;
        EXPECT_EQ(ask(board, {23, 2, 1, 0}), (RecordFields{24, 2, 0, 0x20}));
    }
    {
        SCOPED_TRACE("FLZ720, hardware strobe: no timed end");
        BoardModel board(chip(720), at);
        // With the hardware strobe selected, the model sets no timer: ten seconds later the LED
        // enable in register 63 is still 1.
        ask(board, {35, 2, 2, 0xBB});  // Flash, hardware strobe (bit 4 set)
        ask(board, {63, 2, 2, 1});
        now += 10s;
        EXPECT_EQ(ask(board, {63, 2, 1, 0}), (RecordFields{64, 2, 0, 1}));
        SCOPED_TRACE("then software strobe, 100 ms");
        ask(board, {37, 2, 2, 0x40});  // flash timer index 0
        ask(board, {35, 2, 2, 0xAB});
        // Clearing register 63 and then setting it switches an enable on, which starts the 100 ms
        // software-strobe flash; afterwards 63 reads 0 and 0xAB reads back as 0xA8.
        ask(board, {63, 2, 2, 0});
        ask(board, {63, 2, 2, 2});
        now += 100ms;
        EXPECT_EQ(ask(board, {63, 2, 1, 0}), (RecordFields{64, 2, 0, 0}));
        EXPECT_EQ(ask(board, {35, 2, 1, 0}), (RecordFields{36, 2, 0, 0xA8}));
    }
}

// A silent board answers nothing, not even a refusal to a bad CRC.
TEST(BoardModel, SilentBoardNeverAnswers)
{
    BoardConfig config;
    config.silent = true;
    BoardModel board(config);
    EXPECT_FALSE(board.answer(frame({5, 2, 1, 0})).has_value());
    EXPECT_FALSE(board.answer(corrupted(frame({5, 2, 1, 0}))).has_value());
}

// A board software without the version commands leaves them unanswered and answers the rest.
TEST(BoardModel, IgnoredVersionCommandsGoUnanswered)
{
    BoardConfig config;
    config.ignore_version = true;
    // Commands 80, 82 and 84 answer the three parts of `software_version` in turn, so once
    // answering, 84 gives 5.
    config.software_version = {3, 4, 5};
    BoardModel board(config);
    for (const int command : {80, 82, 84})
        EXPECT_FALSE(board.answer(frame({command, 2, 1, 0})).has_value()) << command;
    const auto devid = board.answer(frame({5, 2, 1, 0}));
    ASSERT_TRUE(devid.has_value());
    EXPECT_EQ(parse(*devid).fields, (RecordFields{6, 2, 0, 0x21}));
    config.ignore_version = false;
    BoardModel answering(config);
    const auto minor = answering.answer(frame({84, 2, 1, 0}));
    ASSERT_TRUE(minor.has_value());
    EXPECT_EQ(parse(*minor).fields, (RecordFields{85, 2, 0, 5}));
}

// A power cycle takes the chip back to its power-on registers; the board answers on.
TEST(BoardModel, PowerCycleRestoresThePowerOnRegisters)
{
    BoardModel board(chip(710));
    const auto ask = [&](const RecordFields& request) {
        const auto answer = board.answer(frame(request));
        return answer ? parse(*answer).fields : RecordFields{};
    };
    EXPECT_EQ(ask({21, 2, 2, 0x10}), (RecordFields{22, 2, 0, 0x10}));
    EXPECT_EQ(ask({21, 2, 1, 0}), (RecordFields{22, 2, 0, 0x10}));
    // After the power cycle, register 21 is back to its power-on value 0x73 and the written 0x10
    // is gone, while the device ID still answers.
    board.power_cycle();
    EXPECT_EQ(ask({21, 2, 1, 0}), (RecordFields{22, 2, 0, 0x73}));
    EXPECT_EQ(ask({5, 2, 1, 0}), (RecordFields{6, 2, 0, 0x22}));
}

// ---- A recorded trace played back ----

// A trace in the recorder's own lines: each request with the answer the board gave, or none.
struct TracedExchange {
    // Milliseconds since the port opened at which the request was sent; the answer, if any, is
    // written 12 ms later.
    double ms;
    RecordFields request;
    // The raw bytes the board sent back, or none for a request left unanswered.
    std::optional<QByteArray> answer;
};

// Writes lines in the recorder's own format, beginning with a "port open" line at time 0, so
// `TraceReplay` is tested against text it really reads.
QString trace_text(const std::vector<TracedExchange>& exchanges)
{
    // Only `sent_text` and `received_text` are called on this object; the line and verdict helpers
    // are static.
    FrameTrace names;
    QString text = FrameTrace::line_text(0, QStringLiteral("--"), QStringLiteral("port open")) + QLatin1Char('\n');
    for (const TracedExchange& e : exchanges) {
        const QByteArray sent = frame(e.request);
        text += FrameTrace::line_text(e.ms, QStringLiteral("TX"),
                                       names.sent_text(sent, FrameTrace::request_verdict(sent, true))) +
                QLatin1Char('\n');
        if (!e.answer)
            continue;
        // The answer bytes are parsed into a record, because the received text and its verdict are
        // built from the record, not from the raw bytes.
        Frame_Protocol_Parser parser;
        parser.FP_Set_Elements(*e.answer);
        const FP_Record record = parser.FP_Get_Record();
        text += FrameTrace::line_text(e.ms + 12, QStringLiteral("RX"),
                                       names.received_text(record, FrameTrace::answer_verdict(record))) +
                QLatin1Char('\n');
    }
    return text;
}

bool load_trace(TraceReplay& replay, const QTemporaryDir& dir, const QString& text)
{
    QFile file(dir.filePath(QStringLiteral("trace.txt")));
    // Any failure to write the file counts as a failed load, and closing before `load` flushes the
    // text to disk.
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0)
        return false;
    file.close();
    QString error;
    // The error text is not kept; the tests that need it call `load` themselves.
    return replay.load(file.fileName(), error);
}

TEST(TraceReplay, AnswersSettingsInOrderAndReadingsByTheRecordedClock)
{
    const QByteArray bad_crc = corrupted(frame({20, 2, 0, 0x0F}));
    // The trace holds repeated reads of register 19, a bad CRC, a refusal, fault reads spread over
    // 40 s and a final request with no answer. From the device ID answer 0x22, the replay is
    // expected to report chip 710.
    const std::vector<TracedExchange> recorded = {
        {2000, {5, 2, 1, 0}, frame({6, 2, 0, 0x22})},
        {2100, {19, 2, 1, 0}, frame({20, 2, 0, 0x0F})},
        {2200, {19, 2, 2, 0x1F}, frame({20, 2, 0, 0x1F})},
        {2300, {19, 2, 1, 0}, bad_crc},
        {2400, {21, 2, 1, 0}, frame({22, 2, 1, 0})},
        {2500, {25, 2, 1, 0}, frame({26, 2, 0, 0x00})},
        {3500, {25, 2, 1, 0}, frame({26, 2, 0, 0x00})},
        {40000, {25, 2, 1, 0}, frame({26, 2, 0, 0x80})},
        {41000, {25, 2, 1, 0}, frame({26, 2, 0, 0x00})},
        {42000, {33, 2, 1, 0}, std::nullopt},
    };
    QTemporaryDir dir;
    TraceReplay replay;
    ASSERT_TRUE(load_trace(replay, dir, trace_text(recorded)));
    EXPECT_EQ(replay.chip(), std::optional<int>(710));
    // `reading` marks a request as a periodic reading, answered by the recorded clock; other
    // requests take the recorded answers for the same request in order.
    const auto answer = [&](const RecordFields& request, double ms, bool reading = false) {
        return replay.reply(frame(request), ms, reading);
    };
    EXPECT_EQ(answer({5, 2, 1, 0}, 10).bytes, frame({6, 2, 0, 0x22}));
    // Reads of a setting in the recorded order, whenever they come; the bad CRC as recorded.
    EXPECT_EQ(answer({19, 2, 1, 0}, 10).bytes, frame({20, 2, 0, 0x0F}));
    EXPECT_EQ(answer({19, 2, 2, 0x1F}, 10).bytes, frame({20, 2, 0, 0x1F}));
    // The fourth request to register 19 is the second read, which gets the corrupted answer;
    // further reads repeat it.
    EXPECT_EQ(answer({19, 2, 1, 0}, 10).bytes, bad_crc);
    EXPECT_EQ(answer({19, 2, 1, 0}, 10).bytes, bad_crc) << "past the recorded ones, the last again";
    EXPECT_EQ(answer({21, 2, 1, 0}, 10).bytes, frame({22, 2, 1, 0})) << "a failing answer as recorded";
    // The fault register follows the recorded clock, however often it is read: the fault comes
    // at 40 s, once.
    EXPECT_EQ(answer({25, 2, 1, 0}, 2600, true).bytes, frame({26, 2, 0, 0x00}));
    // At 40300 ms the latest recorded fault read is the one at 40000 ms, which answered 0x80; at
    // 40900 ms the 0x80 has been used once, so 0x00 follows.
    EXPECT_EQ(answer({25, 2, 1, 0}, 40300, true).bytes, frame({26, 2, 0, 0x80}));
    EXPECT_EQ(answer({25, 2, 1, 0}, 40900, true).bytes, frame({26, 2, 0, 0x00}));
    // What the recorded board left unanswered stays unanswered; what it never saw is unseen.
    EXPECT_EQ(answer({33, 2, 1, 0}, 42100).kind, TraceReplay::Kind::Silence);
    EXPECT_EQ(answer({27, 2, 1, 0}, 42100).kind, TraceReplay::Kind::Unseen);
    EXPECT_EQ(answer({19, 2, 2, 0x2F}, 42100).kind, TraceReplay::Kind::Unseen);
}

TEST(TraceReplay, RefusesATraceWithoutRequests)
{
    QTemporaryDir dir;
    TraceReplay replay;
    // A file without request lines is refused, and a missing file is refused with an error text.
    EXPECT_FALSE(load_trace(replay, dir, QStringLiteral("not a trace\n")));
    QString error;
    EXPECT_FALSE(replay.load(dir.filePath(QStringLiteral("missing.txt")), error));
    EXPECT_FALSE(error.isEmpty());
}

// ---- Reassembly of the incoming byte stream ----

TEST(FrameStream, CutsFramesAndResynchronises)
{
    const QByteArray a = frame({5, 2, 1, 0});
    const QByteArray b = frame({11, 2, 2, 0xAF});
    // Drops one byte inside the frame, so its trailer arrives a byte early and the aligner must
    // discard this frame without losing the two after it.
    const QByteArray lost_byte = a.left(5) + a.mid(6);  // D1 missing: the trailer is one byte early
    struct Case {
        const char* name;
        std::vector<QByteArray> chunks;
        std::vector<QByteArray> frames;
    };
    // Each case feeds the chunks in order and expects exactly these frames. The cases cover frames
    // joined or split across reads, garbage before a frame, a header that is not followed by a
    // frame, and a run of 100 header-like bytes.
    const std::vector<Case> cases = {
        {"two frames in one read", {a + b}, {a, b}},
        {"frame split over reads", {a.left(3), a.mid(3, 5), a.mid(8)}, {a}},
        {"stray byte before a frame", {QByteArray(1, '\x55') + a, b}, {a, b}},
        {"false header before a frame", {QByteArray("\xAF\xFF\x00", 3) + a}, {a}},
        {"lost byte costs only its frame", {lost_byte + b + a}, {b, a}},
        {"long garbage between frames", {a + QByteArray(100, '\xAF') + b}, {a, b}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrameStreamAligner stream;
        std::vector<QByteArray> frames;
        for (const QByteArray& chunk : c.chunks)
            for (const QByteArray& f : stream.append(chunk))
                frames.push_back(f);
        EXPECT_EQ(frames, c.frames);
        // Whatever is left must be shorter than one frame; a whole frame left waiting would mean
        // the aligner stopped cutting.
        EXPECT_LT(stream.pending_bytes(), Frame::SIZE);
    }
}

// ---- The simulator process on a pseudo-terminal ----

// The console's end of the line, opened the plain POSIX way.
class SerialEnd {
public:
    // O_NOCTTY keeps the pseudo-terminal from becoming the test's controlling terminal, and raw
    // mode stops the line discipline from echoing or altering frame bytes. If the open fails,
    // `fd_` stays -1 and `ok()` reports it.
    explicit SerialEnd(const QString& path)
    {
        fd_ = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        termios tio{};
        if (fd_ >= 0 && ::tcgetattr(fd_, &tio) == 0) {
            ::cfmakeraw(&tio);
            ::tcsetattr(fd_, TCSANOW, &tio);
        }
    }
    ~SerialEnd() { close(); }
    SerialEnd(const SerialEnd&) = delete;
    SerialEnd& operator=(const SerialEnd&) = delete;

    bool ok() const { return fd_ >= 0; }
    // Can be called more than once; after the first call the descriptor is -1 and nothing is
    // closed again.
    void close()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

    bool send(const QByteArray& bytes) const
    {
        // A short or failed write counts as failure, since a partial frame could not be answered.
        return ::write(fd_, bytes.constData(), static_cast<size_t>(bytes.size())) == bytes.size();
    }

    // Whatever arrives until `count` bytes came or the deadline passed.
    QByteArray receive(int count, std::chrono::milliseconds deadline = 10s) const
    {
        QByteArray out;
        const auto end = std::chrono::steady_clock::now() + deadline;
        while (out.size() < count) {
            // Rounding the remaining time up keeps a fraction of a millisecond from becoming a
            // zero timeout. The loop ends on a passed deadline, a poll timeout or error, or a
            // failed read.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            pollfd pfd{fd_, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&pfd, 1, static_cast<int>(left.count())) <= 0)
                break;
            char buffer[64];
            // No more than the missing count is read, so bytes beyond it stay on the line for the
            // next call.
            const ssize_t n = ::read(fd_, buffer, std::min<size_t>(sizeof buffer, size_t(count - out.size())));
            if (n <= 0)
                break;
            out.append(buffer, static_cast<qsizetype>(n));
        }
        return out;
    }

    // True once the line is hung up, as when the board is unplugged.
    bool waitForHangUp(std::chrono::milliseconds deadline) const
    {
        const auto end = std::chrono::steady_clock::now() + deadline;
        for (;;) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return false;
            pollfd pfd{fd_, POLLIN, 0};
            // A poll that times out or is interrupted goes round again, and the deadline check at
            // the top ends the wait.
            if (::poll(&pfd, 1, static_cast<int>(left.count())) <= 0)
                continue;
            if (pfd.revents & (POLLHUP | POLLERR))
                return true;
            char byte;
            // A read of 0 bytes or an error also counts as a hang-up; any data that still arrives
            // is read and thrown away.
            if (::read(fd_, &byte, 1) <= 0)
                return true;
        }
    }

private:
    int fd_ = -1;
};

QString hexLine(const char* direction, const QByteArray& bytes)
{
    // Builds the log format the simulator writes, for example "TX AF FF 06 02 00 21 FF AF"
    // followed by the CRC bytes in upper-case hex.
    return QString::fromLatin1(direction) + QLatin1Char(' ') + QString::fromLatin1(bytes.toHex(' ').toUpper());
}

// Where a simulator announces its port in this test process's runtime folder.
QString announcement_of(SimProcess& sim)
{
    // The announcement is `flz7xx-sim/<process ID>.port` under `XDG_RUNTIME_DIR`, so each
    // simulator has its own file.
    return QDir(qEnvironmentVariable("XDG_RUNTIME_DIR"))
        .filePath(QStringLiteral("flz7xx-sim/%1.port").arg(sim.process().processId()));
}

TEST(BoardSimProcess, AnswersDeviceIdPerChipAndLogsFrames)
{
    struct Case {
        QStringList args;
        int devid;
    };
    const std::vector<Case> cases = {
        {{QStringLiteral("--chip"), QStringLiteral("715")}, 0x21},
        {{QStringLiteral("--chip"), QStringLiteral("710")}, 0x22},
        {{QStringLiteral("--chip"), QStringLiteral("720")}, 0x18},
        {{QStringLiteral("--devid"), QStringLiteral("0x42")}, 0x42},
    };
    // The literal bytes pin the frame layout and CRC against `frame()`, so an error in both the
    // helper and the code it tests would still be caught.
    const QByteArray request = QByteArray::fromHex("AFFF05020100FFAF8200");
    ASSERT_EQ(request, frame({5, 2, 1, 0}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        SimProcess sim(c.args);
        ASSERT_TRUE(sim.started());
        SerialEnd line(sim.port());
        ASSERT_TRUE(line.ok());
        ASSERT_TRUE(line.send(request));
        const QByteArray expected = frame({6, 2, 0, c.devid});
        EXPECT_EQ(line.receive(Frame::SIZE), expected);
        // The simulator logs what it received as RX and what it sent as TX, which is the reverse
        // of the trace recorder's view from the console.
        ASSERT_TRUE(sim.waitForLogLines(2));
        EXPECT_EQ(sim.logLines(), (QStringList{QStringLiteral("RX AF FF 05 02 01 00 FF AF 82 00"),
                                               hexLine("TX", expected)}));
    }
}

TEST(BoardSimProcess, LogTimesEndEachLineWithItsWallClockTime)
{
    SimProcess sim({QStringLiteral("--log-times")});
    ASSERT_TRUE(sim.started());
    SerialEnd line(sim.port());
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    ASSERT_TRUE(line.send(frame({5, 2, 1, 0})));
    EXPECT_EQ(line.receive(Frame::SIZE), frame({6, 2, 0, 0x21}));
    const qint64 after = QDateTime::currentMSecsSinceEpoch();
    ASSERT_TRUE(sim.waitForLogLines(2));
    const QStringList lines = sim.logLines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith("RX AF FF 05 02 01 00 FF AF 82 00 ")) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].startsWith(hexLine("TX", frame({6, 2, 0, 0x21})) + " ")) << lines[1].toStdString();
    for (const QString& logged : lines) {
        // Splitting on spaces, the direction and ten hex bytes are fields 0 to 10, so the time is
        // field 11 onward. It is seconds since the epoch with three decimals, so it converts to
        // milliseconds that must lie between the times taken around the exchange.
        const QString time = logged.section(QLatin1Char(' '), 11);
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+\\.\\d{3}$")).match(time).hasMatch()) << time.toStdString();
        const auto ms = static_cast<qint64>(std::llround(time.toDouble() * 1000));
        EXPECT_GE(ms, before);
        EXPECT_LE(ms, after);
    }
}

TEST(BoardSimProcess, KeepsServingAcrossCloseAndReopenAndStrayBytes)
{
    SimProcess sim;
    ASSERT_TRUE(sim.started());
    // The value written through the first opening is read back through the second. This shows the
    // board keeps its registers across a close and reopen, and skips the stray 55 AF before the
    // next frame.
    const QByteArray request = frame({11, 2, 2, 0x35});
    {
        SerialEnd line(sim.port());
        ASSERT_TRUE(line.send(request));
        EXPECT_EQ(line.receive(Frame::SIZE), frame({12, 2, 0, 0x35}));
    }
    SerialEnd line(sim.port());
    ASSERT_TRUE(line.ok());
    ASSERT_TRUE(line.send(QByteArray("\x55\xAF", 2) + frame({11, 2, 1, 0})));
    EXPECT_EQ(line.receive(Frame::SIZE), frame({12, 2, 0, 0x35}));
}

TEST(BoardSimProcess, StrayByteAfterInsertsExactlyOneByte)
{
    SimProcess sim({QStringLiteral("--stray-byte-after"), QStringLiteral("1")});
    ASSERT_TRUE(sim.started());
    SerialEnd line(sim.port());
    const QByteArray answer = frame({6, 2, 0, 0x21});
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(line.send(frame({5, 2, 1, 0})));
    // Three answers plus the one inserted byte make 31. The byte sits at index 10, right after the
    // first answer, and is not AF, so it cannot begin a header.
    const QByteArray received = line.receive(3 * Frame::SIZE + 1);
    ASSERT_EQ(received.size(), 3 * Frame::SIZE + 1);
    EXPECT_EQ(received.left(10), answer);
    EXPECT_NE(static_cast<unsigned char>(received[10]), 0xAF);
    // The third answer right behind the second shows that no further byte was slipped in.
    EXPECT_EQ(received.mid(11, 10), answer);
    EXPECT_EQ(received.mid(21, 10), answer);
}

TEST(BoardSimProcess, AnswersTwiceOrLateOnRequest)
{
    const QByteArray request = frame({5, 2, 1, 0});
    const QByteArray answer = frame({6, 2, 0, 0x21});
    {
        SimProcess sim({QStringLiteral("--answer-twice")});
        ASSERT_TRUE(sim.started());
        SerialEnd line(sim.port());
        ASSERT_TRUE(line.send(request));
        // With `--answer-twice`, one request brings two identical answers back to back.
        EXPECT_EQ(line.receive(2 * Frame::SIZE), answer + answer);
    }
    constexpr auto LATE = 300ms;
    SimProcess sim({QStringLiteral("--answer-late"), QStringLiteral("300")});
    ASSERT_TRUE(sim.started());
    SerialEnd line(sim.port());
    const auto sent = std::chrono::steady_clock::now();
    ASSERT_TRUE(line.send(request));
    EXPECT_EQ(line.receive(Frame::SIZE), answer);
    // No sooner than asked; how much later depends on the machine, so only the lower bound counts.
    EXPECT_GE(std::chrono::steady_clock::now() - sent, LATE);
}

TEST(BoardSimProcess, UnplugHangsUpTheLineAndExits)
{
    // The console end must be open before the unplug; a slow start retries with more time.
    for (const char* seconds : {"1", "10"}) {
        SimProcess sim({QStringLiteral("--unplug-after"), QString::fromLatin1(seconds)});
        ASSERT_TRUE(sim.started());
        SerialEnd line(sim.port());
        if (!line.ok()) {
            ASSERT_TRUE(sim.process().waitForFinished(20000));
            continue;
        }
        EXPECT_TRUE(line.waitForHangUp(30s));
        ASSERT_TRUE(sim.process().waitForFinished(20000));
        EXPECT_EQ(sim.process().exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(sim.process().exitCode(), 0);
        // Returns after the first attempt that opened the line; only when both failed to open does
        // the loop fall through to the failure below.
        return;
    }
    FAIL() << "could not open the line before the unplug";
}

TEST(BoardSimProcess, UnplugAfterOpenCountsFromTheConsolesOpening)
{
    SimProcess sim({QStringLiteral("--unplug-after-open"), QStringLiteral("0.2")});
    ASSERT_TRUE(sim.started());
    // Five times the delay with nobody on the line: a board counting from its start would be gone.
    EXPECT_FALSE(sim.process().waitForFinished(1000)) << "hung up before anyone opened the port";
    SerialEnd line(sim.port());
    ASSERT_TRUE(line.ok());
    EXPECT_TRUE(line.waitForHangUp(30s));
    ASSERT_TRUE(sim.process().waitForFinished(20000));
    EXPECT_EQ(sim.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(sim.process().exitCode(), 0);
}

TEST(BoardSimProcess, SignalsEndCleanlyAndRemoveTheLink)
{
    for (const int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(sig);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString link = dir.filePath(QStringLiteral("ttyFLZ"));
        SimProcess sim({QStringLiteral("--link"), link});
        ASSERT_TRUE(sim.started());
        // `--link` makes a symbolic link to the pseudo-terminal, and an announcement file appears.
        // After either signal the process must exit normally with code 0 and leave neither behind.
        EXPECT_EQ(QFileInfo(link).symLinkTarget(), sim.port());
        const QString entry = announcement_of(sim);
        EXPECT_TRUE(QFile::exists(entry));
        ASSERT_EQ(::kill(static_cast<pid_t>(sim.process().processId()), sig), 0);
        ASSERT_TRUE(sim.process().waitForFinished(20000));
        EXPECT_EQ(sim.process().exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(sim.process().exitCode(), 0);
        struct stat st {};
        // `lstat` looks at the link itself, so a link left pointing at a vanished port is still
        // found.
        EXPECT_NE(::lstat(link.toLocal8Bit().constData(), &st), 0) << "stale link left behind";
        EXPECT_FALSE(QFile::exists(entry)) << "announcement left behind";
    }
}

int runSim(const QStringList& args, QByteArray* out = nullptr, QByteArray* err = nullptr)
{
    QProcess process;
    // `FLZ_BIN_DIR` is a preprocessor string joined to the literal at compile time to give the
    // simulator's path.
    process.start(QStringLiteral(FLZ_BIN_DIR "/flz7xx-board-sim"), args);
    if (!process.waitForFinished(20000))
        return -1;
    if (out)
        *out = process.readAllStandardOutput();
    if (err)
        *err = process.readAllStandardError();
    // Returns -1 when the process is still running after 20 seconds or did not exit normally, so
    // such a run never matches an expected exit code.
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

TEST(BoardSimProcess, HelpListsEveryOption)
{
    QByteArray out;
    ASSERT_EQ(runSim({QStringLiteral("--help")}, &out), 0);
    for (const char* option : {"--chip", "--devid", "--fault", "--fault-sticky", "--fail-cmd", "--bad-crc-every",
                               "--stray-byte-after", "--drop-byte-after", "--silent", "--answer-twice", "--answer-late",
                               "--adc-drift", "--stuck-bit", "--unplug-after", "--ignore-version", "--replay", "--reset-after-open", "--serial-number", "--unplug-after-open",
                               "--fault-on-strobe", "--log-times",
                               "--link", "--no-announce", "--log", "--help", "--version"})
        EXPECT_TRUE(out.contains(option)) << option;
}

// What the simulated chip does besides keeping what is written: the help says it.
TEST(BoardSimProcess, HelpSaysHowTheChipEndsAFlash)
{
    QByteArray out;
    ASSERT_EQ(runSim({QStringLiteral("--help")}, &out), 0);
    // `simplified` collapses line breaks and runs of spaces, so a phrase still matches when the
    // help wraps it over lines.
    const QString help = QString::fromUtf8(out).simplified();
    for (const char* words : {"clears its fault flags when they are read", "when a strobe pulse ends",
                              "in software-strobe mode a flash time after an LED enable was switched on",
                              "Flash mode returns to Standby"})
        EXPECT_TRUE(help.contains(QLatin1String(words))) << words;
}

TEST(BoardSimProcess, VersionNamesTheBoardAndTheBuild)
{
    QByteArray out;
    ASSERT_EQ(runSim({QStringLiteral("--version")}, &out), 0);
    // The version output must be exactly the program name, the build's version text and one
    // newline.
    EXPECT_EQ(out, QByteArray("flz7xx-board-sim " FLZ_VERSION_TEXT "\n"));
}

TEST(BoardSimProcess, BadOptionsExitWithTwo)
{
    const std::vector<QStringList> cases = {
        {QStringLiteral("--bogus")},
        {QStringLiteral("--chip"), QStringLiteral("711")},
        {QStringLiteral("--chip")},
        {QStringLiteral("--fault"), QStringLiteral("0x100")},
        {QStringLiteral("--fail-cmd"), QStringLiteral("256")},
        {QStringLiteral("--devid"), QStringLiteral("12ab")},
        {QStringLiteral("--bad-crc-every"), QStringLiteral("0")},
        {QStringLiteral("--bad-crc-every"), QStringLiteral("99999999999999999999")},
        {QStringLiteral("--stray-byte-after"), QStringLiteral("1000001")},
        {QStringLiteral("--drop-byte-after"), QStringLiteral("-1")},
        {QStringLiteral("--unplug-after"), QStringLiteral("-1")},
        {QStringLiteral("--stuck-bit"), QStringLiteral("23:8:1")},
        {QStringLiteral("--stuck-bit"), QStringLiteral("23:3:2")},
        {QStringLiteral("--stuck-bit"), QStringLiteral("23:3")},
        {QStringLiteral("--stuck-bit"), QStringLiteral("256:0:1")},
        {QStringLiteral("--unplug-after"), QStringLiteral("1e300")},
        {QStringLiteral("--unplug-after"), QStringLiteral("86401")},
        {QStringLiteral("--unplug-after"), QStringLiteral("nan")},
        {QStringLiteral("--unplug-after"), QStringLiteral(" 5")},
        {QStringLiteral("--unplug-after-open"), QStringLiteral("-1")},
        {QStringLiteral("--unplug-after-open"), QStringLiteral("86401")},
        {QStringLiteral("--unplug-after-open")},
        {QStringLiteral("--answer-late"), QStringLiteral("0")},
        {QStringLiteral("--answer-late"), QStringLiteral("600001")},
        {QStringLiteral("--answer-late"), QStringLiteral("1.5")},
        {QStringLiteral("--answer-late")},
        {QStringLiteral("--fault-on-strobe"), QStringLiteral("0")},
        {QStringLiteral("--fault-on-strobe"), QStringLiteral("0x100")},
        {QStringLiteral("--fault-on-strobe"), QStringLiteral("OV")},
        {QStringLiteral("--fault-on-strobe")},
    };
    for (const QStringList& args : cases) {
        SCOPED_TRACE(args.join(' ').toStdString());
        QByteArray out;
        QByteArray err;
        EXPECT_EQ(runSim(args, &out, &err), 2);
        // Every message must name the option at fault, taken as the first argument of the case,
        // and nothing may go to standard output.
        EXPECT_TRUE(err.contains(args.first().toLatin1())) << "the message names the option: " << err.toStdString();
        EXPECT_TRUE(out.isEmpty()) << out.toStdString();
    }
}

TEST(BoardSimProcess, AnUnsafeAnnouncementFolderIsRefusedAndTheBoardStillServes)
{
    const QString folder = QDir(qEnvironmentVariable("XDG_RUNTIME_DIR")).filePath(QStringLiteral("flz7xx-sim"));
    QDir().mkpath(folder);
    // Mode 0777 lets group and others write the folder, so the simulator must refuse to announce
    // there, report it on standard error and still serve the port.
    ASSERT_EQ(::chmod(folder.toLocal8Bit().constData(), 0777), 0);
    SimProcess sim;
    ASSERT_TRUE(sim.started());
    EXPECT_FALSE(QFile::exists(announcement_of(sim)));
    {
        SerialEnd line(sim.port());
        ASSERT_TRUE(line.send(frame({5, 2, 1, 0})));
        EXPECT_EQ(line.receive(Frame::SIZE), frame({6, 2, 0, 0x21}));
    }
    sim.stop();
    const QByteArray err = sim.process().readAllStandardError();
    EXPECT_TRUE(err.contains("not announced")) << err.toStdString();
    EXPECT_TRUE(err.contains(folder.toLocal8Bit() + " can be written by group or others")) << err.toStdString();
    // The folder is put back to 0700 after this check, so the `--no-announce` run and later tests
    // start from a folder only the owner can write.
    EXPECT_EQ(sim.process().readAllStandardOutput().toStdString(), "");
    ::chmod(folder.toLocal8Bit().constData(), 0700);

    // --no-announce leaves the folder alone altogether.
    SimProcess hidden({QStringLiteral("--no-announce")});
    ASSERT_TRUE(hidden.started());
    EXPECT_FALSE(QFile::exists(announcement_of(hidden)));
}

TEST(BoardSimProcess, StandardOutputCarriesThePortLineAndNothingElse)
{
    // Scripts read the port from it; every other message goes to standard error.
    for (const QStringList& args : {QStringList{}, QStringList{QStringLiteral("--unplug-after"), QStringLiteral("0.5")}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        SimProcess sim(args);
        ASSERT_TRUE(sim.started());
        {
            SerialEnd line(sim.port());
            ASSERT_TRUE(line.send(frame({5, 2, 1, 0})));
            EXPECT_EQ(line.receive(Frame::SIZE), frame({6, 2, 0, 0x21}));
        }
        if (args.isEmpty())
            sim.stop();
        else
            ASSERT_TRUE(sim.process().waitForFinished(20000));
        EXPECT_EQ(sim.process().readAllStandardOutput().toStdString(), "");
    }
}

}  // namespace

// The choice of the board's port, and the frame trace with the register model's names.

#include "BoardPorts.h"
#include "CommandTable.h"
#include "CtlError.h"
#include "FrameTrace.h"

#include <gtest/gtest.h>

namespace {

// Runs `f` and returns the exit code and message of the CtlError it throws; code -1 when none.
template <typename F>
std::pair<int, QString> error_of(F f)
{
    // Only a CtlError is caught here, so any other exception thrown by f escapes into the test.
    try {
        f();
    } catch (const CtlError& error) {
        return {error.exit_code(), error.message()};
    }
    // The -1 code marks that f returned normally and threw no CtlError.
    return {-1, QString()};
}

}  // namespace

TEST(CtlPorts, DefaultPortIsTheOnlyBoardFound)
{
    const HardwarePort a{QStringLiteral("/dev/ttyACM0"), QStringLiteral("USB VID:PID=2341:0043")};
    const HardwarePort b{QStringLiteral("/dev/ttyACM1"), QStringLiteral("USB VID:PID=0D28:0204")};
    // An explicit port wins even when boards are found: /dev/pts/7 is returned over a and b; with
    // no port given and only b found, b's path is chosen.
    EXPECT_EQ(BoardPorts::choose(QStringLiteral("/dev/pts/7"), {a, b}), QLatin1String("/dev/pts/7"));
    EXPECT_EQ(BoardPorts::choose(std::nullopt, {b}), QLatin1String("/dev/ttyACM1"));

    // With no port and no board, the error is ExitCode::BOARD and its text names --port; with two
    // boards it is ExitCode::USAGE and lists both paths.
    const auto [none, none_text] = error_of([] { BoardPorts::choose(std::nullopt, {}); });
    EXPECT_EQ(none, ExitCode::BOARD);
    EXPECT_TRUE(none_text.contains(QLatin1String("--port"))) << none_text.toStdString();

    const auto [several, several_text] = error_of([&] { BoardPorts::choose(std::nullopt, {a, b}); });
    EXPECT_EQ(several, ExitCode::USAGE);
    EXPECT_TRUE(several_text.contains(QLatin1String("/dev/ttyACM0")) && several_text.contains(QLatin1String("/dev/ttyACM1")))
        << several_text.toStdString();
}

TEST(CtlTrace, NamesCodesAndRebuildsReceivedFrames)
{
    // Names come from CommandTable::code_name; a code it lacks, such as 65, reads "unknown code
    // 65", as does every code when the lookup is nullptr.
    const FrameTrace trace(&CommandTable::code_name);
    EXPECT_EQ(trace.code_name(5), QLatin1String("FLZ7XX_MOD_DEVID"));
    EXPECT_EQ(trace.code_name(24), QLatin1String("FLZ710_MOD_OUTMOD_RSP"));
    EXPECT_EQ(trace.code_name(90), QLatin1String("FLZ7XX_MOD_CMD_TXMASK"));
    EXPECT_EQ(trace.code_name(65), QLatin1String("unknown code 65"));
    EXPECT_EQ(FrameTrace(nullptr).code_name(5), QLatin1String("unknown code 5"));
    // Code 6, length 2, data 00 22: frame_bytes wraps them as AF FF … FF AF and appends the CRC
    // pair 24 45.
    const FP_Record answer{{6, 2, 0, 0x22}, CrcPair{0x24, 0x45}};
    EXPECT_EQ(FrameTrace::hex_bytes(FrameTrace::frame_bytes(answer)), QLatin1String("AF FF 06 02 00 22 FF AF 24 45"));
    // The line a recorder keeps is the line the file gets.
    EXPECT_EQ(FrameTrace::line_text(2019.407, QStringLiteral("RX"), trace.received_text(answer, QStringLiteral("CRC ok, status ok"))),
              QLatin1String("  2019.407 ms  RX  AF FF 06 02 00 22 FF AF 24 45  FLZ7XX_MOD_DEVID_RSP          D0=00 D1=22  "
                            "CRC ok, status ok"));
}

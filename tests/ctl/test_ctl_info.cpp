// flz7xx-ctl info: the chip with the board software's own version, from a board that answers the
// version commands and from one that ignores them.

#include "CtlRun.h"
#include "Version.h"

#include <gtest/gtest.h>

namespace {

const char* const VERSION_REQUESTS[] = {"RX AF FF 50 02 01 00 FF AF", "RX AF FF 52 02 01 00 FF AF",
                                        "RX AF FF 54 02 01 00 FF AF"};

bool any_line_starts(const QStringList& lines, const char* start)
{
    for (const QString& line : lines)
        if (line.startsWith(QLatin1String(start)))
            return true;
    return false;
}

}  // namespace

TEST(CtlInfo, ShowsTheChipAndTheBoardSoftwareVersion)
{
    auto sim = chip("710");
    const CtlResult r = ctl(on(*sim, {QStringLiteral("info")}));
    ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("chip:            FLZ710 (0x22)\n"
                                    "board software:  " FLZ_VERSION "\n"
                                    "port:            %1\n")
                         .arg(sim->port()));
    ASSERT_TRUE(sim->waitForLogLines(8));
    for (const char* request : VERSION_REQUESTS)
        EXPECT_TRUE(any_line_starts(sim->logLines(), request)) << request;

    const CtlResult json = ctl(on(*sim, {QStringLiteral("--json"), QStringLiteral("info")}));
    ASSERT_EQ(json.exit_code, 0) << json.err.toStdString();
    const QJsonObject object = json_of(json.out);
    EXPECT_EQ(object.value(QStringLiteral("chip")).toString(), QStringLiteral("FLZ710"));
    EXPECT_EQ(object.value(QStringLiteral("board_software")).toString(), QStringLiteral(FLZ_VERSION));
}

// No answer within the timeout is a board software without the commands, not a failure.
TEST(CtlInfo, ABoardThatIgnoresTheVersionCommandsShowsUnknown)
{
    auto sim = chip("720", {QStringLiteral("--ignore-version")});
    const CtlResult r = ctl(on(*sim, {QStringLiteral("--timeout-ms"), QStringLiteral("300"), QStringLiteral("info")}));
    ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("chip:            FLZ720 (0x18)\n"
                                    "board software:  unknown\n"
                                    "port:            %1\n")
                         .arg(sim->port()));
}

// Identification alone still asks nothing but the device ID.
TEST(CtlInfo, IdentifyAsksNoVersion)
{
    auto sim = chip("715");
    const CtlResult r = ctl(on(*sim, {QStringLiteral("identify")}));
    ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
    ASSERT_TRUE(sim->waitForLogLines(2));
    EXPECT_EQ(sim->logLines().size(), 2);
    const CtlResult help = ctl({QStringLiteral("--help")});
    EXPECT_TRUE(help.out.contains(QLatin1String("info"))) << help.out.toStdString();
}

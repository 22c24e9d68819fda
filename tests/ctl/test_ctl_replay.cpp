// The simulator playing the board of a trace flz7xx-ctl recorded: the same session run again
// against the replay reads what the recorded board answered, drifting ADC and fault included,
// and a request the trace never saw is answered as usual and told on the simulator's stderr.

#include "CtlRun.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QJsonArray>
#include <QThread>

TEST(CtlReplay, ASessionRunAgainstTheReplayReadsWhatTheRecordedBoardAnswered)
{
    QTemporaryDir dir;
    const QString trace = dir.filePath(QStringLiteral("recorded.txt"));
    QJsonArray recorded;
    {
        auto sim = chip("710", {QStringLiteral("--adc-drift"), QStringLiteral("--fault"), QStringLiteral("0x08"),
                                QStringLiteral("--stuck-bit"), QStringLiteral("21:0:1")});
        const CtlResult r = ctl(on(*sim, {QStringLiteral("--trace"), trace, QStringLiteral("--json"),
                                           QStringLiteral("dump")}));
        ASSERT_EQ(r.exit_code, 0) << r.err.toStdString();
        recorded = json_of(r.out).value(QStringLiteral("registers")).toArray();
        ASSERT_FALSE(recorded.isEmpty());
    }
    // A board of another chip answers nothing the recorded one did: the trace decides.
    auto replay = chip("720", {QStringLiteral("--replay"), trace});
    const CtlResult again = ctl(on(*replay, {QStringLiteral("--json"), QStringLiteral("dump")}));
    ASSERT_EQ(again.exit_code, 0) << again.err.toStdString();
    EXPECT_EQ(json_of(again.out).value(QStringLiteral("chip")).toString(), QStringLiteral("FLZ710"));
    EXPECT_EQ(json_of(again.out).value(QStringLiteral("registers")).toArray(), recorded);
    EXPECT_TRUE(replay->process().readAllStandardError().isEmpty());

    // A write the recorded session never made: the usual answer, and a line on stderr. Its
    // read-back is a read the trace holds, answered as recorded: the write did not stick.
    const CtlResult write = ctl(on(*replay, {QStringLiteral("write"), QStringLiteral("INCON"),
                                              QStringLiteral("I_TX1=1")}));
    EXPECT_EQ(write.exit_code, 1) << write.err.toStdString();
    QByteArray told;
    QDeadlineTimer deadline(20000);
    while (!told.contains("not in the trace") && !deadline.hasExpired()) {
        replay->process().waitForReadyRead(100);
        told += replay->process().readAllStandardError();
    }
    EXPECT_TRUE(told.contains("replay: not in the trace, answered as the simulator does: AF FF 1B 02 02 61")) << told.constData();
}

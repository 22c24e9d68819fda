// The tool's connection on a pseudo-terminal where the test plays the board: which answer a
// request takes, what it drops, and how a silent, refusing or vanishing board ends it.

#include "BoardSession.h"
#include "CommandTable.h"
#include "CtlError.h"
#include "Eventually.h"
#include "FLZ7XXSystem.h"
#include "PtyPair.h"
#include "StopSignal.h"
#include "WireFrames.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <thread>

using namespace std::chrono_literals;

namespace {

QString text_of(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll());
}

NamedRegister flz710(const char* name)
{
    return RegisterNames::on_chip(QString::fromLatin1(name), *RegisterNames::chip_by_name(QStringLiteral("FLZ710")))
        .found.front();
}

}  // namespace

TEST(CtlSession, ARequestTakesOnlyTheAnswerToItselfAndDropsWhatCameBefore)
{
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    QTemporaryDir dir;
    const QString trace_path = dir.filePath(QStringLiteral("trace"));
    FrameTrace trace(&CommandTable::code_name);
    ASSERT_TRUE(trace.open(trace_path));
    SessionOptions options;
    options.port = pty.slavePath();
    options.settle = 0ms;
    options.timeout = 20s;
    {
        BoardSession session(options, trace);
        session.open();
        // An answer left over from an earlier request: it has become a record before the request
        // goes out, and the request drops it (0x42 is no chip).
        ASSERT_TRUE(pty.send(wire_frame(6, 0, 0x42)));
        ASSERT_TRUE(eventually([] { return System_Mod::SYS_MOD_Queues()._get_queues_size() == 1; }));
        std::thread board([&] {
            if (pty.receive(10) != wire_frame({5, 2, 1, 0}))
                return;
            // Another request's answer first, then the one asked for.
            pty.send(wire_frame(24, 0, 0x18) + wire_frame(6, 0, 0x22));
        });
        EXPECT_EQ(QLatin1String(session.identify().name), QLatin1String("FLZ710"));
        board.join();

        std::thread refusing([&] {
            if (pty.receive(10).size() == 10)
                pty.send(wire_frame(24, 1, 0));
        });
        try {
            session.read(flz710("outmod"));
            ADD_FAILURE() << "a refused read was taken";
        } catch (const CtlError& error) {
            EXPECT_EQ(error.exit_code(), ExitCode::BOARD);
            EXPECT_TRUE(error.message().contains(QLatin1String("refused the read of FLZ710 OUTMOD"))) << error.what();
        }
        refusing.join();
    }
    const QString text = text_of(trace_path);
    EXPECT_TRUE(text.contains(QLatin1String(
        "FLZ7XX_MOD_DEVID_RSP          D0=00 D1=42  dropped: received before this request (a late or repeated answer)")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(
        QLatin1String("FLZ710_MOD_OUTMOD_RSP         D0=00 D1=18  CRC ok, status ok, not the answer awaited: skipped")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QLatin1String("D0=01 D1=00  CRC ok, status FAIL"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QLatin1String("--  close ") + pty.slavePath())) << text.toStdString();
}

TEST(CtlSession, AnswersNobodyAskedForAreCountedUpToTheClose)
{
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    FrameTrace trace;
    QStringList told;
    SessionOptions options;
    options.port = pty.slavePath();
    options.settle = 0ms;
    options.timeout = 20s;
    options.warn = [&](const QString& message) { told << message; };
    BoardSession session(options, trace);
    session.open();
    std::thread board([&] {
        // A stranger before the device-ID answer and a repeat behind it; the read's answer repeated.
        if (pty.receive(10) != wire_frame({5, 2, 1, 0}))
            return;
        pty.send(wire_frame(24, 0, 0x18) + wire_frame(6, 0, 0x22) + wire_frame(6, 0, 0x22));
        if (pty.receive(10).size() != 10)
            return;
        pty.send(wire_frame(24, 0, 0xA4) + wire_frame(24, 0, 0xA4));
    });
    EXPECT_EQ(QLatin1String(session.identify().name), QLatin1String("FLZ710"));
    EXPECT_EQ(session.read(flz710("outmod")), 0xA4);
    board.join();
    // The stranger skipped, the first repeat dropped before the read; the second is left at the close.
    EXPECT_EQ(session.unrequested_answers(), 2);
    EXPECT_TRUE(told.isEmpty());
    session.close();
    EXPECT_EQ(session.unrequested_answers(), 3);
    EXPECT_EQ(told, QStringList{QStringLiteral("the board sent 3 answers nobody asked for")});
}

TEST(CtlSession, AnUnpluggedBoardIsNoticedBeforeTheTimeout)
{
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    FrameTrace trace;
    SessionOptions options;
    options.port = pty.slavePath();
    options.settle = 0ms;
    // Far beyond any test's deadline: if the loss were noticed only at the timeout, the test would
    // run into ctest's limit.
    options.timeout = 1h;
    BoardSession session(options, trace);
    session.open();
    std::thread unplug([&] {
        pty.receive(10);  // the request is out: the board goes away without an answer
        pty.hangUp();
    });
    try {
        session.identify();
        ADD_FAILURE() << "identified without an answer";
    } catch (const CtlError& error) {
        EXPECT_EQ(error.exit_code(), ExitCode::BOARD);
        EXPECT_TRUE(error.message().contains(QLatin1String("lost during the device-ID read"))) << error.what();
    }
    unplug.join();
}

TEST(CtlSession, AStopEndsTheWaitForAnAnswerAtOnce)
{
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    StopSignal stop;
    FrameTrace trace;
    SessionOptions options;
    options.port = pty.slavePath();
    options.settle = 0ms;
    options.timeout = 1h;  // the stop, not the timeout, must end the wait
    options.stop = &stop;
    BoardSession session(options, trace);
    session.open();
    std::thread interrupt([&] {
        pty.receive(10);  // the request is out and the board stays silent
        stop.request_stop();
    });
    EXPECT_THROW(session.identify(), StopRequested);
    EXPECT_TRUE(stop.stopped());
    interrupt.join();
}

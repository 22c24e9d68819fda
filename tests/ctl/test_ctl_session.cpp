// The tool's connection on a pseudo-terminal where the test plays the board: which answer a
// request takes, and how a silent or refusing board ends it.

#include "BoardSession.h"
#include "CtlError.h"
#include "PtyPair.h"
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

}  // namespace

TEST(CtlSession, ARequestTakesOnlyTheAnswerWithItsResponseCode)
{
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    QTemporaryDir dir;
    const QString trace_path = dir.filePath(QStringLiteral("trace"));
    Frame_Trace trace;
    ASSERT_TRUE(trace.open(trace_path));
    Session_Options options;
    options.port = pty.slavePath();
    options.settle = 0ms;
    options.timeout = 20s;
    {
        Board_Session session(options, trace);
        session.open();
        // An answer to some earlier request comes first; the device ID must not be taken from it.
        ASSERT_TRUE(pty.send(wire_frame(24, 0, 0x18) + wire_frame(6, 0, 0x22)));
        EXPECT_EQ(QLatin1String(session.identify().name), QLatin1String("FLZ710"));
        EXPECT_EQ(pty.receive(10), QByteArray::fromHex("AFFF05020100FFAF8200"));

        const Named_Register outmod =
            Register_Names::on_chip(QStringLiteral("outmod"), *Register_Names::chip_by_name(QStringLiteral("FLZ710")));
        ASSERT_TRUE(pty.send(wire_frame(24, 1, 0)));
        try {
            session.read(outmod);
            ADD_FAILURE() << "a refused read was taken";
        } catch (const Ctl_Error& error) {
            EXPECT_EQ(error.exit_code(), Exit_Code::BOARD);
            EXPECT_TRUE(error.message().contains(QLatin1String("refused the read of FLZ710 OUTMOD"))) << error.what();
        }
    }
    const QString text = text_of(trace_path);
    EXPECT_TRUE(text.contains(
        QLatin1String("FLZ710_MOD_OUTMOD_RSP         D0=00 D1=18  CRC ok, status ok, not the answer awaited: skipped")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QLatin1String("D0=01 D1=00  CRC ok, status FAIL"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QLatin1String("--  close ") + pty.slavePath())) << text.toStdString();
}

TEST(CtlSession, AnUnpluggedBoardIsNoticedBeforeTheTimeout)
{
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    Frame_Trace trace;
    Session_Options options;
    options.port = pty.slavePath();
    options.settle = 0ms;
    // Far beyond any test's deadline: if the loss were noticed only at the timeout, the test would
    // run into ctest's limit.
    options.timeout = 1h;
    Board_Session session(options, trace);
    session.open();
    std::thread unplug([&] {
        pty.receive(10);  // the request is out: the board goes away without an answer
        pty.hangUp();
    });
    try {
        session.identify();
        ADD_FAILURE() << "identified without an answer";
    } catch (const Ctl_Error& error) {
        EXPECT_EQ(error.exit_code(), Exit_Code::BOARD);
        EXPECT_TRUE(error.message().contains(QLatin1String("lost during the device-ID read"))) << error.what();
    }
    unplug.join();
}

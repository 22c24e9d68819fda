// The frame observer of the system module and the trace recorder behind it: every frame sent and
// received, in the order it went, in flz7xx-ctl's trace lines; a writer that falls behind leaves
// frames out and says so instead of holding anyone up; a removed observer hears nothing more.
#include "PtyPair.h"
#include "SystemTestBase.h"
#include "TraceRecorder.h"
#include "WireFrames.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

QString names(int code)
{
    switch (code) {
    case 5: return QStringLiteral("FLZ7XX_MOD_DEVID");
    case 6: return QStringLiteral("FLZ7XX_MOD_DEVID_RSP");
    default: return QString();
    }
}

QStringList lines_of(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

class TraceRecorderTest : public SystemTestBase {
protected:
    void SetUp() override
    {
        close_and_drain();
        ASSERT_TRUE(pty.ok());
        sys().SYS_MOD_Settings({pty.slavePath(), "115200"});
        path = dir.filePath(QStringLiteral("trace.txt"));
    }
    void TearDown() override
    {
        System_Mod::SYS_MOD_Set_Frame_Observer(nullptr);
        close_and_drain();
    }

    PtyPair pty;
    QTemporaryDir dir;
    QString path;
};

class Counter : public FrameObserver {
public:
    void port_opened(const QString&, Clock::time_point, std::chrono::milliseconds) override {}
    void frame_sending(const QByteArray&, Clock::time_point) override { ++sent; }
    void frame_sent(bool) override {}
    void frame_received(const FP_Record&, Clock::time_point) override { ++received; }
    std::atomic<int> sent{0};
    std::atomic<int> received{0};
};

}  // namespace

// The board answers within the send's 10 ms pause: the answer still stands below its request.
TEST_F(TraceRecorderTest, EveryFrameStandsInTheOrderItWentWithItsVerdict)
{
    TraceRecorder recorder(&names);
    ASSERT_TRUE(recorder.start(path, TraceRecorder::Clock::now()));
    System_Mod::SYS_MOD_Set_Frame_Observer(&recorder);
    // A settle of its own, so that the open note shows the one this open waited.
    UART_Class::Set_Open_Settle_Time_For_Tests(std::chrono::milliseconds(30));
    const bool opened = open();
    UART_Class::Set_Open_Settle_Time_For_Tests(std::chrono::milliseconds(0));
    ASSERT_TRUE(opened);
    std::thread board([&] {
        if (pty.receive(10) == wire_frame(5, 1, 0)) {
            pty.send(wire_frame(6, 0, 0x22));
            QByteArray bad = wire_frame(6, 0, 0x21);
            bad[9] = char(bad[9] ^ 0x5A);
            pty.send(bad);
        }
    });
    EXPECT_TRUE(sys().SYS_MOD_Register(5, 2, 1, 0));
    board.join();
    EXPECT_TRUE(next_record().fields.size() == 4);
    EXPECT_TRUE(next_record().fields.size() == 4);
    sys().SYS_MOD_Close();
    EXPECT_FALSE(sys().SYS_MOD_Register(5, 2, 1, 0));
    System_Mod::SYS_MOD_Set_Frame_Observer(nullptr);
    recorder.stop();

    const QStringList lines = lines_of(path);
    ASSERT_EQ(lines.size(), 6) << lines.join('\n').toStdString();
    const QRegularExpression shape(QStringLiteral(R"(^ *\d+\.\d{3} ms  (TX|RX|--)  )"));
    for (const QString& line : lines)
        EXPECT_TRUE(shape.match(line).hasMatch()) << line.toStdString();
    // The settle the open waited, worded as flz7xx-ctl words it.
    EXPECT_TRUE(lines[0].endsWith("--  open " + pty.slavePath() + " at 115200 baud, settle 30 ms")) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].endsWith("--  port open")) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].contains(QRegularExpression(
        "TX  AF FF 05 02 01 00 FF AF 82 00  FLZ7XX_MOD_DEVID +D0=01 D1=00  read request$")))
        << lines[2].toStdString();
    EXPECT_TRUE(lines[3].contains(QRegularExpression("RX  AF FF 06 02 00 22 FF AF .. ..  FLZ7XX_MOD_DEVID_RSP +D0=00 "
                                                     "D1=22  CRC ok, status ok$")))
        << lines[3].toStdString();
    EXPECT_TRUE(lines[4].endsWith("D1=21  CRC BAD, status ok")) << lines[4].toStdString();
    EXPECT_TRUE(lines[5].contains("TX  AF FF 05 02 01 00 FF AF 82 00") && lines[5].endsWith("NOT SENT"))
        << lines[5].toStdString();
    EXPECT_EQ(recorder.lines_written(), 6u);
    EXPECT_EQ(recorder.frames_left_out(), 0u);
}

// An answer whose status D0 is not 0 is the board refusing the request: its line says so,
// whatever its CRC and value.
TEST_F(TraceRecorderTest, AnAnswerTheBoardRefusedIsMarkedAsSuch)
{
    TraceRecorder recorder(&names);
    ASSERT_TRUE(recorder.start(path, TraceRecorder::Clock::now()));
    System_Mod::SYS_MOD_Set_Frame_Observer(&recorder);
    ASSERT_TRUE(open());
    const struct {
        int d0;
        const char* verdict;
    } answers[] = {{1, "CRC ok, status FAIL"}, {0x80, "CRC ok, status FAIL"}, {0, "CRC ok, status ok"}};
    for (const auto& a : answers) {
        ASSERT_TRUE(pty.send(wire_frame(6, a.d0, 0x22)));
        EXPECT_EQ(next_record().fields, (RecordFields{6, 2, a.d0, 0x22}));
    }
    System_Mod::SYS_MOD_Set_Frame_Observer(nullptr);
    recorder.stop();
    QStringList received;
    for (const QString& line : lines_of(path))
        if (line.contains("  RX  "))
            received << line;
    ASSERT_EQ(received.size(), 3) << lines_of(path).join('\n').toStdString();
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(received[i].endsWith(answers[i].verdict)) << received[i].toStdString();
}

// The writer waits for a frame's verdict; meanwhile the queue fills to its bound and what comes
// after is left out, counted, and named in the file once the writer goes on.
TEST_F(TraceRecorderTest, AWriterFallenBehindLeavesFramesOutAndSaysHowMany)
{
    TraceRecorder recorder(&names);
    ASSERT_TRUE(recorder.start(path, TraceRecorder::Clock::now()));
    recorder.frame_sending(wire_frame(5, 1, 0), TraceRecorder::Clock::now());
    // Once the writer holds on the announced frame, nothing leaves the queue until its verdict:
    // the queue fills to its bound however slowly this thread fills it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!recorder.writer_awaits_verdict() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(recorder.writer_awaits_verdict());
    const FP_Record answer{{6, 2, 0, 0x22}, CrcPair{0, 0}};
    const int extra = 10;
    for (std::size_t i = 0; i < TraceRecorder::QUEUE_BOUND + extra; ++i)
        recorder.frame_received(answer, TraceRecorder::Clock::now());
    const auto left_out = recorder.frames_left_out();
    EXPECT_EQ(left_out, std::uint64_t(extra));
    recorder.frame_sent(true);
    recorder.stop();
    const QStringList lines = lines_of(path);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.front().endsWith("read request")) << lines.front().toStdString();
    EXPECT_EQ(lines.size(), int(TraceRecorder::QUEUE_BOUND + extra + 1 - left_out) + 1);
    EXPECT_TRUE(lines.back().endsWith(QStringLiteral("--  %1 frames not recorded: the trace writer fell behind")
                                          .arg(left_out)))
        << lines.back().toStdString();
}

// Once removed, an observer hears of no frame, sent or received.
TEST_F(TraceRecorderTest, ARemovedObserverHearsNothingMore)
{
    Counter counter;
    System_Mod::SYS_MOD_Set_Frame_Observer(&counter);
    ASSERT_TRUE(open());
    ASSERT_TRUE(sys().SYS_MOD_Register(5, 2, 1, 0));
    ASSERT_TRUE(pty.send(wire_frame(6, 0, 0x22)));
    EXPECT_EQ(next_record().fields, (RecordFields{6, 2, 0, 0x22}));
    EXPECT_EQ(counter.sent.load(), 1);
    EXPECT_EQ(counter.received.load(), 1);
    System_Mod::SYS_MOD_Set_Frame_Observer(nullptr);
    ASSERT_TRUE(sys().SYS_MOD_Register(5, 2, 1, 0));
    ASSERT_TRUE(pty.send(wire_frame(6, 0, 0x22)));
    EXPECT_EQ(next_record().fields, (RecordFields{6, 2, 0, 0x22}));
    EXPECT_EQ(counter.sent.load(), 1);
    EXPECT_EQ(counter.received.load(), 1);
}

// The verdict words and the open note, as both flz7xx-ctl's trace and the recorder write them.
TEST(FrameTraceWords, RequestsAnswersAndTheOpenAreWordedInOnePlace)
{
    const struct {
        QByteArray frame;
        bool written;
        const char* verdict;
    } requests[] = {
        {wire_frame({5, 2, 1, 0}), true, "read request"},
        {wire_frame({23, 2, 2, 0xAF}), true, "write"},
        {wire_frame({71, 2, 0, 1}), true, "write"},  // PWM enable: D0 0 is no read
        {wire_frame({5, 2, 1, 0}), false, "NOT SENT"},
    };
    for (const auto& r : requests)
        EXPECT_EQ(FrameTrace::request_verdict(r.frame, r.written), QLatin1String(r.verdict)) << r.verdict;

    const auto with_crc = [](const RecordFields& f) {
        return FP_Record{f, Frame_Protocol_Parser::FP_CRC_16bit_to_8_bit(Frame_Protocol_Parser::crc16_mcrf4xx_gen(f))};
    };
    FP_Record bad_crc = with_crc({6, 2, 0, 0x22});
    (*bad_crc.crc)[1] ^= 0x01;
    const struct {
        FP_Record record;
        const char* verdict;
    } answers[] = {
        {with_crc({6, 2, 0, 0x22}), "CRC ok, status ok"},
        {bad_crc, "CRC BAD, status ok"},
        {with_crc({6, 2, 1, 0}), "CRC ok, status FAIL"},
        {with_crc({6, 3, 0, 0x22}), "CRC ok, status FAIL"},
        {FP_Record{{6, 2, 0, 0x22}, std::nullopt}, "CRC BAD, status ok"},
    };
    for (const auto& a : answers)
        EXPECT_EQ(FrameTrace::answer_verdict(a.record), QLatin1String(a.verdict)) << a.verdict;

    EXPECT_EQ(FrameTrace::open_note(QStringLiteral("/dev/pts/7"), std::chrono::milliseconds(2000)),
              QLatin1String("open /dev/pts/7 at 115200 baud, settle 2000 ms"));
}

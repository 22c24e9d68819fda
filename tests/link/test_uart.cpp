/*
 * Checks UART_Class against a pseudo-terminal pair and against an ArrivingBytes source that feeds
 * the receive side directly. Settings go through IO-control lists of the form {"SET"/"GET", key,
 * value}. Received bytes are cut into 10-byte chunks on a single class-wide queue bounded at 100,
 * and each chunk records whether it starts a stream. Other checks cover the settle wait on open,
 * odd-byte handover, the pause after writes, and hang-ups reported through DC_FLAG. The queue and
 * the settle time are class-wide, so fixtures drain the queue and set the settle time back to 0
 * around each test.
 */
#include "ArrivingBytes.h"
#include "Eventually.h"
#include "PtyPair.h"
#include "SerialPortHost.h"
#include "UART_Class.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

double ms_since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Byte i is (start + i) & 0xFF, so counting_bytes(3, 254) gives 254, 255, 0, and any slice shows
// where in the stream it came from.
QByteArray counting_bytes(int n, int start = 0)
{
    QByteArray out;
    for (int i = 0; i < n; ++i)
        out.append(char((start + i) & 0xFF));
    return out;
}

class UartTest : public ::testing::Test {
protected:
    // The settle time is set to 0 so that opening does not wait. A port left open by an earlier
    // test is closed, and the shared queue is drained of chunks left behind, before the UART is
    // pointed at this test's terminal.
    void SetUp() override
    {
        UART_Class::Set_Open_Settle_Time_For_Tests(0ms);
        uart.UART_Close();
        auto& queue = UART_Class::UART_Queues_class();
        while (!queue._get_queues_status_if_empty())
            queue._get_queues_data();
        ASSERT_TRUE(pty.ok());
        uart.UART_IO_Control({"SET", "PORT", pty.slavePath()});
        uart.UART_IO_Control({"SET", "BAUD", "115200"});
    }
    void TearDown() override { uart.UART_Close(); }

    // Returns empty for a non-chunk result, so a comparison fails visibly instead of std::get
    // throwing.
    static QByteArray chunk(const ChunkResult& r)
    {
        return std::holds_alternative<QByteArray>(r) ? std::get<QByteArray>(r) : QByteArray();
    }
    static int queued() { return UART_Class::UART_Queues_class()._get_queues_size(); }

    UART_Class uart;
    PtyPair pty;
};

}  // namespace

TEST(UartSettings, IoControlFramesReachTheSettings)
{
    // Constructing a Serial_Class resets the shared start values. The UART then reports 1000000
    // baud, although a plain Serial_Class starts at 9600.
    Serial_Class reset;  // start values: port "COM7"
    UART_Class uart;
    EXPECT_EQ(uart.UART_IO_Control({"GET", "BAUD"}).toInt(), 1000000);
    EXPECT_EQ(uart.UART_IO_Control({"GET", "PORT"}).toString(), "COM7");
    EXPECT_EQ(uart.UART_IO_Control({"GET", "BYTESIZE"}).toInt(), 8);
    EXPECT_FALSE(uart.UART_IO_Control({"GET", "EXCLUSIVE"}).isValid()) << "exclusive access not set";
    EXPECT_TRUE(uart.UART_IO_Control({"SET", "BAUD", "115200"}).toBool());
    EXPECT_EQ(uart.UART_IO_Control({"GET", "BAUD"}).toInt(), 115200);
    EXPECT_TRUE(uart.UART_IO_Control({"SET", "WRITE TIMEOUT", 0.5}).toBool());
    EXPECT_DOUBLE_EQ(uart.UART_IO_Control({"GET", "WRITE TIMEOUT"}).toDouble(), 0.5);
    EXPECT_TRUE(uart.UART_IO_Control({"SET", "INTERBYTE TIMEOUT", 0.25}).toBool());
    EXPECT_DOUBLE_EQ(uart.UART_IO_Control({"GET", "INTERBYTE TIMEOUT"}).toDouble(), 0.25);
    EXPECT_TRUE(uart.UART_IO_Control({"SET", "DC_FLAG", true}).toBool());
    EXPECT_TRUE(uart.UART_IO_Control({"GET", "DC_FLAG"}).toBool());
    // DC_FLAG is shared state, so it is cleared again for later tests.
    uart.UART_IO_Control({"SET", "DC_FLAG", false});

    // A missing value, an unknown key and an unknown verb throw invalid_argument; a value the port
    // refuses throws SerialPortError, and the baud stays 115200.
    EXPECT_THROW(uart.UART_IO_Control({"SET", "BAUD"}), std::invalid_argument);
    EXPECT_THROW(uart.UART_IO_Control({"GET", "SPEED"}), std::invalid_argument);
    EXPECT_THROW(uart.UART_IO_Control({"PUT", "BAUD", 9600}), std::invalid_argument);
    EXPECT_THROW(uart.UART_IO_Control({"SET", "BAUD", "fast"}), SerialPortError);
    EXPECT_EQ(uart.UART_IO_Control({"GET", "BAUD"}).toInt(), 115200);
}

TEST(UartSettings, TableHasTheFourteenKeysInBothHalves)
{
    // The table has a SET half and a GET half, each a map from key to handler; both must hold
    // exactly these 14 keys.
    const auto& tables = UART_Class::UART_IO_CTRL_Dict();
    const QStringList keys = {"PORT",   "BAUD",   "BYTESIZE",      "PARITY",           "STOPBITS",
                              "TIMEOUT", "XONXOFF", "RTSCTS",      "DSRDTR",           "WRITE TIMEOUT",
                              "INTERBYTE TIMEOUT", "EXCLUSIVE", "DC_FLAG", "COM_PORTS"};
    EXPECT_EQ(tables.SET.size(), 14u);
    EXPECT_EQ(tables.GET.size(), 14u);
    for (const QString& key : keys) {
        EXPECT_TRUE(tables.SET.count(key)) << key.toStdString();
        EXPECT_TRUE(tables.GET.count(key)) << key.toStdString();
    }
}

TEST(UartOpen, WaitsTwoSecondsForTheBoardByDefault)
{
    // In a fresh process of its own, where no test has shortened the settle time.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The threadsafe death-test style re-runs the test binary in a child process, so the settle
    // time there is the default. _Exit gives code 0 only if the open succeeded after at least 2000
    // ms, and the stderr line must contain "opened 1".
    EXPECT_EXIT(
        {
            PtyPair board;
            UART_Class uart;
            uart.UART_IO_Control({"SET", "PORT", board.slavePath()});
            const auto start = std::chrono::steady_clock::now();
            const bool opened = uart.UART_Open();
            const double waited_ms = ms_since(start);
            uart.UART_Close();
            std::fprintf(stderr, "opened %d after %.0f ms\n", opened ? 1 : 0, waited_ms);
            std::_Exit(opened && waited_ms >= 2000.0 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "opened 1");
}

TEST_F(UartTest, BytesAreCutIntoTenByteChunksAndTheRestWaits)
{
    ASSERT_TRUE(uart.UART_Open());
    ASSERT_TRUE(pty.send(counting_bytes(25)));
    // 25 bytes make two chunks (0–9 and 10–19), and bytes 20–24 wait for five more.
    ASSERT_TRUE(eventually([] { return queued() == 2; }));
    EXPECT_EQ(chunk(uart.UART_Read()), counting_bytes(10, 0));
    EXPECT_EQ(chunk(uart.UART_Read()), counting_bytes(10, 10));
    EXPECT_FALSE(uart.UART_Is_Data_Available()) << "five bytes are not a chunk";

    // The five new bytes complete the chunk 20–29.
    ASSERT_TRUE(pty.send(counting_bytes(5, 25)));
    ASSERT_TRUE(uart.UART_Wait_For_Data(20s));
    EXPECT_EQ(chunk(uart.UART_Read()), counting_bytes(10, 20));
}

TEST_F(UartTest, OddBytesAreHandedOverOnlyWhenAsked)
{
    ASSERT_TRUE(uart.UART_Open());
    ASSERT_TRUE(pty.send(counting_bytes(5)));
    uart.UART_Hand_Over_Odd_Bytes(true);  // the five bytes already waiting go at once
    ASSERT_TRUE(uart.UART_Wait_For_Data(20s));
    EXPECT_EQ(chunk(uart.UART_Read()), counting_bytes(5));
    ASSERT_TRUE(pty.send(counting_bytes(3, 5)));
    ASSERT_TRUE(uart.UART_Wait_For_Data(20s));
    EXPECT_EQ(chunk(uart.UART_Read()), counting_bytes(3, 5));

    // With handover off, 12 bytes give chunk 8–17 and two bytes wait; 8 more complete chunk 18–27.
    uart.UART_Hand_Over_Odd_Bytes(false);
    ASSERT_TRUE(pty.send(counting_bytes(12, 8)));
    ASSERT_TRUE(uart.UART_Wait_For_Data(20s));
    EXPECT_EQ(chunk(uart.UART_Read()), counting_bytes(10, 8));
    ASSERT_TRUE(pty.send(counting_bytes(8, 20)));
    ASSERT_TRUE(uart.UART_Wait_For_Data(20s));
    EXPECT_EQ(chunk(uart.UART_Read()), counting_bytes(10, 18)) << "the two left over wait for a whole chunk";

    // Every open starts with whole chunks again.
    uart.UART_Hand_Over_Odd_Bytes(true);
    ASSERT_TRUE(uart.UART_Close());
    ASSERT_TRUE(uart.UART_Open());
    ASSERT_TRUE(pty.send(counting_bytes(13)));
    ASSERT_TRUE(uart.UART_Wait_For_Data(20s));
    EXPECT_EQ(chunk(uart.UART_Read()), counting_bytes(10));
}

TEST_F(UartTest, TheFirstPieceAfterEachOpenStartsAStream)
{
    ASSERT_TRUE(uart.UART_Open());
    ASSERT_TRUE(pty.send(counting_bytes(30)));
    // Thirty bytes make three chunks; after the reopen the fourth chunk starts a new stream, so
    // the flags are true, false, false, true.
    ASSERT_TRUE(eventually([] { return queued() == 3; }));
    ASSERT_TRUE(uart.UART_Close());
    ASSERT_TRUE(uart.UART_Open());
    ASSERT_TRUE(pty.send(counting_bytes(10, 30)));
    ASSERT_TRUE(eventually([] { return queued() == 4; }));
    std::vector<bool> starts;
    for (int i = 0; i < 4; ++i) {
        const ChunkTake taken = uart.UART_Read_Chunk();
        ASSERT_TRUE(std::holds_alternative<UART_Chunk>(taken));
        EXPECT_EQ(std::get<UART_Chunk>(taken).bytes, counting_bytes(10, 10 * i));
        starts.push_back(std::get<UART_Chunk>(taken).stream_start);
    }
    EXPECT_EQ(starts, (std::vector<bool>{true, false, false, true}));
}

TEST_F(UartTest, ChunksSurviveCloseAndComeOutAfterReopen)
{
    ASSERT_TRUE(uart.UART_Open());
    ASSERT_TRUE(pty.send(counting_bytes(20)));
    ASSERT_TRUE(eventually([] { return queued() == 2; }));
    ASSERT_TRUE(uart.UART_Close());

    // While the port is closed, a read gives the int 0 rather than a chunk, but the queued chunks
    // stay.
    const ChunkResult closed = uart.UART_Read();
    ASSERT_TRUE(std::holds_alternative<int>(closed));
    EXPECT_EQ(std::get<int>(closed), 0);
    EXPECT_TRUE(uart.UART_Is_Data_Available()) << "closing keeps the queued chunks";

    ASSERT_TRUE(uart.UART_Open());
    EXPECT_EQ(chunk(uart.UART_Read()), counting_bytes(10, 0));
    EXPECT_EQ(chunk(uart.UART_Read()), counting_bytes(10, 10));
}

TEST_F(UartTest, AFullChunkQueueDropsTheNewestChunk)
{
    ASSERT_TRUE(uart.UART_Open());
    QByteArray stream;
    // 101 chunks of 10 bytes against a bound of 100; the last one is the chunk that has to be
    // dropped.
    for (int i = 0; i < 101; ++i)
        stream.append(QByteArray(10, char(i)));
    ASSERT_TRUE(pty.send(stream));
    ASSERT_TRUE(eventually([] { return queued() == 100; }));
    // The 101st chunk finds the queue full; give it every chance to (wrongly) appear.
    ASSERT_TRUE(uart.UART_Close());
    EXPECT_EQ(queued(), 100);
    ASSERT_TRUE(uart.UART_Open());
    EXPECT_EQ(chunk(uart.UART_Read()), QByteArray(10, char(0)));
}

TEST_F(UartTest, WritelineSendsTheFrameAndFailsAtOnceWhenClosed)
{
    const QByteArray frame = QByteArray::fromHex("AFFF05020100FFAF8200");
    const auto start = std::chrono::steady_clock::now();
    // A write on a closed port fails without the pause, so 100 attempts take well under half a
    // second.
    for (int i = 0; i < 100; ++i)
        ASSERT_FALSE(uart.UART_Writeline(frame, 10));
    // With the 10 ms pause these would take a full second; without it, next to nothing.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 500ms);

    ASSERT_TRUE(uart.UART_Open());
    for (int i = 0; i < 3; ++i) {
        const auto before = std::chrono::steady_clock::now();
        EXPECT_TRUE(uart.UART_Writeline(frame, 10));
        // Frames leave at least 10 ms apart: every successful write pauses before it returns.
        EXPECT_GE(ms_since(before), 10.0);
        EXPECT_EQ(pty.receive(10), frame);
    }
}

TEST_F(UartTest, AWriteAfterTheFarEndHungUpFailsAndReportsTheLoss)
{
    const QByteArray frame = QByteArray::fromHex("AFFF05020100FFAF8200");
    // Repeated 200 times to catch an ordering in which the hang-up and the write race. Each time
    // the write must fail, DC_FLAG must be set and the UART must report itself disconnected.
    for (int run = 0; run < 200; ++run) {
        SCOPED_TRACE(run);
        PtyPair board;
        ASSERT_TRUE(board.ok());
        uart.UART_IO_Control({"SET", "PORT", board.slavePath()});
        ASSERT_TRUE(uart.UART_Open());
        board.hangUp();
        ASSERT_FALSE(uart.UART_Writeline(frame, 10));
        ASSERT_TRUE(eventually([&] { return uart.UART_IO_Control({"GET", "DC_FLAG"}).toBool(); }));
        EXPECT_FALSE(uart._get_isConnected());
    }
}

TEST_F(UartTest, AWriteTheDriverCannotTakeWholeFailsAndLeavesNothingBehind)
{
    // Far more than the pseudo-terminal holds while the board reads nothing: part goes out and
    // the write fails; a full port is not a lost one.
    ASSERT_TRUE(uart.UART_Open());
    // 1 << 20 is 1048576 bytes. While the far end reads nothing, the write fails with only part of
    // it sent, and everything that went out is 'x'.
    const int huge = 1 << 20;
    EXPECT_FALSE(uart.UART_Writeline(QByteArray(huge, 'x'), huge));
    const QByteArray went_out = pty.receive(huge, 2s);
    EXPECT_LT(went_out.size(), huge);
    EXPECT_EQ(went_out.count('x'), went_out.size());

    // Not a lost port: the next frame goes, and nothing of the failed write follows it.
    const QByteArray frame = QByteArray::fromHex("AFFF05020100FFAF8200");
    EXPECT_TRUE(uart.UART_Writeline(frame, 10));
    EXPECT_EQ(pty.receive(10), frame);
    // Nothing of the failed write trails the frame within 200 ms, and DC_FLAG stays clear because
    // a full port is not a lost one.
    EXPECT_TRUE(pty.receive(1, 200ms).isEmpty());
    EXPECT_FALSE(uart.UART_IO_Control({"GET", "DC_FLAG"}).toBool());
}

TEST_F(UartTest, APortLostWhileSettlingStillOpensAndReportsTheLoss)
{
    // The open succeeded; the loss reaches the window through the flag, as any later loss does.
    UART_Class::Set_Open_Settle_Time_For_Tests(30s);
    // Waits until the open has connected and is settling, then hangs up the board during the
    // 30-second settle.
    std::thread board_unplugged([&] {
        if (eventually([&] { return uart._get_isConnected(); }))
            pty.hangUp();
    });
    const bool opened = uart.UART_Open();
    board_unplugged.join();
    // The settle time goes back to 0 before the checks, so a failed expectation does not leave 30
    // seconds for later tests.
    UART_Class::Set_Open_Settle_Time_For_Tests(0ms);
    EXPECT_TRUE(opened);
    EXPECT_TRUE(eventually([&] { return uart.UART_IO_Control({"GET", "DC_FLAG"}).toBool(); }));
    EXPECT_FALSE(uart._get_isConnected());
    EXPECT_FALSE(uart.UART_Writeline(QByteArray(10, 'x'), 10));
}

TEST_F(UartTest, SecondOpenIsRefusedAndStartsNoSecondReceiver)
{
    ASSERT_TRUE(uart.UART_Open());
    uart.UART_IO_Control({"SET", "DC_FLAG", true});
    // The second open is refused but still clears the flag. With only one receiver, the 10 bytes
    // then make exactly one chunk.
    EXPECT_FALSE(uart.UART_Open());
    EXPECT_FALSE(uart.UART_IO_Control({"GET", "DC_FLAG"}).toBool()) << "every open clears the flag";
    ASSERT_TRUE(pty.send(counting_bytes(10)));
    ASSERT_TRUE(uart.UART_Wait_For_Data(20s));
    ASSERT_TRUE(uart.UART_Close());
    EXPECT_EQ(queued(), 1);
}

TEST_F(UartTest, OpenWaitsTheSettleTimeSetBeforeItReceives)
{
    // Unlike Set_Open_Settle_Time_For_Tests this sets the value that Open_Settle_Time reports; it
    // is set back to 0 right after the timed open.
    UART_Class::Set_Open_Settle_Time(300ms);
    EXPECT_EQ(UART_Class::Open_Settle_Time(), 300ms);
    const auto start = std::chrono::steady_clock::now();
    const bool opened = uart.UART_Open();
    const auto took = std::chrono::steady_clock::now() - start;
    UART_Class::Set_Open_Settle_Time(0ms);
    ASSERT_TRUE(opened);
    EXPECT_GE(took, 300ms);
    ASSERT_TRUE(pty.send(counting_bytes(10)));
    EXPECT_TRUE(uart.UART_Wait_For_Data(20s));
}

TEST_F(UartTest, CloseOnAClosedPortAndOpenOfAMissingPortFail)
{
    EXPECT_FALSE(uart.UART_Close());
    uart.UART_IO_Control({"SET", "PORT", "/dev/flz7xx-no-such-port"});
    EXPECT_FALSE(uart.UART_Open());
    EXPECT_FALSE(uart._get_isConnected());
}

TEST_F(UartTest, BoardHangingUpSetsTheFlagAndClosesThePort)
{
    ASSERT_TRUE(uart.UART_Open());
    pty.hangUp();
    ASSERT_TRUE(eventually([&] { return uart.UART_IO_Control({"GET", "DC_FLAG"}).toBool(); }));
    EXPECT_FALSE(uart._get_isConnected());
    EXPECT_FALSE(uart.UART_Writeline(QByteArray(10, 'x'), 10));

    PtyPair replugged;
    // After the hang-up, opening a new terminal succeeds and clears the flag.
    uart.UART_IO_Control({"SET", "PORT", replugged.slavePath()});
    ASSERT_TRUE(uart.UART_Open());
    EXPECT_FALSE(uart.UART_IO_Control({"GET", "DC_FLAG"}).toBool());
}

// The receive side fed from a byte source in place of the port: no timing, every burst exact.
class UartByteSource : public ::testing::Test {
protected:
    // Drains chunks left by earlier tests and clears the single shared source before attaching
    // this UART to it, so every test starts with an empty queue and no buffered bytes.
    void SetUp() override
    {
        drain();
        source.clear();
        uart.UART_Receive_From(source);
    }
    void TearDown() override { drain(); }

    static void drain()
    {
        auto& queue = UART_Class::UART_Queues_class();
        while (!queue._get_queues_status_if_empty())
            queue._get_queues_data();
    }
    // Takes chunks until the queue answers with something other than a chunk, that is, until it is
    // empty.
    static std::vector<UART_Chunk> taken()
    {
        std::vector<UART_Chunk> pieces;
        for (;;) {
            ChunkTake t = UART_Class::UART_Queues_class()._get_queues_data();
            if (!std::holds_alternative<UART_Chunk>(t))
                return pieces;
            pieces.push_back(std::get<UART_Chunk>(std::move(t)));
        }
    }

    UART_Class uart;
    ArrivingBytes& source = ArrivingBytes::shared();
};

TEST_F(UartByteSource, CutsChunksAndHandsOverOddBytesAsFromThePort)
{
    // 25 bytes give two chunks and five waiting bytes. Switching handover on sends the five at
    // once, and the next three bytes go as a piece of their own. Only the first piece starts the
    // stream.
    source.arrive(uart, counting_bytes(25));
    uart.UART_Hand_Over_Odd_Bytes(true);
    source.arrive(uart, counting_bytes(3, 25));
    const std::vector<UART_Chunk> pieces = taken();
    ASSERT_EQ(pieces.size(), 4u);
    EXPECT_EQ(pieces[0].bytes, counting_bytes(10, 0));
    EXPECT_TRUE(pieces[0].stream_start);
    EXPECT_EQ(pieces[1].bytes, counting_bytes(10, 10));
    EXPECT_EQ(pieces[2].bytes, counting_bytes(5, 20)) << "the five waiting go as soon as odd bytes are asked for";
    EXPECT_EQ(pieces[3].bytes, counting_bytes(3, 25));
    EXPECT_FALSE(pieces[3].stream_start);
}

// Bytes on either side of a piece lost to a full queue were never next to each other on the wire;
// the consumer must be told so that it does not join them into a frame.
TEST_F(UartByteSource, APieceStoredAfterALostOneStartsTheStreamAnew)
{
    // CHUNK_QUEUE_BOUND chunks fill the queue; the checks below expect that bound to be 100.
    QByteArray hundred_chunks;
    for (int i = 0; i < UART_Class::CHUNK_QUEUE_BOUND; ++i)
        hundred_chunks.append(QByteArray(10, char(i)));
    source.arrive(uart, hundred_chunks);
    source.arrive(uart, QByteArray(10, 'x'));  // finds the queue full: lost
    // Taking one chunk makes room, so 'y' is stored; the queue then holds the 99 remaining chunks
    // plus 'y', 100 pieces in all.
    UART_Class::UART_Queues_class()._get_queues_data();
    source.arrive(uart, QByteArray(10, 'y'));

    std::vector<UART_Chunk> pieces = taken();
    ASSERT_EQ(pieces.size(), 100u);
    EXPECT_EQ(pieces.back().bytes, QByteArray(10, 'y'));
    // 'y' follows the lost 'x', so it is flagged as a stream start, while the chunk before it,
    // which was received without loss, is not.
    EXPECT_TRUE(pieces.back().stream_start);
    EXPECT_FALSE(pieces[pieces.size() - 2].stream_start);
}

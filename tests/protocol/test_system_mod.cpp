#include "PtyPair.h"
#include "SimulatedBoards.h"
#include "SystemTestBase.h"
#include "WireFrames.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <random>
#include <thread>

using namespace std::chrono_literals;

namespace {

class SystemModTest : public SystemTestBase {
protected:
    void SetUp() override
    {
        close_and_drain();
        ASSERT_TRUE(pty.ok());
        sys().SYS_MOD_Settings({pty.slavePath(), "115200"});
    }
    void TearDown() override { close_and_drain(); }

    PtyPair pty;
};

}  // namespace

TEST_F(SystemModTest, RegisterWritesOneFrameOnlyWhileOpen)
{
    EXPECT_FALSE(sys().SYS_MOD_Register(5, 2, 1, 0));
    ASSERT_TRUE(open());
    EXPECT_TRUE(sys().SYS_MOD_Register(5, 2, 1, 0));
    EXPECT_EQ(pty.receive(10).toHex(' ').toUpper(), "AF FF 05 02 01 00 FF AF 82 00");
    EXPECT_TRUE(sys().SYS_MOD_Toggle_LED("Yellow", true));
    EXPECT_TRUE(sys().SYS_MOD_Toggle_LED("Green", false));
    EXPECT_EQ(pty.receive(20).toHex(' ').toUpper(),
              "AF FF 01 02 02 01 FF AF ED BD AF FF 01 02 01 00 FF AF 92 AC");
}

TEST_F(SystemModTest, ValueOutsideAByteIsAnErrorAndWritesNothing)
{
    ASSERT_TRUE(open());
    EXPECT_THROW(sys().SYS_MOD_Register(21, 2, 2, 256), std::out_of_range);
    EXPECT_THROW(sys().SYS_MOD_Register(-1, 2, 2, 0), std::out_of_range);
    EXPECT_THROW(sys().SYS_MOD_Toggle_LED("Red", true), std::invalid_argument);
    // The next frame is the first thing on the wire.
    ASSERT_TRUE(sys().SYS_MOD_Register(5, 2, 1, 0));
    EXPECT_EQ(pty.receive(10), wire_frame(5, 1, 0));
}

TEST_F(SystemModTest, AnswersBecomeRecordsWithTheirOwnCrc)
{
    ASSERT_TRUE(open());
    ASSERT_TRUE(pty.send(wire_frame(6, 0, 0x22)));
    const FP_Record r = next_record();
    EXPECT_EQ(r.fields, (RecordFields{6, 2, 0, 34}));
    EXPECT_TRUE(System_Mod::SYS_MOD_CRC_Matched(r));
    EXPECT_EQ(sys().SYS_MOD_Parse_Data(), (RecordFields{6, 2, 0, 34}));
    EXPECT_TRUE(sys().SYS_MOD_CRC_Matched());
    const RecordResult none = sys().SYS_MOD_Data_Read();
    ASSERT_TRUE(std::holds_alternative<int>(none));
    EXPECT_EQ(std::get<int>(none), 0);
}

TEST_F(SystemModTest, CrcCheckConcernsTheRecordNotTheNewestFrame)
{
    ASSERT_TRUE(open());
    QByteArray corrupted = wire_frame(26, 0, 0x81);
    corrupted[9] = char(corrupted[9] ^ 0x01);
    ASSERT_TRUE(pty.send(wire_frame(16, 0, 0x00) + corrupted + QByteArray(10, 0x55)));
    ASSERT_TRUE(eventually([] { return System_Mod::SYS_MOD_Queues()._get_queues_size() == 2; }));
    const FP_Record good = next_record();
    const FP_Record bad = next_record();
    EXPECT_TRUE(System_Mod::SYS_MOD_CRC_Matched(good)) << "a newer bad frame must not fail a good record";
    EXPECT_FALSE(System_Mod::SYS_MOD_CRC_Matched(bad));
    EXPECT_EQ(bad.fields, (RecordFields{26, 2, 0, 0x81}));
}

TEST_F(SystemModTest, TenRecordsWaitAndTheEleventhIsDropped)
{
    ASSERT_TRUE(open());
    QByteArray stream;
    for (int i = 0; i < 11; ++i)
        stream += wire_frame(22, 0, i);
    ASSERT_TRUE(pty.send(stream));
    ASSERT_TRUE(eventually([] { return UART_Class::UART_Queues_class()._get_queues_status_if_empty() &&
                                       System_Mod::SYS_MOD_Queues()._get_queues_size() == 10; }));
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(next_record().fields, (RecordFields{22, 2, 0, i}));
    EXPECT_FALSE(sys().SYS_MOD_Is_Data_Available());
}

TEST_F(SystemModTest, AfterASlipEveryAnswerArrivesWithNoFurtherTraffic)
{
    // Each step is what the board sends at once, then the records that must come of it before
    // it sends anything more: no answer may wait for the bytes of the next one.
    struct Step {
        QByteArray bytes;
        std::vector<RecordFields> records;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    const QByteArray stray(1, char(0x00));
    QByteArray lost = wire_frame(22, 0, 1);
    lost.remove(4, 1);
    QByteArray stray_inside = wire_frame(22, 0, 1);
    stray_inside.insert(5, char(0x33));
    const std::vector<Case> cases = {
        {"stray byte before an answer",
         {{wire_frame(6, 0, 0x21), {{6, 2, 0, 0x21}}},
          {stray + wire_frame(22, 0, 1), {{22, 2, 0, 1}}},
          {wire_frame(24, 0, 2), {{24, 2, 0, 2}}},
          {wire_frame(26, 0, 3), {{26, 2, 0, 3}}}}},
        {"stray byte on its own, answer later",
         {{stray, {}}, {wire_frame(22, 0, 1), {{22, 2, 0, 1}}}, {wire_frame(24, 0, 2), {{24, 2, 0, 2}}}}},
        {"lost byte: the damaged answer goes, the next one comes",
         {{wire_frame(6, 0, 0x21), {{6, 2, 0, 0x21}}},
          {lost, {}},
          {wire_frame(24, 0, 2), {{24, 2, 0, 2}}},
          {wire_frame(26, 0, 3), {{26, 2, 0, 3}}}}},
        {"lost byte and the next answer together", {{lost + wire_frame(24, 0, 2), {{24, 2, 0, 2}}}}},
        {"stray byte inside an answer", {{stray_inside, {}}, {wire_frame(24, 0, 2), {{24, 2, 0, 2}}}}},
        {"two slips in a row",
         {{stray + wire_frame(22, 0, 1), {{22, 2, 0, 1}}},
          {stray + stray + stray + wire_frame(24, 0, 2), {{24, 2, 0, 2}}},
          {wire_frame(26, 0, 3), {{26, 2, 0, 3}}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        close_and_drain();
        ASSERT_TRUE(open());
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE("step " + std::to_string(i));
            ASSERT_TRUE(pty.send(c.steps[i].bytes));
            for (const RecordFields& expected : c.steps[i].records) {
                const FP_Record r = next_record();
                EXPECT_EQ(r.fields, expected);
                EXPECT_TRUE(System_Mod::SYS_MOD_CRC_Matched(r));
            }
        }
        EXPECT_FALSE(sys().SYS_MOD_Is_Data_Available());
    }
}

TEST_F(SystemModTest, BytesHeldBackFromTheOldStreamNeverReachTheNewOne)
{
    // The old stream slipped and ended with part of a frame held back for re-alignment, in a
    // chunk the receive thread had not taken before the close. The new stream's first answer
    // must come out whole, not glued to that part.
    ASSERT_TRUE(open());
    ASSERT_TRUE(sys().SYS_MOD_Close());
    UART_Class::UART_Queues_class()._set_queues_data(QByteArray(1, char(0x00)) + wire_frame(30, 0, 7).left(9));
    ASSERT_TRUE(eventually([] { return !sys().SYS_MOD_Read_Thread_Running(); }));
    ASSERT_TRUE(open());
    ASSERT_TRUE(pty.send(wire_frame(6, 0, 0x22)));
    const FP_Record r = next_record();
    EXPECT_EQ(r.fields, (RecordFields{6, 2, 0, 0x22}));
    EXPECT_TRUE(System_Mod::SYS_MOD_CRC_Matched(r));
    ASSERT_TRUE(pty.send(wire_frame(8, 0, 1)));
    EXPECT_EQ(next_record().fields, (RecordFields{8, 2, 0, 1}));
    EXPECT_FALSE(sys().SYS_MOD_Is_Data_Available());
}

TEST_F(SystemModTest, BytesArrivingWhileTheNewStreamSettlesStartItCleanly)
{
    // The board answers during the settle time after the open; those bytes are the new
    // stream's first, whatever the old stream left held back.
    ASSERT_TRUE(open());
    // A slip, an answer, and the start of another that the close cuts off: once the answer is
    // out, its tail is held back.
    ASSERT_TRUE(pty.send(QByteArray(1, char(0x00)) + wire_frame(28, 0, 5) + wire_frame(30, 0, 7).left(9)));
    EXPECT_EQ(next_record().fields, (RecordFields{28, 2, 0, 5}));
    ASSERT_TRUE(sys().SYS_MOD_Close());
    UART_Class::Set_Open_Settle_Time_For_Tests(std::chrono::milliseconds(300));
    std::thread board([&] {
        if (eventually([] { return UART_Class::UART_Serial_class()._get_isConnected(); }))
            pty.send(wire_frame(6, 0, 0x22));
    });
    const bool opened = open();
    board.join();
    UART_Class::Set_Open_Settle_Time_For_Tests(std::chrono::milliseconds(0));
    ASSERT_TRUE(opened);
    const FP_Record r = next_record();
    EXPECT_EQ(r.fields, (RecordFields{6, 2, 0, 0x22}));
    EXPECT_TRUE(System_Mod::SYS_MOD_CRC_Matched(r));
}

TEST_F(SystemModTest, ChunksFromBeforeACloseAreDeliveredAfterTheNextOpen)
{
    // Chunks the link queued just before a close, which the receive thread had not taken yet.
    ASSERT_TRUE(open());
    ASSERT_TRUE(sys().SYS_MOD_Close());
    for (int i = 0; i < 3; ++i)
        UART_Class::UART_Queues_class()._set_queues_data(wire_frame(30, 0, i));
    // The thread finds a chunk announced but none handed out, and ends instead of spinning.
    ASSERT_TRUE(eventually([] { return !sys().SYS_MOD_Read_Thread_Running(); }));
    EXPECT_FALSE(sys().SYS_MOD_Is_Data_Available());
    ASSERT_TRUE(open());
    EXPECT_TRUE(sys().SYS_MOD_Read_Thread_Running());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(next_record().fields, (RecordFields{30, 2, 0, i}));
}

TEST_F(SystemModTest, ALostPortWakesWhoeverWaitsForRecords)
{
    // The window's reading worker waits for records and must hear of the loss as it happens,
    // not at the end of a wait that may be long.
    ASSERT_TRUE(open());
    std::atomic<bool> woken{false};
    std::thread reader([&] {
        sys().SYS_MOD_Wait_For_Data(std::chrono::minutes(10));
        woken = true;
    });
    pty.hangUp();
    EXPECT_TRUE(eventually([&] { return woken.load(); }));
    EXPECT_TRUE(sys().SYS_MOD_Disconnected_flg());
    if (!woken)
        sys().SYS_MOD_Wake_Readers();
    reader.join();
}

TEST_F(SystemModTest, ComPortsListsArduinoBoardsFirstAndNeverTwice)
{
    std::vector<HardwarePort> platform = {
        {"/dev/ttySIM-maker", "USB VID:PID=0D28:0204 SER=1"},
        {"/dev/ttySIM-arduino", "USB VID:PID=2341:0043 SER=2"},
        {"/dev/ttySIM-other", "USB VID:PID=0403:6001"},
    };
    Serial_Class::_set_port_enumerator([&] { return platform; });
    const QStringList first = sys().SYS_MOD_COM_Ports();
    const QStringList tail = first.mid(first.indexOf("/dev/ttySIM-arduino"));
    EXPECT_EQ(tail, QStringList({"/dev/ttySIM-arduino", "/dev/ttySIM-maker"}));
    platform.clear();  // both boards unplugged
    EXPECT_EQ(sys().SYS_MOD_COM_Ports(), first);
    Serial_Class::_set_port_enumerator(nullptr);
}

TEST_F(SystemModTest, ComPortsListsLiveSimulatedBoardsAfterTheUsbOnes)
{
    std::vector<HardwarePort> platform = {{"/dev/ttySIM-arduino2", "USB VID:PID=2341:0043 SER=3"}};
    Serial_Class::_set_port_enumerator([&] { return platform; });
    const QStringList usb = sys().SYS_MOD_COM_Ports();
    ASSERT_TRUE(usb.contains("/dev/ttySIM-arduino2"));
    {
        // This process plays a simulated board that announced the test's terminal.
        SimPortAnnouncement announcement;
        std::string problem;
        ASSERT_TRUE(announcement.announce(pty.slavePath().toStdString(), problem)) << problem;
        EXPECT_EQ(sys().SYS_MOD_COM_Ports(), usb + QStringList{pty.slavePath()});
    }
    platform.clear();
    EXPECT_EQ(sys().SYS_MOD_COM_Ports(), usb) << "the simulated board is gone, the USB board stays listed";
    Serial_Class::_set_port_enumerator(nullptr);
}

TEST_F(SystemModTest, ReceivePathSurvivesRandomBytesAndKeepsUntouchedFrames)
{
    // Drives the receive thread's chunk handling directly: a long random stream with frames
    // between garbage runs. Garbage never crashes it, and every frame after a garbage run is found.
    std::mt19937 rng(20261216);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> run(0, 40);
    QByteArray stream;
    std::vector<int> planted;
    qsizetype header_bytes_in_frames = 0;
    for (int i = 0; i < 300; ++i) {
        const int garbage = run(rng);
        for (int g = 0; g < garbage; ++g) {
            const int b = byte(rng);
            stream.append(char(b == 0xAF ? 0x00 : b));  // no accidental headers
        }
        const QByteArray frame = wire_frame(60, 0, i % 64);
        header_bytes_in_frames += frame.count(char(0xAF));
        stream += frame;
        planted.push_back(i % 64);
    }
    ASSERT_EQ(stream.count(char(0xAF)), header_bytes_in_frames) << "garbage must not hold a header byte";
    stream += QByteArray(10, 0);
    close_and_drain();
    std::vector<int> found;
    for (qsizetype at = 0; at + 10 <= stream.size(); at += 10) {
        sys().SYS_MOD_Handle_Chunk(UART_Chunk(stream.mid(at, 10), at == 0));
        while (sys().SYS_MOD_Is_Data_Available()) {
            const RecordResult r = sys().SYS_MOD_Data_Read();
            const FP_Record& rec = std::get<FP_Record>(r);
            if (System_Mod::SYS_MOD_CRC_Matched(rec) && rec.fields[0] == 60)
                found.push_back(rec.fields[3]);
        }
    }
    EXPECT_EQ(found, planted);
}

TEST_F(SystemModTest, DiscardDropsEverythingReceivedBeforeIt)
{
    ASSERT_TRUE(open());
    // Two answers nobody asked for, and the start of a third.
    const QByteArray partial = wire_frame(6, 0, 0x44).left(3);
    ASSERT_TRUE(pty.send(wire_frame(6, 0, 0x42) + wire_frame(6, 0, 0x43) + partial));
    ASSERT_TRUE(eventually([] { return System_Mod::SYS_MOD_Queues()._get_queues_size() == 2; }));
    const DiscardedInput dropped = sys().SYS_MOD_Discard_Input();
    ASSERT_EQ(dropped.records.size(), 2u);
    EXPECT_EQ(dropped.records[0].fields, (RecordFields{6, 2, 0, 0x42}));
    EXPECT_EQ(dropped.records[1].fields, (RecordFields{6, 2, 0, 0x43}));
    EXPECT_EQ(dropped.bytes, partial);
    EXPECT_FALSE(sys().SYS_MOD_Is_Data_Available());
    // What arrives next is a stream of its own: the three bytes before it complete nothing.
    ASSERT_TRUE(pty.send(wire_frame(6, 0, 0x22)));
    EXPECT_EQ(next_record().fields, (RecordFields{6, 2, 0, 0x22}));
}

TEST_F(SystemModTest, APieceCutBeforeADiscardIsDroppedWhenItIsHandledAfterIt)
{
    ASSERT_TRUE(open());
    sys().SYS_MOD_Discard_Input();
    const DiscardedInput second = sys().SYS_MOD_Discard_Input();
    EXPECT_TRUE(second.records.empty() && second.bytes.isEmpty());
    // The receive thread took this piece before the last discard and handles it only now.
    sys().SYS_MOD_Handle_Chunk(UART_Chunk(wire_frame(6, 0, 0x42), false, 0));
    EXPECT_FALSE(sys().SYS_MOD_Is_Data_Available());
    ASSERT_TRUE(pty.send(wire_frame(6, 0, 0x22)));
    EXPECT_EQ(next_record().fields, (RecordFields{6, 2, 0, 0x22}));
}

TEST_F(SystemModTest, AFailedOpenSaysWhy)
{
    sys().SYS_MOD_Settings({QStringLiteral("/dev/flz7xx-no-such-port"), "115200"});
    EXPECT_FALSE(sys().SYS_MOD_Open());
    const std::optional<PortOpenError> why = sys().SYS_MOD_Last_Open_Error();
    ASSERT_TRUE(why);
    EXPECT_EQ(why->cause, PortOpenCause::NoSuchDevice);
    EXPECT_EQ(describePortOpenError(*why).left(45), QLatin1String("cannot open port /dev/flz7xx-no-such-port: no"));
    sys().SYS_MOD_Settings({pty.slavePath(), "115200"});
    ASSERT_TRUE(open());
    EXPECT_FALSE(sys().SYS_MOD_Last_Open_Error());
}

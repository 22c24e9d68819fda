// The board protocol against the simulated board, through a real pseudo-terminal.
#include "SimProcess.h"
#include "SystemTestBase.h"

#include <QDir>
#include <QFile>

#include <signal.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace std::chrono_literals;

namespace {

class SystemE2E : public SystemTestBase {
protected:
    void TearDown() override { close_and_drain(); }

    // Starts a simulated board with `args` and connects to it as the window does.
    std::unique_ptr<SimProcess> connect(const QStringList& args)
    {
        auto sim = std::make_unique<SimProcess>(args);
        EXPECT_TRUE(sim->started());
        sys().SYS_MOD_Settings({sim->port(), "115200"});
        EXPECT_TRUE(open());
        return sim;
    }
};

}  // namespace

TEST_F(SystemE2E, DeviceIdIsAnsweredPerChip)
{
    const std::pair<const char*, int> chips[] = {{"710", 0x22}, {"715", 0x21}, {"720", 0x18}};
    for (const auto& [chip, id] : chips) {
        SCOPED_TRACE(chip);
        auto sim = connect({"--chip", chip});
        ASSERT_TRUE(sys().SYS_MOD_Register(5, 2, 1, 0));
        const FP_Record r = next_record();
        EXPECT_EQ(r.fields, (RecordFields{6, 2, 0, id}));
        EXPECT_TRUE(System_Mod::SYS_MOD_CRC_Matched(r));
        sys().SYS_MOD_Close();
        ASSERT_TRUE(sim->waitForLogLines(2));
        EXPECT_EQ(sim->logLines().at(0), "RX AF FF 05 02 01 00 FF AF 82 00");
    }
}

TEST_F(SystemE2E, WrittenRegisterReadsBack)
{
    auto sim = connect({"--chip", "710"});
    ASSERT_TRUE(sys().SYS_MOD_Register(21, 2, 2, 0xC7));  // FLZ710 CURSET
    EXPECT_EQ(next_record().fields.at(0), 22);
    ASSERT_TRUE(sys().SYS_MOD_Register(21, 2, 1, 0));
    EXPECT_EQ(next_record().fields, (RecordFields{22, 2, 0, 0xC7}));
}

TEST_F(SystemE2E, TenRecordsWaitAndTheEleventhIsDropped)
{
    auto sim = connect({"--chip", "715"});
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(sys().SYS_MOD_Register(5, 2, 1, 0));
    ASSERT_TRUE(sys().SYS_MOD_Toggle_LED("Green", true));  // its answer is the eleventh record
    ASSERT_TRUE(eventually([] { return sys().SYS_MOD_Parse_Data().at(0) == 2; }));
    EXPECT_EQ(System_Mod::SYS_MOD_Queues()._get_queues_size(), 10);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(next_record().fields, (RecordFields{6, 2, 0, 0x21}));
    EXPECT_FALSE(sys().SYS_MOD_Is_Data_Available());
}

TEST_F(SystemE2E, AfterASlipEveryAnswerArrivesBeforeTheNextRequest)
{
    // Four reads of different FLZ710 registers, each sent only once the answer before it is in
    // hand (or, for the answer that lost a byte, given up on): nothing may wait for the next
    // request's bytes.
    struct Case {
        const char* option;
        bool second_answer_arrives;
    };
    for (const Case& c : {Case{"--stray-byte-after", true}, Case{"--drop-byte-after", false}}) {
        SCOPED_TRACE(c.option);
        auto sim = connect({"--chip", "710", c.option, "1"});
        ASSERT_TRUE(sys().SYS_MOD_Register(5, 2, 1, 0));
        EXPECT_EQ(next_record().fields, (RecordFields{6, 2, 0, 0x22}));
        ASSERT_TRUE(sys().SYS_MOD_Register(19, 2, 1, 0));  // answered after the slip
        if (c.second_answer_arrives) {
            EXPECT_EQ(next_record().fields, (RecordFields{20, 2, 0, 0x0F}));
        }
        ASSERT_TRUE(sys().SYS_MOD_Register(21, 2, 1, 0));
        FP_Record r = next_record();
        EXPECT_EQ(r.fields, (RecordFields{22, 2, 0, 0x73}));
        EXPECT_TRUE(System_Mod::SYS_MOD_CRC_Matched(r));
        ASSERT_TRUE(sys().SYS_MOD_Register(23, 2, 1, 0));
        r = next_record();
        EXPECT_EQ(r.fields, (RecordFields{24, 2, 0, 0xA4}));
        EXPECT_TRUE(System_Mod::SYS_MOD_CRC_Matched(r));
        EXPECT_FALSE(sys().SYS_MOD_Is_Data_Available());
        close_and_drain();
    }
}

TEST_F(SystemE2E, ACorruptedAnswerFailsItsCrcCheck)
{
    auto sim = connect({"--chip", "715", "--bad-crc-every", "2"});
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(sys().SYS_MOD_Register(11, 2, 1, 0));  // CURSET read, answered with 12
    std::vector<bool> matched;
    while (matched.size() < 4) {
        const FP_Record r = next_record();
        ASSERT_FALSE(r.fields.empty());
        if (r.fields.at(0) == 12)
            matched.push_back(System_Mod::SYS_MOD_CRC_Matched(r));
    }
    EXPECT_EQ(matched, (std::vector<bool>{true, false, true, false}));
}

TEST_F(SystemE2E, UnpluggedBoardSetsTheDisconnectedFlag)
{
    auto sim = connect({"--chip", "710", "--unplug-after", "0.3"});
    EXPECT_FALSE(sys().SYS_MOD_Disconnected_flg());
    ASSERT_TRUE(eventually([] { return sys().SYS_MOD_Disconnected_flg(); }));
    EXPECT_FALSE(sys().SYS_MOD_Register(5, 2, 1, 0)) << "the link closed the port";
    EXPECT_FALSE(sys().SYS_MOD_Close());
}

namespace {
const QString USB_BOARD = QStringLiteral("/dev/ttyE2E-arduino");
}  // namespace

class SimulatedBoardDiscovery : public SystemE2E {
protected:
    // The ports listed from the USB board on: the simulated boards alive now follow it.
    static QStringList listed_from_usb_board()
    {
        const QStringList ports = sys().SYS_MOD_COM_Ports();
        return ports.mid(ports.indexOf(USB_BOARD));
    }

    void SetUp() override
    {
        Serial_Class::_set_port_enumerator(
            [] { return std::vector<HardwarePort>{{USB_BOARD, QStringLiteral("USB VID:PID=2341:0043 SER=9")}}; });
    }
    void TearDown() override
    {
        Serial_Class::_set_port_enumerator(nullptr);
        SystemE2E::TearDown();
    }
};

TEST_F(SimulatedBoardDiscovery, RunningSimulatorsFollowTheUsbBoardsAndConnectFromTheList)
{
    SimProcess first({"--chip", "710"});
    SimProcess second({"--chip", "720"});
    ASSERT_TRUE(first.started() && second.started());
    const QStringList listed = listed_from_usb_board();
    EXPECT_EQ(listed, (QStringList{USB_BOARD, first.port(), second.port()}));

    // Connect, then Confirm with the port picked from the list: nothing typed.
    ASSERT_EQ(listed.size(), 3);
    sys().SYS_MOD_Settings({listed.at(2), "115200"});
    ASSERT_TRUE(open());
    ASSERT_TRUE(sys().SYS_MOD_Register(5, 2, 1, 0));
    EXPECT_EQ(next_record().fields, (RecordFields{6, 2, 0, 0x18}));
    close_and_drain();

    second.stop();
    EXPECT_EQ(listed_from_usb_board(), (QStringList{USB_BOARD, first.port()}));
    first.stop();
    EXPECT_EQ(listed_from_usb_board(), QStringList{USB_BOARD});
}

TEST_F(SimulatedBoardDiscovery, OnlyLiveAnnouncingSimulatorsAreListed)
{
    // One that dies without a word leaves its entry behind; nobody trusts it, and the next
    // simulator clears it away.
    SimProcess crashed;
    ASSERT_TRUE(crashed.started());
    const QString entry = QDir(qEnvironmentVariable("XDG_RUNTIME_DIR"))
                              .filePath(QStringLiteral("flz7xx-sim/%1.port").arg(crashed.process().processId()));
    ASSERT_TRUE(QFile::exists(entry));
    ASSERT_EQ(::kill(static_cast<pid_t>(crashed.process().processId()), SIGKILL), 0);
    ASSERT_TRUE(crashed.process().waitForFinished(20000));
    EXPECT_EQ(listed_from_usb_board(), QStringList{USB_BOARD});
    EXPECT_TRUE(QFile::exists(entry));

    SimProcess next;
    ASSERT_TRUE(next.started());
    EXPECT_FALSE(QFile::exists(entry));
    EXPECT_EQ(listed_from_usb_board(), (QStringList{USB_BOARD, next.port()}));

    // A private board is never listed; an unplugged one leaves the list as it hangs up.
    SimProcess hidden({"--no-announce"});
    SimProcess unplugged({"--unplug-after", "0.5"});
    ASSERT_TRUE(hidden.started() && unplugged.started());
    EXPECT_EQ(listed_from_usb_board(), (QStringList{USB_BOARD, next.port(), unplugged.port()}));
    ASSERT_TRUE(unplugged.process().waitForFinished(20000));
    EXPECT_EQ(listed_from_usb_board(), (QStringList{USB_BOARD, next.port()}));
}

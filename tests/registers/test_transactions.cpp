// Register loads, reads, control lines and PWM: the frame on the wire, the DEBUG line before it
// and the status text after it.

#include "RegisterTestSupport.h"

#include <array>

#include <functional>
#include <stdexcept>

namespace {
using R = RegisterClass;

// One load method and what calling it from the default state must produce: the command and byte of
// its write frame, its single DEBUG line, the status for a write that went out and for one that
// did not, and the member that holds the packed byte afterwards. initial is that member before any
// load: 0 for the FLZ715 and FLZ710 registers, and equal to the packed byte for each FLZ720
// register and for the three command loads.
struct LoadCase {
    const char* name;
    void (R::*op)();
    int command;
    int byte;              // packed from the defaults
    const char* log;       // the whole DEBUG line
    const char* success;
    const char* failure;
    int R::*reg;           // where the packed byte is kept
    int initial;           // the member before the first load
};

// Both LoadOnWire and LoadWithPortClosed use these rows, so each row is checked for both outcomes.
// Each byte is what its load packs from the RegisterClass defaults, so changing a default field
// value changes the byte here and in the log. In the log the byte appears as lowercase hex without
// leading zeros, so 0x0F logs as 0xf and 0x08 as 0x8. Log texts are compared in full, with their
// prefix and separator.
const LoadCase LOADS[] = {
    {"FLZ715_VRTIM", &R::load_FLZ715_VRTIM, 9, 0x0F, "Loading VREF and Timer Register: 0xf", "VRTIM Updated",
     "Loading VRTIM failed..", &R::VRTIM, 0},
    {"FLZ715_CURSET", &R::load_FLZ715_CURSET, 11, 0x61, "Loading Current Set Register: 0x61", "CURSET Updated",
     "Loading CURSET failed..", &R::CURSET, 0},
    {"FLZ715_OUTMOD", &R::load_FLZ715_OUTMOD, 13, 0xB4, "Loading Output Mode Register: 0xb4", "OUTMOD Updated",
     "Loading OUTMOD failed..", &R::OUTMOD, 0},
    {"FLZ715_FLT_INF", &R::load_FLZ715_FLT_INF, 15, 0x08, "Loading Fault Information Register: 0x8",
     "FLT_INF Updated", "Loading FLT_INF failed..", &R::FLT_INF, 0},
    {"FLZ715_INCON", &R::load_FLZ715_INCON, 17, 0x06, "Loading Input Control Register: 0x6", "INCON Updated",
     "Loading INCON failed..", &R::INCON, 0},

    {"FLZ710_VRTIM", &R::load_FLZ710_VRTIM, 19, 0x0F, "Loading VREF and Timer Register: 0xf", "VRTIM Updated",
     "Loading VRTIM failed..", &R::FLZ710_VRTIM, 0},
    {"FLZ710_CURSET", &R::load_FLZ710_CURSET, 21, 0x73, "Current Set Register: 0x73", "CURSET Updated",
     "Loading CURSET failed..", &R::FLZ710_CURSET, 0},
    {"FLZ710_OUTMOD", &R::load_FLZ710_OUTMOD, 23, 0xA4, "Output Mode Register: 0xa4", "OUTMOD Updated",
     "Loading OUTMOD failed..", &R::FLZ710_OUTMOD, 0},
    {"FLZ710_INCON", &R::load_FLZ710_INCON, 27, 0x66, "Input Control Register: 0x66", "INCON Updated",
     "Loading INCON failed..", &R::FLZ710_INCON, 0},
    {"FLZ710_AD_MOD", &R::load_FLZ710_AD_MOD, 29, 0x24, "Additional Mode Register, AD_MOD: 0x24", "AD_MOD Updated",
     "Loading AD_MOD failed..", &R::FLZ710_AD_MOD, 0},
    {"FLZ710_AD_ADC", &R::load_FLZ710_AD_ADC, 31, 0x00, "Additional Mode Register, ADC: 0x0", "AD_ADC Updated",
     "Loading AD_ADC failed..", &R::FLZ710_AD_ADC, 0},
    {"FLZ710_LOBAT_EN", &R::load_FLZ710_LOBAT_EN, 33, 0xD0, "Battery Low Mode Register: 0xd0", "LOBAT_EN Updated",
     "Loading LOBAT_EN failed..", &R::FLZ710_LOBAT_EN, 0},

    {"FLZ720_OUTMOD", &R::load_FLZ720_OUTMOD, 35, 0xB8, "Output Mode Register: 0xb8", "OUTMOD Updated",
     "Loading OUTMOD failed..", &R::FLZ720_OUTMOD, 0xB8},
    {"FLZ720_GPTIM", &R::load_FLZ720_GPTIM, 37, 0x4F, "GPIO and Timer Register: 0x4f", "GPTIM Updated",
     "Loading GPTIM failed..", &R::FLZ720_GPTIM, 0x4F},
    {"FLZ720_AD_MOD", &R::load_FLZ720_AD_MOD, 39, 0x88, "Additional Features Register: 0x88", "AD_MOD Updated",
     "Loading AD_MOD failed..", &R::FLZ720_AD_MOD, 0x88},
    {"FLZ720_LOBAT_EN", &R::load_FLZ720_LOBAT_EN, 41, 0x18, "Low Battery Mode Enable Register: 0x18",
     "LOBAT_EN Updated", "Loading LOBAT_EN failed..", &R::FLZ720_LOBAT_EN, 0x18},
    {"FLZ720_LOBAT_CUR", &R::load_FLZ720_LOBAT_CUR, 43, 0x28, "Low Battery Mode Current Register: 0x28",
     "LOBAT_CUR Updated", "Loading LOBAT_CUR failed..", &R::FLZ720_LOBAT_CUR, 0x28},
    {"FLZ720_LED1_FL", &R::load_FLZ720_LED1_FL, 45, 0x28, "LED1 Flash Current Register: 0x28", "LED1_FL Updated",
     "Loading LED1_FL failed..", &R::FLZ720_LED1_FL, 0x28},
    {"FLZ720_LED1_TX", &R::load_FLZ720_LED1_TX, 47, 0x14, "LED1 TxMASK Current Register: 0x14", "LED1_TX Updated",
     "Loading LED1_TX failed..", &R::FLZ720_LED1_TX, 0x14},
    {"FLZ720_LED1_TA", &R::load_FLZ720_LED1_TA, 49, 0x04, "LED1 Torch/Assist Current Register: 0x4",
     "LED1_TA Updated", "Loading LED1_TA failed..", &R::FLZ720_LED1_TA, 0x04},
    {"FLZ720_LED2_FL", &R::load_FLZ720_LED2_FL, 51, 0x28, "LED2 Flash Current Register: 0x28", "LED2_FL Updated",
     "Loading LED2_FL failed..", &R::FLZ720_LED2_FL, 0x28},
    {"FLZ720_LED2_TX", &R::load_FLZ720_LED2_TX, 53, 0x14, "LED2 TxMASK Current Register: 0x14", "LED2_TX Updated",
     "Loading LED2_TX failed..", &R::FLZ720_LED2_TX, 0x14},
    {"FLZ720_LED2_TA", &R::load_FLZ720_LED2_TA, 55, 0x04, "LED2 Torch/Assist Current Register: 0x4",
     "LED2_TA Updated", "Loading LED2_TA failed..", &R::FLZ720_LED2_TA, 0x04},
    {"FLZ720_FLT_INF", &R::load_FLZ720_FLT_INF, 57, 0x00, "Fault Information Register: 0x0", "FLT_INF Updated",
     "Loading FLT_INF failed..", &R::FLZ720_FLT_INF, 0},
    {"FLZ720_LED_EN", &R::load_FLZ720_LED_EN, 63, 0x00, "LED Enable Mode Register0x0", "LED_EN Updated",
     "Loading LED_EN failed..", &R::FLZ720_LED_EN, 0},

    // Torch under 90 (named TXMASK), TxMask under 86 (TXMASK2).
    {"TORCH", &R::load_CMD_TORCH, 90, 2, "Loading TORCH: 0x2", "TORCH Updated", "Loading TORCH failed..", &R::TORCH, 2},
    {"STROBE", &R::load_CMD_STROBE, 88, 2, "Loading STROBE: 0x2", "STROBE Updated", "Loading STROBE failed..",
     &R::STROBE, 2},
    {"TXMASK", &R::load_CMD_TXMASK, 86, 2, "Loading TXMASK: 0x2", "TXMASK Updated", "Loading TXMASK failed..",
     &R::TXMASK, 2},
};

// One read method, with the command its request carries, its DEBUG line, and the status for a sent
// request and for a refused one. No byte is given, since every read request carries DONTCARE in
// that place.
struct ReadCase {
    const char* name;
    void (R::*op)();
    int command;
    const char* log;
    const char* success;
    const char* failure;
};

// Where a register also appears in LOADS, its read uses the same command number as its load (VRTIM
// 9, CURSET 11, FLZ710 AD_ADC 31, FLZ720 FLT_INF 57). A read and a write of one register therefore
// differ in the frame only by READ against WRITE and by the last byte.
const ReadCase READS[] = {
    {"DEVID", &R::read_DEVID, 5, "Getting DEVID...", "DEVID is Read", "Reading Register DEVID failed.."},
    {"VRTIM", &R::read_VRTIM, 9, "Reading VRTIM", "VRTIM is Read", "Reading Register VRTIM failed.."},
    {"CURSET", &R::read_CURSET, 11, "Reading CURSET", "CURSET is Read", "Reading Register CURSET failed.."},
    {"OUTMOD", &R::read_OUTMOD, 13, "Reading OUTMOD", "OUTMOD is Read", "Reading Register OUTMOD failed.."},
    {"FLT_INF", &R::read_FLT_INF, 15, "Reading Fault Information Register", "FLT_INF is Read",
     "Reading Register FLT_INF failed.."},
    {"INCON", &R::read_INCON, 17, "Reading INCON", "INCON is Read", "Reading Register INCON failed.."},
    {"FLZ710_FLT_INF", &R::read_FLZ710_FLT_INF, 25, "Reading Fault Information Register", "FLT_INF is Read",
     "Reading Register FLT_INF failed.."},
    {"FLZ710_AD_ADC", &R::read_FLZ710_AD_ADC, 31, "Reading Additional Mode Register, ADC", "0x08 is Read",
     "Reading Register 0x08 failed.."},
    {"FLZ710_LOBAT_EN", &R::read_FLZ710_LOBAT_EN, 33, "Reading Battery Low Mode Register", "0x09 is Read",
     "Reading Register 0x09 failed.."},
    {"FLZ720_FLT_INF", &R::read_FLZ720_FLT_INF, 57, "Reading Fault Information Register", "FLT_INF is Read",
     "Reading Register FLT_INF failed.."},
    {"FLZ720_LED1_RBCK", &R::read_FLZ720_LED1_RBCK, 59, "Reading LED1 Flash Current Fault Readback Register",
     "LED1_RBCK is Read", "Reading Register LED1_RBCK failed.."},
    {"FLZ720_LED2_RBCK", &R::read_FLZ720_LED2_RBCK, 61, "Reading LED2 Flash Current Fault Readback Register",
     "LED2_RBCK is Read", "Reading Register LED2_RBCK failed.."},
    // Asks for LOBAT_CUR (43), not LOBAT_EN (41).
    {"FLZ720_LOBAT_EN", &R::read_FLZ720_LOBAT_EN, 43, "Reading Battery Low Mode Register",
     "Low Battery Mode Current Register is Read", "Reading Low Battery Mode Current Register failed.."},
};

// Cases print as their names in test listings.
void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

// Supplies each instantiated test's suffix from the case's name, so a run lists names such as
// AllChips/LoadOnWire.DefaultsReachTheBoardAsOneWrite/FLZ715_VRTIM. googletest requires these
// names to be unique within an instantiation and to contain only letters, digits and underscores,
// so a new row needs a fresh name of that form.
template <typename Case>
std::string case_name(const ::testing::TestParamInfo<Case>& info)
{
    return info.param.name;
}

// Each table runs under two fixtures. Under RegisterWireTest, next_frame yields the frames that
// were sent. Under RegisterTest, the tests below expect every send to fail, giving the failure
// status and a registerWritten that reports the write was not sent.
class LoadOnWire : public RegisterWireTest, public ::testing::WithParamInterface<LoadCase> {};
class LoadWithPortClosed : public RegisterTest, public ::testing::WithParamInterface<LoadCase> {};
class ReadOnWire : public RegisterWireTest, public ::testing::WithParamInterface<ReadCase> {};
class ReadWithPortClosed : public RegisterTest, public ::testing::WithParamInterface<ReadCase> {};

}  // namespace

TEST_P(LoadOnWire, DefaultsReachTheBoardAsOneWrite)
{
    const LoadCase& c = GetParam();
    // This is checked first so the test also shows the state the load starts from. A default
    // changed elsewhere fails here, before any frame is looked at.
    EXPECT_EQ(reg.*c.reg, c.initial);
    (reg.*c.op)();
    // One call puts exactly one write frame on the wire, built by frame_hex from the row's
    // command, WRITE and the packed byte.
    EXPECT_EQ(next_frame(), frame_hex(c.command, RegisterClass::WRITE, c.byte));
    // Both lists are matched whole, so an extra log line or status from the load fails the test.
    EXPECT_EQ(rec.logs, std::vector<std::string>{std::string("DEBUG|") + c.log});
    EXPECT_EQ(rec.statuses, std::vector<std::string>{c.success});
    // After the load, the register member holds the byte that was sent. For rows whose initial is
    // 0, this is the change the load makes to the model.
    EXPECT_EQ(reg.*c.reg, c.byte);
}
INSTANTIATE_TEST_SUITE_P(AllChips, LoadOnWire, ::testing::ValuesIn(LOADS), case_name<LoadCase>);

TEST_P(LoadWithPortClosed, ReportsFailureAndKeepsThePackedByte)
{
    const LoadCase& c = GetParam();
    (reg.*c.op)();
    // The DEBUG line is logged before the send is attempted, so it appears unchanged on failure
    // too.
    EXPECT_EQ(rec.logs, std::vector<std::string>{std::string("DEBUG|") + c.log});
    EXPECT_EQ(rec.statuses, std::vector<std::string>{c.failure});
    // Even though the write fails, the member holds the freshly packed byte, not the value it had
    // before the call.
    EXPECT_EQ(reg.*c.reg, c.byte);
}
INSTANTIATE_TEST_SUITE_P(AllChips, LoadWithPortClosed, ::testing::ValuesIn(LOADS), case_name<LoadCase>);

// Whoever follows the writes (a timeline, a register page) hears each one after its send, with
// whether it went out.
TEST_P(LoadOnWire, TellsWhatItWroteOnceSent)
{
    const LoadCase& c = GetParam();
    // Each registerWritten emission is kept as command, value, and the sent flag as 0 or 1, so the
    // whole list of emissions compares in one EXPECT_EQ.
    std::vector<std::array<int, 3>> told;
    QObject::connect(&reg, &RegisterClass::registerWritten,
                     [&](int command, int value, bool sent) { told.push_back({command, value, sent ? 1 : 0}); });
    (reg.*c.op)();
    // Each load emits exactly once, with the same command and byte as its frame and with sent set.
    EXPECT_EQ(told, (std::vector<std::array<int, 3>>{{c.command, c.byte, 1}}));
}

// With the port closed the signal still fires once, with sent false, so a follower also sees
// writes that did not go out.
TEST_P(LoadWithPortClosed, TellsAWriteThatDidNotGoOut)
{
    const LoadCase& c = GetParam();
    std::vector<std::array<int, 3>> told;
    QObject::connect(&reg, &RegisterClass::registerWritten,
                     [&](int command, int value, bool sent) { told.push_back({command, value, sent ? 1 : 0}); });
    (reg.*c.op)();
    EXPECT_EQ(told, (std::vector<std::array<int, 3>>{{c.command, c.byte, 0}}));
}

TEST_P(ReadOnWire, AReadIsNoWrite)
{
    const ReadCase& c = GetParam();
    int told = 0;
    // Counts emissions of any kind; a read must produce none.
    QObject::connect(&reg, &RegisterClass::registerWritten, [&](int, int, bool) { ++told; });
    (reg.*c.op)();
    EXPECT_EQ(told, 0);
    // Takes the read's request frame off the wire. Its content is checked in SendsReadRequest.
    next_frame();
}

TEST_P(ReadOnWire, SendsReadRequest)
{
    const ReadCase& c = GetParam();
    (reg.*c.op)();
    // A read request carries the READ direction, and DONTCARE where a write carries its byte.
    EXPECT_EQ(next_frame(), frame_hex(c.command, RegisterClass::READ, RegisterClass::DONTCARE));
    EXPECT_EQ(rec.logs, std::vector<std::string>{std::string("DEBUG|") + c.log});
    EXPECT_EQ(rec.statuses, std::vector<std::string>{c.success});
}
INSTANTIATE_TEST_SUITE_P(AllChips, ReadOnWire, ::testing::ValuesIn(READS), case_name<ReadCase>);

TEST_P(ReadWithPortClosed, ReportsFailure)
{
    const ReadCase& c = GetParam();
    (reg.*c.op)();
    EXPECT_EQ(rec.logs, std::vector<std::string>{std::string("DEBUG|") + c.log});
    // A refused read logs the same DEBUG line, and only the failure status follows.
    EXPECT_EQ(rec.statuses, std::vector<std::string>{c.failure});
}
INSTANTIATE_TEST_SUITE_P(AllChips, ReadWithPortClosed, ::testing::ValuesIn(READS), case_name<ReadCase>);

TEST_F(RegisterWireTest, DeviceIdReadIsTheDocumentedFrame)
{
    reg.read_DEVID();
    // The frame is spelled out byte by byte instead of built with frame_hex, so this check catches
    // a change that alters frame_hex and the sender alike.
    EXPECT_EQ(next_frame(), "af ff 05 02 01 00 ff af 82 00");
}

namespace {
// A change made to the model before a load, with the command, byte and DEBUG line that load must
// then produce.
struct ChangeCase {
    const char* name;
    std::function<void(RegisterClass&)> change;
    void (R::*op)();
    int command;
    int byte;
    const char* log;
};

// Each byte is the default byte from LOADS with the change packed in. FLZ715 OUTMOD 0xB4 with MOD
// 3 becomes 0xB7, so MOD sits in the low two bits. Setting the OUTMOD member itself to 0xFF, or
// FLT_INF to 0, does not alter what is sent, since the load repacks the byte from the fields.
// FLZ720 OUTMOD 0xB8 with LED_MOD 6 becomes 0xBE.
const ChangeCase CHANGES[] = {
    {"FLZ715_OutputModeFlash", [](R& r) { r.OUTMOD_MOD = 3; }, &R::load_FLZ715_OUTMOD, 13, 0xB7,
     "Loading Output Mode Register: 0xb7"},
    {"FLZ715_StaleByteIsReplaced", [](R& r) { r.OUTMOD = 0xFF; }, &R::load_FLZ715_OUTMOD, 13, 0xB4,
     "Loading Output Mode Register: 0xb4"},
    {"FLZ715_FaultLoadIgnoresStoredByte", [](R& r) { r.FLT_INF = 0; }, &R::load_FLZ715_FLT_INF, 15, 0x08,
     "Loading Fault Information Register: 0x8"},
    {"FLZ715_WideFieldSpillsUnmasked", [](R& r) { r.VRTIM_TMR = 16; }, &R::load_FLZ715_VRTIM, 9, 0x10,
     "Loading VREF and Timer Register: 0x10"},
    {"FLZ710_CurrentsAtTheTop",
     [](R& r) {
         // I_FL sits three bits up and I_TOR takes the low three bits. 24 << 3 is 0xC0, and adding
         // 7 gives 0xC7. The default 0x73 unpacks the same way, to I_FL 14 and I_TOR 3.
         r.FLZ710_CURSET_I_FL = 24;
         r.FLZ710_CURSET_I_TOR = 7;
     },
     &R::load_FLZ710_CURSET, 21, 0xC7, "Current Set Register: 0xc7"},
    {"FLZ710_LowBatteryCurrentFromDecodedAnswer",
     [](R& r) {
         // This field is set before the answer is decoded, so the case shows that
         // UpdateRegisterTable replaces it. The record is given to the model as its response, and
         // the load then sends the record's byte 0x2A, not a byte packed with 15.
         r.FLZ710_LOBAT_EN_I_VB_LO = 15;
         r.set_Response_Byte(record_with_crc({34, 2, 0, 0x2A}));
         r.UpdateRegisterTable();
     },
     &R::load_FLZ710_LOBAT_EN, 33, 0x2A, "Battery Low Mode Register: 0x2a"},
    {"FLZ720_OutputModeTorch", [](R& r) { r.FLZ720_OUTMOD_LED_MOD = 6; }, &R::load_FLZ720_OUTMOD, 35, 0xBE,
     "Output Mode Register: 0xbe"},
    {"FLZ720_InputCurrentLimitOn", [](R& r) { r.FLZ720_AD_MOD_IL_DC_EN = 1; }, &R::load_FLZ720_AD_MOD, 39, 0x89,
     "Additional Features Register: 0x89"},
    {"FLZ720_BothLedsOn",
     [](R& r) {
         // From a default of 0, LED1_EN and LED2_EN fill the two lowest bits, giving 0x03.
         r.FLZ720_LED_EN_LED1_EN = 1;
         r.FLZ720_LED_EN_LED2_EN = 1;
     },
     &R::load_FLZ720_LED_EN, 63, 0x03, "LED Enable Mode Register0x3"},
    {"FLZ720_FaultBitsPacked",
     [](R& r) {
         // From a default of 0, the two flags land in the top and bottom bits, giving 0x81.
         r.FLZ720_FLT_INF_FL_OVP = 1;
         r.FLZ720_FLT_INF_FL_IDC = 1;
     },
     &R::load_FLZ720_FLT_INF, 57, 0x81, "Fault Information Register: 0x81"},
    {"TorchOn", [](R& r) { r.TORCH = 1; }, &R::load_CMD_TORCH, 90, 1, "Loading TORCH: 0x1"},
};

void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.name; }

class ChangedFieldOnWire : public RegisterWireTest, public ::testing::WithParamInterface<ChangeCase> {};
}  // namespace

TEST_P(ChangedFieldOnWire, SendsTheRepackedByte)
{
    const ChangeCase& c = GetParam();
    // The change runs on the fixture's model before the load, and it may itself log or decode an
    // answer.
    c.change(reg);
    // Drops whatever the change recorded, so only the load's own DEBUG line is compared.
    rec.clear();
    (reg.*c.op)();
    EXPECT_EQ(next_frame(), frame_hex(c.command, RegisterClass::WRITE, c.byte));
    EXPECT_EQ(rec.logs, std::vector<std::string>{std::string("DEBUG|") + c.log});
}
INSTANTIATE_TEST_SUITE_P(PerChip, ChangedFieldOnWire, ::testing::ValuesIn(CHANGES), case_name<ChangeCase>);

TEST_F(RegisterWireTest, RepeatedLoadIsSentAgain)
{
    reg.load_FLZ715_OUTMOD();
    // A second identical load is not skipped and both frames are sent, unlike the PWM enable,
    // which is held back while pwm_flag is set.
    reg.load_FLZ715_OUTMOD();
    EXPECT_EQ(next_frame(), frame_hex(13, 2, 0xB4));
    EXPECT_EQ(next_frame(), frame_hex(13, 2, 0xB4));
}

TEST_F(RegisterWireTest, ByteOutOfRangeRaisesWithLockReleasedAndSendsNothing)
{
    reg.FLZ710_CURSET_I_FL = 40;  // 40 << 3 does not fit a byte
    // The packed value overflows a byte, and the load raises std::out_of_range instead of sending
    // anything.
    EXPECT_THROW(reg.load_FLZ710_CURSET(), std::out_of_range);
    // The static lock must be free again after the exception; a lock still held would make
    // try_lock fail here.
    ASSERT_TRUE(RegisterClass::lock.try_lock());
    // Releases the lock taken by the check, so the following load can take it.
    RegisterClass::lock.unlock();
    // A load that throws reports no status, neither the success text nor the failure text.
    EXPECT_TRUE(rec.statuses.empty());

    // The next frame on the wire is the one sent after the failure.
    reg.load_FLZ710_OUTMOD();
    // The first frame read back is OUTMOD's, so the CURSET load put nothing on the wire before it
    // threw.
    EXPECT_EQ(next_frame(), frame_hex(23, 2, 0xA4));
    EXPECT_EQ(rec.statuses, std::vector<std::string>{"OUTMOD Updated"});
}

TEST_F(RegisterWireTest, PwmEnableGoesOutOnceUntilDisabled)
{
    reg.FLZ720_PWM_EN = 1;
    reg.FLZ720_PWM_GPIO2_FREQ = 100;
    reg.FLZ720_PWM_GPIO2_DUTYCYCLE = 127;  // 50 %
    reg.load_pwm_en();
    reg.load_pwm_gpio2();
    // The enable frame is command 71 with PWM_EN in its last place. The GPIO2 frame is command 67,
    // with frequency and duty in the places where register frames carry direction and byte.
    EXPECT_EQ(next_frame(), frame_hex(71, 0, 1));
    EXPECT_EQ(next_frame(), frame_hex(67, 100, 127));
    // pwm_flag is set once the enable has gone out, and it is what makes the next load_pwm_en send
    // nothing.
    EXPECT_TRUE(reg.pwm_flag);
    EXPECT_EQ(rec.logs, (std::vector<std::string>{"DEBUG|Setting PWM: 0x1", "DEBUG|Setting GPIO2 PWM: 0x1"}));
    EXPECT_EQ(rec.statuses, (std::vector<std::string>{"PWM Updated", "PWM Updated"}));

    // While it runs, a new duty cycle sends only the GPIO2 frame.
    rec.clear();
    reg.FLZ720_PWM_GPIO2_DUTYCYCLE = 191;
    reg.load_pwm_en();
    reg.load_pwm_gpio2();
    EXPECT_EQ(next_frame(), frame_hex(67, 100, 191));
    EXPECT_EQ(rec.logs, std::vector<std::string>{"DEBUG|Setting GPIO2 PWM: 0x1"});

    reg.FLZ720_PWM_EN = 2;
    // pwm_flag is cleared by hand before the disable. The checks below therefore show only that
    // load_pwm_dis leaves it clear and sends command 71 with PWM_EN 2.
    reg.pwm_flag = false;
    reg.load_pwm_dis();
    EXPECT_EQ(next_frame(), frame_hex(71, 0, 2));
    EXPECT_FALSE(reg.pwm_flag);

    // With the flag clear, enabling sends the enable frame again. It is followed by the strobe
    // frame, command 69, carrying frequency 255 and duty 2.
    rec.clear();
    reg.FLZ720_PWM_EN = 1;
    reg.FLZ720_PWM_STROBE_FREQ = 255;
    reg.FLZ720_PWM_STROBE_DUTYCYCLE = 2;
    reg.load_pwm_en();
    reg.load_pwm_strobe();
    EXPECT_EQ(next_frame(), frame_hex(71, 0, 1));
    EXPECT_EQ(next_frame(), frame_hex(69, 255, 2));
    EXPECT_EQ(rec.logs, (std::vector<std::string>{"DEBUG|Setting PWM: 0x1", "DEBUG|Setting Strobe PWM: 0x1"}));
}

TEST_F(RegisterTest, FailedPwmEnableLeavesTheFlagClearSoTheNextTryResends)
{
    reg.FLZ720_PWM_EN = 1;
    reg.load_pwm_en();
    // On a failed send pwm_flag stays clear. A second load_pwm_en therefore tries, logs and fails
    // again, instead of being skipped as when the flag is set.
    EXPECT_FALSE(reg.pwm_flag);
    reg.load_pwm_en();
    EXPECT_FALSE(reg.pwm_flag);
    EXPECT_EQ(rec.logs, (std::vector<std::string>{"DEBUG|Setting PWM: 0x1", "DEBUG|Setting PWM: 0x1"}));
    EXPECT_EQ(rec.statuses, (std::vector<std::string>{"Setting PWM failed..", "Setting PWM failed.."}));
}

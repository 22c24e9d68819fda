// The command table and its lookups, the helpers, construction, and the response decoder.

#include "RegisterTestSupport.h"

#include <array>
#include <set>
#include <stdexcept>
#include <utility>

namespace {
using R = RegisterClass;
}  // namespace

// Checks the table against itself and against the two lookups. Each response code is its command
// code plus one, codes and names are unique, and each response name is derived from its command
// name, so a row edited out of step with these rules fails here.
TEST(CommandTable, ThirtyNineCommandsEachAnsweredByItsCodePlusOne)
{
    const auto& table = CommandTable::entries();
    ASSERT_EQ(table.size(), 39u);
    std::set<int> codes;
    std::set<std::string> names;
    for (const CommandEntry& e : table) {
        SCOPED_TRACE(e.command_name);
        EXPECT_EQ(e.response_code, e.command_code + 1);
        EXPECT_TRUE(codes.insert(e.command_code).second) << "duplicate code";
        EXPECT_TRUE(names.insert(e.command_name).second) << "duplicate name";
        const std::string command = e.command_name;
        const std::string prefix = "FLZ7XX_MOD_CMD_";
        // A name that starts with "FLZ7XX_MOD_CMD_" has that prefix swapped for "FLZ7XX_MOD_RSP_".
        // Any other name just gains "_RSP", so FLZ710_MOD_CURSET gives FLZ710_MOD_CURSET_RSP.
        const std::string expected_response = command.rfind(prefix, 0) == 0
            ? "FLZ7XX_MOD_RSP_" + command.substr(prefix.size())
            : command + "_RSP";
        EXPECT_EQ(e.response_name, expected_response);
        EXPECT_EQ(R::FLZ7XX_MOD_COMMAND(e.command_name).code(), e.command_code);
        EXPECT_EQ(R::FLZ7XX_MOD_RESPONSE(e.response_name).code(), e.response_code);
    }
    // No command uses code 65 or 66, so 66 cannot be a response code either; the answer test below
    // relies on this.
    EXPECT_EQ(codes.count(65) + codes.count(66), 0u);
    // These spot checks pin two concrete codes. A table that shifted every code together would
    // pass the loop, but it still fails here.
    EXPECT_EQ(R::FLZ7XX_MOD_COMMAND("FLZ710_MOD_CURSET"), 21);
    EXPECT_EQ(R::FLZ7XX_MOD_RESPONSE("FLZ720_MOD_LOBAT_CUR_RSP"), 44);
}

// An unknown name yields a lookup that is invalid, reports a fixed text, and throws
// std::logic_error when asked for its code. It also compares unequal to every byte value, and a
// response name looked up as a command counts as unknown.
TEST(CommandTable, UnknownNamesGiveTheirTextAndNoCode)
{
    const struct {
        CodeLookup lookup;
        const char* text;
    } cases[] = {
        {R::FLZ7XX_MOD_COMMAND("FLZ710_MOD_NOPE"), "Invalid Command"},
        {R::FLZ7XX_MOD_COMMAND("FLZ710_MOD_CURSET_RSP"), "Invalid Command"},  // a response is not a command
        {R::FLZ7XX_MOD_RESPONSE("FLZ710_MOD_CURSET"), "Invalid Response"},
        {R::FLZ7XX_MOD_RESPONSE(""), "Invalid Response"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_FALSE(c.lookup.is_valid());
        EXPECT_EQ(text(c.lookup.text()), c.text);
        EXPECT_THROW(c.lookup.code(), std::logic_error);
        // Sweeping -1 through 256 covers every byte value plus one value past each end, so an
        // invalid lookup can never match a received code.
        for (int received = -1; received <= 256; ++received)
            ASSERT_TRUE(c.lookup != received) << received;
    }
}

// hex prints lowercase digits after "0x" with no zero padding. setBit extracts length bits
// starting at position: 0xB5 is 10110101, shifting it right by 2 gives 101101, and the low four
// bits of that are 1101, or 13.
TEST(RegisterHelpers, HexAndFieldExtraction)
{
    const std::pair<int, const char*> hex_cases[] = {{0, "0x0"}, {1, "0x1"}, {0x0F, "0xf"}, {184, "0xb8"},
                                                     {0x22, "0x22"}, {255, "0xff"}, {320, "0x140"}};
    for (const auto& [value, expected] : hex_cases)
        EXPECT_EQ(text(R::hex(value)), expected) << value;

    const struct {
        int data, position, length, expected;
    } bit_cases[] = {{0xB5, 2, 4, 13}, {0xB5, 7, 1, 1}, {0xB5, 0, 0, 0}, {0xFF, 0, 6, 63},
                     {0x5D, 2, 4, 7},  {0x2A, 3, 4, 5}, {0x81, 1, 1, 0}};
    // A zero length yields 0 whatever the data. The case {0x81, 1, 1} reads bit 1 of 10000001,
    // which is clear, so it gives 0.
    for (const auto& c : bit_cases)
        EXPECT_EQ(R::setBit(c.data, c.position, c.length), c.expected) << c.data << " " << c.position;
}

// A freshly built model holds these defaults and has emitted no log or status, because nothing is
// sent or decoded during construction.
TEST_F(RegisterTest, ConstructionSendsNothingAndSetsDefaults)
{
    EXPECT_EQ(reg.DEVID, 0x21);
    EXPECT_EQ(reg.TORCH, 2);
    EXPECT_EQ(reg.STROBE, 2);
    EXPECT_EQ(reg.TXMASK, 2);
    EXPECT_FALSE(reg.pwm_flag);
    EXPECT_TRUE(reg.Response_Byte().fields.empty());
    EXPECT_EQ(reg.FLZ720_PWM_GPIO2_FREQ, 31);
    EXPECT_EQ(reg.FLZ720_PWM_STROBE_DUTYCYCLE, 1);
    EXPECT_TRUE(rec.logs.empty());
    EXPECT_TRUE(rec.statuses.empty());
}

// The model keeps its own copy of the record. Changing the caller's list after set_Response_Byte,
// or the record returned by Response_Byte, leaves the stored fields untouched, and a record set
// from plain fields carries no CRC.
TEST_F(RegisterTest, ResponseByteIsCopiedBothWays)
{
    RecordFields given{6, 2, 0, 0x22};
    reg.set_Response_Byte(given);
    given[3] = 0x18;
    FP_Record taken = reg.Response_Byte();
    taken.fields[3] = 0x99;
    EXPECT_EQ(reg.Response_Byte().fields, (RecordFields{6, 2, 0, 0x22}));
    EXPECT_FALSE(reg.Response_Byte().crc.has_value());
}

namespace {
using Member = int R::*;

// Every member the decoder may write; each case starts from a sentinel in all of them.
const Member DECODABLE[] = {
    &R::DEVID,
    &R::FLT_INF, &R::FLT_INF_OV, &R::FLT_INF_SC, &R::FLT_INF_OT, &R::FLT_INF_TO, &R::FLT_INF_LED, &R::FLT_INF_CL,
    &R::FLZ710_FLT_INF, &R::FLZ710_FLT_INF_FL_OVP, &R::FLZ710_FLT_INF_FL_SC, &R::FLZ710_FLT_INF_FL_OT,
    &R::FLZ710_FLT_INF_FL_TO, &R::FLZ710_FLT_INF_FL_TX1, &R::FLZ710_FLT_INF_FL_IO2, &R::FLZ710_FLT_INF_FL_IL,
    &R::FLZ710_FLT_INF_FL_IDC,
    &R::FLZ720_FLT_INF, &R::FLZ720_FLT_INF_FL_OVP, &R::FLZ720_FLT_INF_FL_SC, &R::FLZ720_FLT_INF_FL_OT,
    &R::FLZ720_FLT_INF_FL_TO, &R::FLZ720_FLT_INF_FL_TX, &R::FLZ720_FLT_INF_FL_VB_LO, &R::FLZ720_FLT_INF_FL_IL,
    &R::FLZ720_FLT_INF_FL_IDC,
    &R::FLZ720_LED1_RBCK, &R::FLZ720_LED1_RBCK_FL_I_FL1, &R::FLZ720_LED2_RBCK, &R::FLZ720_LED2_RBCK_FL_I_FL2,
    &R::FLZ710_AD_ADC, &R::FLZ710_AD_ADC_FL_VB_LO, &R::FLZ710_AD_ADC_ADC_VAL, &R::FLZ710_AD_ADC_ADC_EN,
    &R::FLZ710_LOBAT_EN, &R::FLZ710_LOBAT_EN_CL_SOFT, &R::FLZ710_LOBAT_EN_I_VB_LO, &R::FLZ710_LOBAT_EN_V_VB_LO,
    &R::FLZ720_LOBAT_CUR, &R::FLZ720_LOBAT_CUR_I_VB_LO,
    // Registers whose answers are only acknowledged.
    &R::FLZ720_OUTMOD, &R::OUTMOD, &R::FLZ710_CURSET,
};
// The sentinel is negative, while every value a case expects is a byte or a field of one, so a
// member still holding -7 after decoding was not written.
constexpr int SENTINEL = -7;

constexpr std::size_t DECODABLE_COUNT = sizeof DECODABLE / sizeof DECODABLE[0];

// Maps a member pointer to its slot in DECODABLE by linear search. Throwing makes a case that
// names an unlisted member fail loudly instead of silently checking nothing.
std::size_t index_of(Member m)
{
    for (std::size_t i = 0; i < DECODABLE_COUNT; ++i)
        if (DECODABLE[i] == m)
            return i;
    throw std::logic_error("member missing from DECODABLE");
}

// Describes one response and its effects: the four record fields, the exact log lines, the kind
// UpdateRegisterTable returns, and the members it must set with their values. Every other
// decodable member must keep the sentinel.
struct DecodeCase {
    const char* name;
    RecordFields record;
    std::vector<std::string> logs;
    AnswerKind kind;
    std::vector<std::pair<Member, int>> changes;
};

const std::string SUCCESS = "INFO|RESPONSE: Success";
const std::string FAIL = "ERROR|RESPONSE: Fail";

// A record holds the response code, a second field (2 in every accepted case, 3 in the refused
// one), a status where nonzero logs Fail, and the value byte. The expected fault flags follow bit
// 7 down to bit 0 in listed order: on the FLZ710, 0x81 sets only FL_OVP and FL_IDC. On the FLZ720,
// 0x5A (01011010) sets FL_SC, FL_TO, FL_TX and FL_IL.
const DecodeCase DECODES[] = {
    {"DeviceId", {6, 2, 0, 0x22}, {SUCCESS, "INFO|DEVID: 0x22"}, AnswerKind::Device_Id, {{&R::DEVID, 34}}},
    {"FLZ715Faults", {16, 2, 0, 0xF2}, {SUCCESS}, AnswerKind::Faults,
     {{&R::FLT_INF, 0xF2}, {&R::FLT_INF_OV, 1}, {&R::FLT_INF_SC, 1}, {&R::FLT_INF_OT, 1}, {&R::FLT_INF_TO, 1},
      {&R::FLT_INF_CL, 1}}},
    // A failing answer is still decoded; bit 3 is the control bit and stays as it was.
    {"FLZ715FaultsInAFailingAnswer", {16, 2, 1, 0xFF}, {FAIL}, AnswerKind::Faults,
     {{&R::FLT_INF, 0xFF}, {&R::FLT_INF_OV, 1}, {&R::FLT_INF_SC, 1}, {&R::FLT_INF_OT, 1}, {&R::FLT_INF_TO, 1},
      {&R::FLT_INF_CL, 1}}},
    {"FLZ710Faults", {26, 2, 0, 0x81}, {SUCCESS}, AnswerKind::Faults,
     {{&R::FLZ710_FLT_INF, 0x81}, {&R::FLZ710_FLT_INF_FL_OVP, 1}, {&R::FLZ710_FLT_INF_FL_SC, 0},
      {&R::FLZ710_FLT_INF_FL_OT, 0}, {&R::FLZ710_FLT_INF_FL_TO, 0}, {&R::FLZ710_FLT_INF_FL_TX1, 0},
      {&R::FLZ710_FLT_INF_FL_IO2, 0}, {&R::FLZ710_FLT_INF_FL_IL, 0}, {&R::FLZ710_FLT_INF_FL_IDC, 1}}},
    {"FLZ720Faults", {58, 2, 0, 0x5A}, {SUCCESS}, AnswerKind::Faults,
     {{&R::FLZ720_FLT_INF, 0x5A}, {&R::FLZ720_FLT_INF_FL_OVP, 0}, {&R::FLZ720_FLT_INF_FL_SC, 1},
      {&R::FLZ720_FLT_INF_FL_OT, 0}, {&R::FLZ720_FLT_INF_FL_TO, 1}, {&R::FLZ720_FLT_INF_FL_TX, 1},
      {&R::FLZ720_FLT_INF_FL_VB_LO, 0}, {&R::FLZ720_FLT_INF_FL_IL, 1}, {&R::FLZ720_FLT_INF_FL_IDC, 0}}},
    {"Led1Readback", {60, 2, 0, 0xFF}, {SUCCESS}, AnswerKind::Led_Readback,
     {{&R::FLZ720_LED1_RBCK, 0xFF}, {&R::FLZ720_LED1_RBCK_FL_I_FL1, 63}}},
    {"Led2Readback", {62, 2, 0, 0x95}, {SUCCESS}, AnswerKind::Led_Readback,
     {{&R::FLZ720_LED2_RBCK, 0x95}, {&R::FLZ720_LED2_RBCK_FL_I_FL2, 0x15}}},
    {"FLZ710Adc", {32, 2, 0, 0x5D}, {SUCCESS}, AnswerKind::Adc,
     {{&R::FLZ710_AD_ADC, 0x5D}, {&R::FLZ710_AD_ADC_FL_VB_LO, 1}, {&R::FLZ710_AD_ADC_ADC_VAL, 7},
      {&R::FLZ710_AD_ADC_ADC_EN, 1}}},
    {"FLZ710LowBattery", {34, 2, 0, 0xAA}, {SUCCESS}, AnswerKind::Low_Battery,
     {{&R::FLZ710_LOBAT_EN, 0xAA}, {&R::FLZ710_LOBAT_EN_CL_SOFT, 1}, {&R::FLZ710_LOBAT_EN_I_VB_LO, 5},
      {&R::FLZ710_LOBAT_EN_V_VB_LO, 2}}},
    {"FLZ720LowBatteryCurrent", {44, 2, 0, 40}, {SUCCESS}, AnswerKind::Low_Battery_Current,
     {{&R::FLZ720_LOBAT_CUR, 40}, {&R::FLZ720_LOBAT_CUR_I_VB_LO, 40}}},
    {"WriteAcknowledged", {36, 2, 0, 0}, {SUCCESS}, AnswerKind::None, {}},
    {"WriteRefusedByLength", {14, 3, 0, 0}, {FAIL}, AnswerKind::None, {}},
    {"PwmAcknowledged", {72, 2, 0, 1}, {SUCCESS}, AnswerKind::None, {}},
    {"UnknownCode", {200, 2, 0, 0xFF}, {SUCCESS}, AnswerKind::None, {}},
};

// Lets GoogleTest print a case by its name in failure messages instead of dumping its bytes.
void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }

// Each element of DECODES becomes its own instance of the decoder test, and each instance runs on
// a fresh fixture.
class Decoder : public RegisterTest, public ::testing::WithParamInterface<DecodeCase> {};
// Supplies the instance suffix, so each test is named after its case; case names must therefore be
// unique and valid identifiers.
std::string decode_name(const ::testing::TestParamInfo<DecodeCase>& info) { return info.param.name; }
}  // namespace

// Starting every decodable member at the sentinel lets the final sweep catch both a missing write
// and a stray write. Worked values: 0x95 keeps its low six bits 010101, giving 0x15; 0xAA gives
// I_VB_LO = (0xAA >> 3) & 0xF = 5.
TEST_P(Decoder, UpdatesExactlyTheMembersItsResponseCarries)
{
    const DecodeCase& c = GetParam();
    for (Member m : DECODABLE)
        reg.*m = SENTINEL;
    std::vector<int> expected(DECODABLE_COUNT, SENTINEL);
    for (const auto& [member, value] : c.changes)
        expected[index_of(member)] = value;

    // record_with_crc attaches the record's own CRC, so the check passes no matter which chunk the
    // system module saw last.
    reg.set_Response_Byte(record_with_crc(c.record));
    EXPECT_EQ(reg.UpdateRegisterTable(), c.kind);
    EXPECT_EQ(rec.logs, c.logs);
    for (std::size_t i = 0; i < DECODABLE_COUNT; ++i)
        EXPECT_EQ(reg.*DECODABLE[i], expected[i]) << "member #" << i;
    // The decoder reports only through logs; no response in the table should produce a status
    // message.
    EXPECT_TRUE(rec.statuses.empty());
}
INSTANTIATE_TEST_SUITE_P(Responses, Decoder, ::testing::ValuesIn(DECODES), decode_name);

namespace {
// Makes the newest chunk the system module has seen one whose CRC does not match its record.
void arrive_chunk(const RecordFields& f, CrcPair crc)
{
    // The frame is 0xAF 0xFF, the four fields, 0xFF 0xAF, then the two CRC bytes; this is the
    // layout handed to the system module's chunk handler.
    QByteArray bytes;
    for (int v : {0xAF, 0xFF, f[0], f[1], f[2], f[3], 0xFF, 0xAF, crc[0], crc[1]})
        bytes.append(char(v));
    System_Mod& sys = test_system().system_module();
    sys.SYS_MOD_Handle_Chunk(bytes);
    // Reads out everything the chunk queued, so no data from it stays pending in the shared system
    // module.
    while (sys.SYS_MOD_Is_Data_Available())
        sys.SYS_MOD_Data_Read();
}
void arrive_bad_chunk() { arrive_chunk({36, 2, 0, 0}, {0x12, 0x34}); }
// The CRC is computed from the same four fields, so this chunk passes its check.
void arrive_good_chunk() { arrive_chunk({36, 2, 0, 0}, crc_of({36, 2, 0, 0})); }
}  // namespace

// A record must have exactly four fields. Records of three, zero or five fields are refused with
// DATA INCOMPLETE, nothing is printed, and DEVID keeps its default 0x21, all before the
// mismatching newest chunk could be consulted.
TEST_F(RegisterTest, IncompleteRecordIsRefusedBeforeAnyCrcCheck)
{
    arrive_bad_chunk();  // a CRC check now would fail and say so
    const RecordFields records[] = {{6, 2, 0}, {}, {6, 2, 0, 0x22, 0}};
    for (const RecordFields& r : records) {
        SCOPED_TRACE(r.size());
        // Clearing the recorder on each pass means each record's single log line is compared on
        // its own.
        rec.clear();
        reg.set_Response_Byte(r);
        testing::internal::CaptureStdout();
        EXPECT_EQ(reg.UpdateRegisterTable(), AnswerKind::None);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(rec.logs, std::vector<std::string>{"ERROR|DATA INCOMPLETE"});
        EXPECT_EQ(reg.DEVID, 0x21);
    }
}

// A record that carries a CRC is judged by that CRC alone, so the bad newest chunk does not stop
// the FLZ710 fault answer from decoding.
TEST_F(RegisterTest, CarriedCrcJudgesTheRecordWhateverArrivedSince)
{
    arrive_bad_chunk();
    reg.set_Response_Byte(record_with_crc({26, 2, 0, 0x81}));
    EXPECT_EQ(reg.UpdateRegisterTable(), AnswerKind::Faults);
    EXPECT_EQ(reg.FLZ710_FLT_INF, 0x81);

    // A plain list has only the newest chunk to go by, and that one is bad.
    rec.clear();
    // No CRC is attached here, so the check falls back to the newest chunk. That chunk is the bad
    // one, so the record is refused and DEVID stays 0x21.
    reg.set_Response_Byte(RecordFields{6, 2, 0, 0x18});
    EXPECT_EQ(reg.UpdateRegisterTable(), AnswerKind::None);
    EXPECT_EQ(rec.logs, std::vector<std::string>{"ERROR|CRC Mismatched"});
    EXPECT_EQ(reg.DEVID, 0x21);
}

// This is the reverse case: a good newest chunk does not rescue a record whose own CRC is wrong.
// The mismatch is both printed to stdout and logged.
TEST_F(RegisterTest, BadCarriedCrcChangesNothingEvenAfterAGoodChunk)
{
    arrive_good_chunk();
    CrcPair wrong = crc_of({6, 2, 0, 0x22});
    // Flipping the lowest bit of the second CRC byte is the smallest change, and it must still be
    // caught.
    wrong[1] ^= 0x01;
    reg.set_Response_Byte(FP_Record{{6, 2, 0, 0x22}, wrong});
    testing::internal::CaptureStdout();
    EXPECT_EQ(reg.UpdateRegisterTable(), AnswerKind::None);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "CRC Mismatched\n");
    EXPECT_EQ(rec.logs, std::vector<std::string>{"ERROR|CRC Mismatched"});
    EXPECT_EQ(reg.DEVID, 0x21);

    // With the newest chunk good, a plain list passes.
    rec.clear();
    reg.set_Response_Byte(RecordFields{36, 2, 0, 0});
    // Code 36 is a write's answer, so it passes with only a Success log and decodes nothing.
    EXPECT_EQ(reg.UpdateRegisterTable(), AnswerKind::None);
    EXPECT_EQ(rec.logs, std::vector<std::string>{SUCCESS});
}

// Whoever follows the answers (a timeline, a register page) hears every answer that passed the
// checks, once its fields are decoded, with its status, and nothing of those that did not.
TEST_F(RegisterTest, EveryCheckedAnswerIsToldOnceDecoded)
{
    // Each case states whether registerRead must fire. The wrong CRC and the three-field record
    // cover the two refusal paths, while codes 66 and 25 are not response codes in the table.
    const struct {
        const char* what;
        FP_Record record;
        bool told;
    } cases[] = {
        {"a decoded fault answer", record_with_crc({26, 2, 0, 0x81}), true},
        {"a write's answer, nothing to decode", record_with_crc({22, 2, 0, 0x7B}), true},
        {"a failed answer", record_with_crc({58, 2, 1, 0x40}), true},
        {"a control line's answer", record_with_crc({89, 2, 0, 1}), true},
        {"no response code", record_with_crc({66, 2, 0, 0}), false},
        {"a command code, not a response", record_with_crc({25, 2, 0, 0}), false},
        {"a wrong CRC", FP_Record{{26, 2, 0, 0x81}, CrcPair{0x12, 0x34}}, false},
        {"incomplete", FP_Record{{26, 2, 0}, std::nullopt}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        reg.FLZ710_FLT_INF = 0;
        std::vector<std::array<int, 3>> told;
        int fault_seen = -1;
        // The lambda copies FLZ710_FLT_INF when the signal fires, which proves the fields are
        // already decoded by the time listeners hear it.
        const QMetaObject::Connection connection =
            QObject::connect(&reg, &RegisterClass::registerRead, [&](int response, int status, int value) {
                told.push_back({response, status, value});
                fault_seen = reg.FLZ710_FLT_INF;
            });
        reg.set_Response_Byte(c.record);
        // Stdout is captured only to keep the CRC mismatch message out of the test output.
        testing::internal::CaptureStdout();
        reg.UpdateRegisterTable();
        testing::internal::GetCapturedStdout();
        // Disconnecting after each case stops the lambda, which refers to this pass's locals, from
        // firing on later records.
        QObject::disconnect(connection);
        if (!c.told) {
            EXPECT_TRUE(told.empty());
            continue;
        }
        const RecordFields& f = c.record.fields;
        ASSERT_EQ(told.size(), 1u);
        // The signal carries the response code, status and value, which are fields 0, 2 and 3 of
        // the record.
        EXPECT_EQ(told.front(), (std::array<int, 3>{f[0], f[2], f[3]}));
        if (f[0] == 26) {
            EXPECT_EQ(fault_seen, 0x81) << "told after the fields were decoded";
        }
    }
}

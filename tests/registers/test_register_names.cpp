// The names the register tables give each chip, register and field, checked against the model's
// own members, spelled here from the model's header and not from the tables.

#include "CommandTable.h"
#include "RegisterClass.h"
#include "RegisterMaps.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using Member = int RegisterClass::*;

// Each M entry pairs a member pointer with its name, stringified from the same token. Names are
// thus spelled exactly as the header declares them, and a renamed member stops the file from
// compiling.
#define M(name) {&RegisterClass::name, #name},
#define REGISTER_MEMBERS \
    M(VRTIM) M(CURSET) M(OUTMOD) M(FLT_INF) M(INCON) M(FLZ710_VRTIM) M(FLZ710_CURSET) M(FLZ710_OUTMOD) \
    M(FLZ710_FLT_INF) M(FLZ710_INCON) M(FLZ710_AD_MOD) M(FLZ710_AD_ADC) M(FLZ710_LOBAT_EN) M(FLZ720_OUTMOD) \
    M(FLZ720_GPTIM) M(FLZ720_AD_MOD) M(FLZ720_LOBAT_EN) M(FLZ720_LOBAT_CUR) M(FLZ720_LED1_FL) M(FLZ720_LED1_TX) \
    M(FLZ720_LED1_TA) M(FLZ720_LED2_FL) M(FLZ720_LED2_TX) M(FLZ720_LED2_TA) M(FLZ720_FLT_INF) \
    M(FLZ720_LED1_RBCK) M(FLZ720_LED2_RBCK) M(FLZ720_LED_EN)
#define FIELD_MEMBERS \
    M(VRTIM_VREF) M(VRTIM_TMR) M(CURSET_CUR) M(CURSET_TOR_ALC) M(OUTMOD_IPCL) M(OUTMOD_SENS) M(OUTMOD_TOR) \
    M(OUTMOD_LED_OUT) M(OUTMOD_STROBE) M(OUTMOD_MOD) M(FLT_INF_OV) M(FLT_INF_SC) M(FLT_INF_OT) M(FLT_INF_TO) \
    M(FLT_INF_LED) M(FLT_INF_CL) M(INCON_STROBE) M(INCON_TX) M(FLZ710_VRTIM_IO2_CFG) M(FLZ710_VRTIM_IO1_CFG) \
    M(FLZ710_VRTIM_FL_TIM) M(FLZ710_CURSET_I_FL) M(FLZ710_CURSET_I_TOR) M(FLZ710_OUTMOD_IL_PEAK) \
    M(FLZ710_OUTMOD_STR_LV) M(FLZ710_OUTMOD_FREQ_FB) M(FLZ710_OUTMOD_OUTPUT_EN) M(FLZ710_OUTMOD_STR_MODE) \
    M(FLZ710_OUTMOD_LED_MOD) M(FLZ710_FLT_INF_FL_OVP) M(FLZ710_FLT_INF_FL_SC) M(FLZ710_FLT_INF_FL_OT) \
    M(FLZ710_FLT_INF_FL_TO) M(FLZ710_FLT_INF_FL_TX1) M(FLZ710_FLT_INF_FL_IO2) M(FLZ710_FLT_INF_FL_IL) \
    M(FLZ710_FLT_INF_FL_IDC) M(FLZ710_INCON_I_TX2) M(FLZ710_INCON_I_TX1) M(FLZ710_AD_MOD_DYN_OVP) \
    M(FLZ710_AD_MOD_SW_LO) M(FLZ710_AD_MOD_STR_POL) M(FLZ710_AD_MOD_I_ILED) M(FLZ710_AD_MOD_IL_DC) \
    M(FLZ710_AD_MOD_IL_DC_EN) M(FLZ710_AD_ADC_FL_VB_LO) M(FLZ710_AD_ADC_ADC_VAL) M(FLZ710_AD_ADC_ADC_EN) \
    M(FLZ710_LOBAT_EN_CL_SOFT) M(FLZ710_LOBAT_EN_I_VB_LO) M(FLZ710_LOBAT_EN_V_VB_LO) M(FLZ720_OUTMOD_IL_PEAK) \
    M(FLZ720_OUTMOD_STR_LV) M(FLZ720_OUTMOD_STR_MOD) M(FLZ720_OUTMOD_STR_POL) M(FLZ720_OUTMOD_LED_MOD) \
    M(FLZ720_GPTIM_LED_SD) M(FLZ720_GPTIM_TEST_SR) M(FLZ720_GPTIM_IO_CFG) M(FLZ720_GPTIM_FL_TIM) \
    M(FLZ720_AD_MOD_CL_SOFT) M(FLZ720_AD_MOD_DYN_OVP) M(FLZ720_AD_MOD_SW_LO) M(FLZ720_AD_MOD_FREQ_FB) \
    M(FLZ720_AD_MOD_IL_DC) M(FLZ720_AD_MOD_IL_DC_EN) M(FLZ720_LOBAT_EN_V_BATT_WINDOW) \
    M(FLZ720_LOBAT_EN_V_VB_LO) M(FLZ720_LOBAT_CUR_I_VB_LO) M(FLZ720_LED1_FL_I_FL1) M(FLZ720_LED1_TX_I_TX1) \
    M(FLZ720_LED1_TA_I_TOR1) M(FLZ720_LED2_FL_I_FL2) M(FLZ720_LED2_TX_I_TX2) M(FLZ720_LED2_TA_I_TOR2) \
    M(FLZ720_FLT_INF_FL_OVP) M(FLZ720_FLT_INF_FL_SC) M(FLZ720_FLT_INF_FL_OT) M(FLZ720_FLT_INF_FL_TO) \
    M(FLZ720_FLT_INF_FL_TX) M(FLZ720_FLT_INF_FL_VB_LO) M(FLZ720_FLT_INF_FL_IL) M(FLZ720_FLT_INF_FL_IDC) \
    M(FLZ720_LED1_RBCK_FL_I_FL1) M(FLZ720_LED2_RBCK_FL_I_FL2) M(FLZ720_LED_EN_LED2_EN) \
    M(FLZ720_LED_EN_LED1_EN)
// Member pointers have no order, so the lists are searched.
using NamedMembers = std::vector<std::pair<Member, std::string>>;
// The macro lists expand into brace initializers, one pair per member.
const NamedMembers REGISTER_NAMES = {REGISTER_MEMBERS};
const NamedMembers FIELD_NAMES = {FIELD_MEMBERS};
#undef M

// The index of `member` in `list`, or -1.
int index_of(const NamedMembers& list, Member member)
{
    // Member pointers can only be compared for equality, hence the linear scan.
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].first == member)
            return static_cast<int>(i);
    return -1;
}

// FLZ715 members carry no chip prefix.
std::string member_prefix(const ChipMap& chip)
{
    // The prefix is empty for FLZ715 and "FLZ710_" or "FLZ720_" otherwise. So FLZ710 OUTMOD maps
    // to FLZ710_OUTMOD, while FLZ715 OUTMOD maps to OUTMOD.
    return std::string(chip.name) == "FLZ715" ? std::string() : std::string(chip.name) + "_";
}

}  // namespace

// Comparing whole maps fails on a missing chip, an extra chip or a wrong device id.
TEST(RegisterNames, ChipsAreTheThreeWithTheirDeviceIds)
{
    std::map<std::string, int> ids;
    for (const ChipMap& chip : RegisterMaps::chips())
        ids[chip.name] = chip.devid;
    EXPECT_EQ(ids, (std::map<std::string, int>{{"FLZ710", 0x22}, {"FLZ715", 0x21}, {"FLZ720", 0x18}}));
}

// For every register on every chip, the mnemonic must be unique on its chip and the member must be
// the chip prefix plus the mnemonic. The command must be chip_MOD_mnemonic and known to the
// command table, and command codes must rise strictly in list order.
TEST(RegisterNames, RegistersMatchTheirMembersAndCommands)
{
    std::set<int> seen;
    for (const ChipMap& chip : RegisterMaps::chips()) {
        SCOPED_TRACE(chip.name);
        std::set<std::string> mnemonics;
        int last_code = 0;
        for (const RegisterLayout* reg : chip.registers) {
            // A chip's register list ends at its first null entry.
            if (!reg)
                break;
            SCOPED_TRACE(reg->mnemonic);
            EXPECT_TRUE(mnemonics.insert(reg->mnemonic).second) << "register name used twice";
            const int index = index_of(REGISTER_NAMES, reg->reg);
            ASSERT_GE(index, 0);
            EXPECT_EQ(REGISTER_NAMES[index].second, member_prefix(chip) + reg->mnemonic);
            EXPECT_EQ(std::string(reg->command), std::string(chip.name) + "_MOD_" + reg->mnemonic);
            const CodeLookup code = CommandTable::command_code(QString::fromLatin1(reg->command));
            ASSERT_TRUE(code.is_valid());
            EXPECT_GT(code.code(), last_code) << "registers are listed by command code";
            last_code = code.code();
            seen.insert(index);
        }
    }
    // Counting distinct indices shows that some chip claims every register member in the model.
    EXPECT_EQ(seen.size(), REGISTER_NAMES.size()) << "every register of the model belongs to a chip";
}

// Within a register, each field needs a unique name and a member spelled as prefix, mnemonic,
// underscore, then name. Its bits must not overlap any other field's.
TEST(RegisterNames, FieldNamesAreUniquePerRegisterAndMatchTheirMembers)
{
    std::set<int> seen;
    for (const ChipMap& chip : RegisterMaps::chips()) {
        for (const RegisterLayout* reg : chip.registers) {
            if (!reg)
                break;
            SCOPED_TRACE(std::string(chip.name) + " " + reg->mnemonic);
            std::set<std::string> names;
            int covered = 0;
            for (const FieldLayout& f : reg->fields) {
                // A field without a member ends the register's field list.
                if (!f.member)
                    break;
                ASSERT_NE(f.name, nullptr);
                EXPECT_TRUE(names.insert(f.name).second) << f.name << " used twice";
                const int index = index_of(FIELD_NAMES, f.member);
                ASSERT_GE(index, 0) << f.name;
                EXPECT_EQ(FIELD_NAMES[index].second, member_prefix(chip) + reg->mnemonic + "_" + f.name);
                // The mask is length ones shifted up to position: a five-bit field at position 3
                // gives 0x1F << 3, which is 0xF8.
                const int bits = ((1 << f.length) - 1) << f.position;
                EXPECT_EQ(covered & bits, 0) << f.name << " overlaps another field";
                covered |= bits;
                seen.insert(index);
            }
            // Every register must have at least one field.
            EXPECT_FALSE(names.empty());
        }
    }
    // Every field member of the model must appear in some register's table.
    EXPECT_EQ(seen.size(), FIELD_NAMES.size()) << "every field member is in a register table";
}

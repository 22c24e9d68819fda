// What the register tables say by name: lookups as a user types them, the allowed values of
// each field, defaults, and which fields are settings and which the chip's readings.

#include "RegisterCatalog.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// Resolves a chip map from its name for the helpers and tests below.
const ChipMap& chip(const char* name) { return *RegisterNames::chip_by_name(QString::fromLatin1(name)); }

// Looks up a register on one chip and returns its first match. A miss records a test failure with
// the lookup's reason and returns a register whose pointers are null.
NamedRegister reg(const char* chip_name, const char* mnemonic)
{
    const RegisterLookup lookup = RegisterNames::on_chip(QString::fromLatin1(mnemonic), chip(chip_name));
    EXPECT_TRUE(lookup) << mnemonic << ": " << lookup.error.toStdString();
    return lookup ? lookup.found.front() : NamedRegister{nullptr, nullptr};
}

// Finds a field of a register. On a miss it fails the test and returns a reference to a single
// static default layout, so the returned reference stays valid after the call.
const FieldLayout& field(const NamedRegister& r, const char* name)
{
    const FieldLookup lookup = RegisterNames::field(r, QString::fromLatin1(name));
    EXPECT_TRUE(lookup) << lookup.error.toStdString();
    static const FieldLayout none{};
    return lookup ? *lookup.field : none;
}

}  // namespace

// Register lookup ignores case and surrounding spaces, and accepts a mnemonic with or without its
// chip prefix. The title joins chip and mnemonic with a space, and command is the register's
// command code.
TEST(RegisterLookup, RegistersByNameCaseInsensitiveChipPrefixOptional)
{
    struct Case {
        const char* typed;
        const char* chip;
        const char* title;
        int command;
    };
    const Case cases[] = {
        {"OUTMOD", "FLZ710", "FLZ710 OUTMOD", 23},
        {"outmod", "FLZ715", "FLZ715 OUTMOD", 13},
        {" Outmod ", "FLZ720", "FLZ720 OUTMOD", 35},
        {"flz710_outmod", "FLZ710", "FLZ710 OUTMOD", 23},
        {"FLZ715_FLT_INF", "FLZ715", "FLZ715 FLT_INF", 15},
        {"led2_rbck", "FLZ720", "FLZ720 LED2_RBCK", 61},
        {"ad_adc", "FLZ710", "FLZ710 AD_ADC", 31},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const NamedRegister r = reg(c.chip, c.typed);
        ASSERT_NE(r.layout, nullptr);
        EXPECT_EQ(r.title(), QLatin1String(c.title));
        EXPECT_EQ(r.command(), c.command);
    }
    // Chip names are also found without the FLZ letters or in lowercase, and each form resolves to
    // the very same map object.
    for (const char* name : {"710", "flz710", "FLZ710"})
        EXPECT_EQ(RegisterNames::chip_by_name(QString::fromLatin1(name)), &chip("FLZ710")) << name;
}

// A failed lookup still carries its reason. A misspelling gets the nearest names, and a register
// from another chip sets other_chip and names both chips and the board's device id.
TEST(RegisterLookup, UnknownAndOtherChipsNamesAreResultsWithTheReason)
{
    struct Case {
        const char* typed;
        const char* on;  // a chip, or null for every chip
        bool other_chip;
        const char* message;
    };
    const Case cases[] = {
        {"outmd", nullptr, false, "did you mean OUTMOD"},
        {"led1fl", nullptr, false, "LED1_FL"},
        {"flz710_lobat_cur", nullptr, false, "LOBAT_EN"},  // a chip prefix narrows the suggestions
        {"LED1_FL", "FLZ710", true, "belongs to the FLZ720, but the board has an FLZ710 (0x22)"},
        {"gptim", "FLZ710", true, "FLZ720"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // A null chip searches every chip through candidates; otherwise on_chip searches only the
        // given chip.
        const RegisterLookup lookup = c.on ? RegisterNames::on_chip(QString::fromLatin1(c.typed), chip(c.on))
                                            : RegisterNames::candidates(QString::fromLatin1(c.typed));
        EXPECT_FALSE(lookup);
        EXPECT_EQ(lookup.other_chip, c.other_chip);
        EXPECT_TRUE(lookup.error.contains(QLatin1String(c.message))) << lookup.error.toStdString();
    }
}

// IL_PEAK resolves whether typed alone, in lowercase, with the register prefix, or with both chip
// and register prefixes. Its mask 0xC0 covers bits 7:6, so field_max is 3, and field_value of 0xE6
// (11100110) keeps the top two bits, 11, giving 3.
TEST(RegisterLookup, FieldsByOwnNameOrWithRegisterAndChipPrefix)
{
    const NamedRegister outmod = reg("FLZ710", "outmod");
    for (const char* typed : {"IL_PEAK", "il_peak", "outmod_il_peak", "FLZ710_OUTMOD_IL_PEAK"}) {
        SCOPED_TRACE(typed);
        const FieldLayout& f = field(outmod, typed);
        EXPECT_EQ(QLatin1String(f.name), QLatin1String("IL_PEAK"));
        EXPECT_EQ(RegisterNames::field_max(f), 3);
        EXPECT_EQ(RegisterNames::field_value(f, 0xE6), 3);
        EXPECT_EQ(RegisterNames::field_mask(f), 0xC0);
    }
    // FLZ715 OUTMOD has a field MOD: its name must not be eaten as a register prefix.
    EXPECT_EQ(QLatin1String(field(reg("FLZ715", "outmod"), "outmod_mod").name), QLatin1String("MOD"));
    // A misspelled field fails with a suggestion, and the message also lists the register's
    // fields.
    const FieldLookup missing = RegisterNames::field(outmod, QStringLiteral("il_pk"));
    EXPECT_FALSE(missing);
    EXPECT_TRUE(missing.error.contains(QLatin1String("did you mean IL_PEAK"))) << missing.error.toStdString();
    EXPECT_TRUE(missing.error.contains(QLatin1String("LED_MOD"))) << "the register's fields are listed";
}

// Allowed values come from the chip, not from the field's width. FLZ710 CURSET I_FL has five bits
// that hold 0 to 31 but allows only 0 to 24, and FLZ715 OUTMOD MOD refuses 1 although its two bits
// can hold it.
TEST(RegisterCatalog, AllowedValuesAreTheChipsNotJustTheFieldsWidth)
{
    struct Case {
        const char* chip;
        const char* reg;
        const char* field;
        const char* allowed;
        std::set<int> refused;  // values the bits hold that are not allowed
    };
    const std::vector<Case> cases = {
        {"FLZ710", "CURSET", "I_FL", "0 to 24", {25, 26, 27, 28, 29, 30, 31}},
        {"FLZ710", "CURSET", "I_TOR", "0 to 7", {}},
        {"FLZ710", "VRTIM", "IO1_CFG", "0 to 2", {3}},
        {"FLZ710", "VRTIM", "IO2_CFG", "0 to 3", {}},
        {"FLZ710", "OUTMOD", "LED_MOD", "0 to 3", {}},
        {"FLZ710", "OUTMOD", "OUTPUT_EN", "0, 1", {}},
        {"FLZ715", "OUTMOD", "MOD", "0, 2, 3", {1}},
        {"FLZ715", "VRTIM", "VREF", "0 to 3", {}},
        {"FLZ720", "OUTMOD", "LED_MOD", "0 to 6", {7}},
        {"FLZ720", "AD_MOD", "IL_DC", "0 to 7", {}},
        {"FLZ720", "LED1_TA", "I_TOR1", "0 to 31", {}},
        {"FLZ720", "LOBAT_CUR", "I_VB_LO", "0 to 63", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.chip) + " " + c.reg + " " + c.field);
        const NamedRegister r = reg(c.chip, c.reg);
        const FieldLayout& f = field(r, c.field);
        EXPECT_EQ(RegisterCatalog::allowed_text(f), QLatin1String(c.allowed));
        // Every value the bits can hold is checked both ways: refusal must give a message exactly
        // when allows says no.
        for (int v = 0; v <= RegisterNames::field_max(f); ++v) {
            EXPECT_EQ(RegisterCatalog::allows(f, v), c.refused.count(v) == 0) << v;
            EXPECT_EQ(RegisterCatalog::refusal(r, f, v).has_value(), c.refused.count(v) == 1) << v;
        }
        // Values outside the bit width, whether one past the top or negative, are never allowed.
        EXPECT_FALSE(RegisterCatalog::allows(f, RegisterNames::field_max(f) + 1));
        EXPECT_FALSE(RegisterCatalog::allows(f, -1));
    }
    const NamedRegister curset = reg("FLZ710", "CURSET");
    // There are two refusal texts. A value that fits the bits but is not allowed names the allowed
    // range, while a value too wide for the field names its bit count and range.
    EXPECT_EQ(RegisterCatalog::refusal(curset, field(curset, "I_FL"), 31).value_or(QString()),
              QLatin1String("31 is not an allowed value of FLZ710 CURSET I_FL (allowed: 0 to 24)"));
    EXPECT_EQ(RegisterCatalog::refusal(curset, field(curset, "I_TOR"), 8).value_or(QString()),
              QLatin1String("8 does not fit FLZ710 CURSET I_TOR (3 bits: 0 to 7)"));
}

// Reading fields are exempt from the default check, but every settings field's default must be an
// allowed value. Every field, reading or not, must have a non-empty meaning.
TEST(RegisterCatalog, EverySettingsDefaultIsAllowedAndEveryFieldSaysWhatItMeans)
{
    for (const ChipMap& c : RegisterMaps::chips()) {
        for (const RegisterInfo& info : RegisterCatalog::registers(c)) {
            for (const FieldInfo& f : info.fields) {
                SCOPED_TRACE(f.member.toStdString());
                EXPECT_FALSE(f.meaning.isEmpty());
                if (!f.reading) {
                    EXPECT_TRUE(RegisterCatalog::allows(*f.layout, f.default_value)) << f.default_value;
                }
            }
        }
    }
}

// The default byte packs each field's default at its position. For FLZ710 CURSET, I_FL sits at
// bits 7:3 with default 14, and 14 << 3 is 0x70; the remaining 3 comes from I_TOR's default in the
// low three bits, making 0x73.
TEST(RegisterCatalog, DefaultBytesAreWhatTheFieldDefaultsPackTo)
{
    struct Case {
        const char* chip;
        const char* reg;
        int byte;
    };
    const Case cases[] = {
        {"FLZ715", "VRTIM", 0x0F},   {"FLZ715", "CURSET", 0x61},   {"FLZ715", "OUTMOD", 0xB4},
        {"FLZ715", "FLT_INF", 0x08}, {"FLZ715", "INCON", 0x06},    {"FLZ710", "VRTIM", 0x0F},
        {"FLZ710", "CURSET", 0x73},  {"FLZ710", "OUTMOD", 0xA4},   {"FLZ710", "INCON", 0x66},
        {"FLZ710", "AD_MOD", 0x24},  {"FLZ710", "AD_ADC", 0x00},   {"FLZ710", "LOBAT_EN", 0xD0},
        {"FLZ720", "OUTMOD", 0xB8},  {"FLZ720", "GPTIM", 0x4F},    {"FLZ720", "AD_MOD", 0x88},
        {"FLZ720", "LOBAT_EN", 0x18}, {"FLZ720", "LOBAT_CUR", 0x28}, {"FLZ720", "LED1_TX", 0x14},
        {"FLZ720", "LED1_TA", 0x04}, {"FLZ720", "LED_EN", 0x00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.chip) + " " + c.reg);
        EXPECT_EQ(RegisterCatalog::default_byte(*reg(c.chip, c.reg).layout), c.byte);
    }
}

// For each chip, the set of reading fields and the set of registers holding no settings must match
// exactly. Marking or unmarking any field as a reading therefore fails here.
TEST(RegisterCatalog, ReadingsAreTheFaultsAdcResultsLowBatteryCurrentAndReadBacks)
{
    struct Case {
        const char* chip;
        std::set<std::string> readings;          // REGISTER.FIELD
        std::set<std::string> without_settings;  // registers a snapshot does not restore
    };
    const std::vector<Case> cases = {
        {"FLZ710",
         {"FLT_INF.FL_OVP", "FLT_INF.FL_SC", "FLT_INF.FL_OT", "FLT_INF.FL_TO", "FLT_INF.FL_TX1", "FLT_INF.FL_IO2",
          "FLT_INF.FL_IL", "FLT_INF.FL_IDC", "AD_ADC.FL_VB_LO", "AD_ADC.ADC_VAL", "LOBAT_EN.I_VB_LO"},
         {"FLT_INF"}},
        {"FLZ715", {"FLT_INF.OV", "FLT_INF.SC", "FLT_INF.OT", "FLT_INF.TO", "FLT_INF.CL"}, {"FLT_INF"}},
        {"FLZ720",
         {"FLT_INF.FL_OVP", "FLT_INF.FL_SC", "FLT_INF.FL_OT", "FLT_INF.FL_TO", "FLT_INF.FL_TX", "FLT_INF.FL_VB_LO",
          "FLT_INF.FL_IL", "FLT_INF.FL_IDC", "LED1_RBCK.FL_I_FL1", "LED2_RBCK.FL_I_FL2"},
         {"FLT_INF", "LED1_RBCK", "LED2_RBCK"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chip);
        std::set<std::string> readings;
        std::set<std::string> without_settings;
        // Readings are gathered as REGISTER.FIELD from the catalog's own flags, and settings-free
        // registers by mnemonic.
        for (const RegisterInfo& info : RegisterCatalog::registers(chip(c.chip))) {
            for (const FieldInfo& f : info.fields)
                if (f.reading)
                    readings.insert(info.mnemonic.toStdString() + "." + f.name.toStdString());
            if (!info.holds_settings)
                without_settings.insert(info.mnemonic.toStdString());
        }
        EXPECT_EQ(readings, c.readings);
        EXPECT_EQ(without_settings, c.without_settings);
    }
    // The FLZ715's fault register carries one control bit a load writes and no read reports.
    const NamedRegister flt715 = reg("FLZ715", "FLT_INF");
    // The FLZ715 fault register's LED field is writable yet neither reported nor kept as a
    // setting. The decoder test likewise never writes FLT_INF_LED.
    const FieldInfo led = RegisterCatalog::describe(flt715, field(flt715, "LED"));
    EXPECT_TRUE(led.writable);
    EXPECT_FALSE(led.reported);
    EXPECT_FALSE(RegisterCatalog::is_kept_setting(*led.layout));
}

TEST(RegisterCatalog, DescribesARegisterForAPageOfRegisters)
{
    // describe gathers one register's command code and name, default byte, read-only flag and
    // per-field details.
    const RegisterInfo curset = RegisterCatalog::describe(reg("FLZ710", "CURSET"));
    EXPECT_EQ(curset.command, 21);
    EXPECT_EQ(curset.command_name, QLatin1String("FLZ710_MOD_CURSET"));
    EXPECT_EQ(curset.default_byte, 0x73);
    EXPECT_FALSE(curset.read_only);
    ASSERT_EQ(curset.fields.size(), 2u);
    const FieldInfo& i_fl = curset.fields[0];
    EXPECT_EQ(i_fl.name, QLatin1String("I_FL"));
    EXPECT_EQ(i_fl.member, QLatin1String("FLZ710_CURSET_I_FL"));
    // A multi-bit field prints its bits as high:low; a single-bit field prints one number, as the
    // FLZ715 OUTMOD checks below show.
    EXPECT_EQ(i_fl.bits, QLatin1String("7:3"));
    EXPECT_EQ(i_fl.high_bit, 7);
    EXPECT_EQ(i_fl.low_bit, 3);
    EXPECT_EQ(i_fl.default_value, 14);
    EXPECT_EQ(i_fl.allowed, QLatin1String("0 to 24"));
    EXPECT_TRUE(i_fl.writable);
    EXPECT_FALSE(i_fl.reading);

    const RegisterInfo outmod715 = RegisterCatalog::describe(reg("FLZ715", "OUTMOD"));
    // The last field of FLZ715 OUTMOD, MOD, sits at bits 1:0, and the second field sits at bit 5.
    EXPECT_EQ(outmod715.fields.back().member, QLatin1String("OUTMOD_MOD")) << "FLZ715 members have no chip prefix";
    EXPECT_EQ(outmod715.fields.back().bits, QLatin1String("1:0"));
    EXPECT_EQ(outmod715.fields[1].bits, QLatin1String("5"));

    // A read-back register is read-only, and its fields are not writable.
    const RegisterInfo rbck = RegisterCatalog::describe(reg("FLZ720", "LED1_RBCK"));
    EXPECT_TRUE(rbck.read_only);
    EXPECT_FALSE(rbck.fields.front().writable);
}

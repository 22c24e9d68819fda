// The register tables on their own: linked without the register model, the protocol or the
// port, and the texts they give a field's values.

#include "FieldTexts.h"
#include "RegisterCatalog.h"
#include "RegisterNames.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

using R = RegisterValues;

// No library of the port is mapped into a process that uses only the tables.
TEST(RegisterTables, LinkWithoutTheSerialPort)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    const QByteArray mapped = maps.readAll();
    EXPECT_FALSE(mapped.contains("SerialPort")) << mapped.constData();
}

struct TextCase {
    int R::*member;
    int value;
    const char* text;
};

TEST(RegisterTables, FieldValueTextsCarryTheirUnitsSpaced)
{
    const TextCase cases[] = {
        {&R::FLZ710_OUTMOD_IL_PEAK, 0, "1.75 A"},
        {&R::FLZ710_OUTMOD_IL_PEAK, 3, "3.0 A"},
        {&R::FLZ710_CURSET_I_FL, 14, "1000 mA"},
        {&R::FLZ710_CURSET_I_FL, 24, "1500 mA"},
        {&R::FLZ710_AD_MOD_I_ILED, 2, "8.25 mA"},
        {&R::FLZ720_LED1_FL_I_FL1, 1, "12.5 mA"},
        {&R::FLZ720_LED1_FL_I_FL1, 63, "750 mA"},     // capped at the LED's limit
        {&R::FLZ720_LED2_TA_I_TOR2, 31, "200 mA"},
        {&R::FLZ710_VRTIM_FL_TIM, 15, "1600 ms"},
        {&R::VRTIM_TMR, 15, "850 ms"},
        {&R::FLZ720_LOBAT_EN_V_VB_LO, 2, "3.35 V"},
        {&R::FLZ720_LOBAT_EN_V_BATT_WINDOW, 3, "5 ms"},
        {&R::FLZ720_GPTIM_LED_SD, 1, "OFF"},
        {&R::FLZ710_VRTIM_IO2_CFG, 1, "Indicator LED"},
        {&R::OUTMOD_MOD, 2, "Assist Light"},          // the list skips code 1
        {&R::OUTMOD_MOD, 1, ""},
        {&R::FLZ710_CURSET_I_FL, 25, ""},             // beyond the list
        {&R::FLZ710_OUTMOD_STR_LV, 1, ""},            // a plain bit has no texts
    };
    for (const TextCase& c : cases) {
        const RegisterMaps::FieldPlace place = RegisterMaps::place_of(c.member);
        ASSERT_NE(place.field, nullptr);
        SCOPED_TRACE(std::string(place.chip->name) + " " + place.field->name + "=" + std::to_string(c.value));
        EXPECT_EQ(field_value_text(*place.chip, *place.reg, *place.field, c.value).toStdString(), c.text);
    }
}

// A list that lost or gained an entry would shift every text after it onto the wrong code.
TEST(RegisterTables, EveryAllowedValueOfAFieldWithTextsHasOneText)
{
    for (const ChipMap& chip : RegisterMaps::chips())
        for (const NamedRegister& reg : RegisterNames::registers_of(chip))
            for (const FieldLayout* field : RegisterNames::fields_of(*reg.layout)) {
                if (!field->texts)
                    continue;
                SCOPED_TRACE(std::string(chip.name) + " " + reg.layout->mnemonic + " " + field->name);
                const std::vector<int> codes = field_value_codes(chip, *reg.layout, *field);
                EXPECT_EQ(codes.size(), std::size_t(field_value_list(chip, *reg.layout, *field).size()));
                for (int code : codes)
                    EXPECT_TRUE(RegisterCatalog::allows(*field, code)) << code;
                for (int value = 0; value <= RegisterNames::field_max(*field); ++value)
                    if (RegisterCatalog::allows(*field, value))
                        EXPECT_FALSE(field_value_text(chip, *reg.layout, *field, value).isEmpty()) << value;
            }
}

TEST(RegisterTables, SpacedUnit)
{
    const std::pair<const char*, const char*> cases[] = {
        {"1.75A", "1.75 A"}, {"1000mA", "1000 mA"}, {"12.5mA", "12.5 mA"}, {"1600ms", "1600 ms"},
        {"31Hz", "31 Hz"},   {"High Z", "High Z"},  {"Disabled", "Disabled"}, {"Ext. Voltage", "Ext. Voltage"},
    };
    for (const auto& [window, spaced] : cases)
        EXPECT_EQ(spaced_unit(QString::fromLatin1(window)).toStdString(), spaced) << window;
}

}  // namespace

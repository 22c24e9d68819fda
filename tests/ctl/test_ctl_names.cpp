// Registers and fields as a user types them, and the choice of the board's port.

#include "BoardPorts.h"
#include "CtlError.h"
#include "FrameTrace.h"
#include "RegisterNames.h"

#include <gtest/gtest.h>

namespace {

const Chip_Map& chip(const char* name) { return *Register_Names::chip_by_name(QString::fromLatin1(name)); }

// Runs `f` and returns the exit code and message of the Ctl_Error it throws; code -1 when none.
template <typename F>
std::pair<int, QString> error_of(F f)
{
    try {
        f();
    } catch (const Ctl_Error& error) {
        return {error.exit_code(), error.message()};
    }
    return {-1, QString()};
}

}  // namespace

TEST(CtlNames, RegistersByNameCaseInsensitiveChipPrefixOptional)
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
        const Named_Register reg = Register_Names::on_chip(QString::fromLatin1(c.typed), chip(c.chip));
        EXPECT_EQ(reg.title(), QLatin1String(c.title));
        EXPECT_EQ(reg.command(), c.command);
    }
}

TEST(CtlNames, UnknownNamesAreUsageErrorsWithTheClosestNames)
{
    const auto [code, message] = error_of([] { Register_Names::candidates(QStringLiteral("outmd")); });
    EXPECT_EQ(code, Exit_Code::USAGE);
    EXPECT_TRUE(message.contains(QLatin1String("did you mean OUTMOD"))) << message.toStdString();

    const auto [code2, message2] = error_of([] { Register_Names::candidates(QStringLiteral("led1fl")); });
    EXPECT_EQ(code2, Exit_Code::USAGE);
    EXPECT_TRUE(message2.contains(QLatin1String("LED1_FL"))) << message2.toStdString();

    // A chip prefix narrows the suggestions to that chip's registers.
    const auto [code3, message3] = error_of([] { Register_Names::candidates(QStringLiteral("flz710_lobat_cur")); });
    EXPECT_EQ(code3, Exit_Code::USAGE);
    EXPECT_TRUE(message3.contains(QLatin1String("LOBAT_EN"))) << message3.toStdString();
}

TEST(CtlNames, AnotherChipsRegisterIsAChipError)
{
    for (const char* typed : {"LED1_FL", "flz720_outmod", "GPTIM"}) {
        SCOPED_TRACE(typed);
        const auto [code, message] =
            error_of([&] { Register_Names::on_chip(QString::fromLatin1(typed), chip("FLZ710")); });
        EXPECT_EQ(code, Exit_Code::BOARD);
        EXPECT_TRUE(message.contains(QLatin1String("FLZ720"))) << message.toStdString();
        EXPECT_TRUE(message.contains(QLatin1String("FLZ710 (0x22)"))) << message.toStdString();
    }
}

TEST(CtlNames, FieldsByOwnNameOrWithRegisterAndChipPrefix)
{
    const Named_Register outmod = Register_Names::on_chip(QStringLiteral("outmod"), chip("FLZ710"));
    for (const char* typed : {"IL_PEAK", "il_peak", "outmod_il_peak", "FLZ710_OUTMOD_IL_PEAK"}) {
        SCOPED_TRACE(typed);
        const Field_Layout& f = Register_Names::field(outmod, QString::fromLatin1(typed));
        EXPECT_EQ(QLatin1String(f.name), QLatin1String("IL_PEAK"));
        EXPECT_EQ(f.position, 6);
        EXPECT_EQ(Register_Names::field_max(f), 3);
        EXPECT_EQ(Register_Names::field_value(f, 0xE6), 3);
        EXPECT_EQ(Register_Names::field_mask(f), 0xC0);
    }
    // FLZ715 OUTMOD has a field MOD: its name must not be eaten as a register prefix.
    const Named_Register outmod715 = Register_Names::on_chip(QStringLiteral("outmod"), chip("FLZ715"));
    EXPECT_EQ(QLatin1String(Register_Names::field(outmod715, QStringLiteral("outmod_mod")).name), QLatin1String("MOD"));

    const auto [code, message] = error_of([&] { Register_Names::field(outmod, QStringLiteral("il_pk")); });
    EXPECT_EQ(code, Exit_Code::USAGE);
    EXPECT_TRUE(message.contains(QLatin1String("did you mean IL_PEAK"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QLatin1String("LED_MOD"))) << "the register's fields are listed";
}

TEST(CtlNames, FaultRegistersAreTheDecodersFaultAnswers)
{
    for (const Chip_Map& c : Register_Maps::chips()) {
        QStringList faults;
        for (const Named_Register& reg : Register_Names::registers_of(c))
            if (Register_Names::is_fault_register(*reg.layout))
                faults << reg.title();
        EXPECT_EQ(faults, QStringList{QLatin1String(c.name) + QStringLiteral(" FLT_INF")});
    }
}

TEST(CtlPorts, DefaultPortIsTheOnlyBoardFound)
{
    const HardwarePort a{QStringLiteral("/dev/ttyACM0"), QStringLiteral("USB VID:PID=2341:0043")};
    const HardwarePort b{QStringLiteral("/dev/ttyACM1"), QStringLiteral("USB VID:PID=0D28:0204")};
    EXPECT_EQ(Board_Ports::choose(QStringLiteral("/dev/pts/7"), {a, b}), QLatin1String("/dev/pts/7"));
    EXPECT_EQ(Board_Ports::choose(std::nullopt, {b}), QLatin1String("/dev/ttyACM1"));

    const auto [none, none_text] = error_of([] { Board_Ports::choose(std::nullopt, {}); });
    EXPECT_EQ(none, Exit_Code::BOARD);
    EXPECT_TRUE(none_text.contains(QLatin1String("--port"))) << none_text.toStdString();

    const auto [several, several_text] = error_of([&] { Board_Ports::choose(std::nullopt, {a, b}); });
    EXPECT_EQ(several, Exit_Code::USAGE);
    EXPECT_TRUE(several_text.contains(QLatin1String("/dev/ttyACM0")) && several_text.contains(QLatin1String("/dev/ttyACM1")))
        << several_text.toStdString();
}

TEST(CtlTrace, NamesCodesAndRebuildsReceivedFrames)
{
    EXPECT_EQ(Frame_Trace::code_name(5), QLatin1String("FLZ7XX_MOD_DEVID"));
    EXPECT_EQ(Frame_Trace::code_name(24), QLatin1String("FLZ710_MOD_OUTMOD_RSP"));
    EXPECT_EQ(Frame_Trace::code_name(90), QLatin1String("FLZ7XX_MOD_CMD_TXMASK"));
    EXPECT_EQ(Frame_Trace::code_name(65), QLatin1String("unknown code 65"));
    const FP_Record answer{{6, 2, 0, 0x22}, CRC_Pair{0x24, 0x45}};
    EXPECT_EQ(Frame_Trace::hex_bytes(Frame_Trace::frame_bytes(answer)), QLatin1String("AF FF 06 02 00 22 FF AF 24 45"));
}

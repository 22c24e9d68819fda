// Every control of every page, operated as a user does on the real window connected to the
// simulated board, and the exact frame each one makes the board receive (command, D0, D1);
// the controls that must write nothing; the strobe pulse and the software-strobe flash with the
// real timer; PWM on the FLZ720.
#include "FLZ7XXSystem.h"
#include "FieldControls.h"
#include "Frame_Protocol_Parser.h"
#include "MainWindow.h"
#include "PyLedIndicator.h"
#include "PyStyledWidgets.h"
#include "PyTextPushButton.h"
#include "PyToggle.h"
#include "RegisterClass.h"
#include "RegisterNames.h"
#include "RegisterTableModel.h"
#include "RegistersPage.h"
#include "ShellWidgets.h"
#include "SimProcess.h"
#include "System_Mod.h"
#include "WindowTestSupport.h"
#include "ChipWindowTest.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include <functional>

using namespace window_test;

namespace {

// The fixture adds nothing of its own. connect, run, w, framesOf, userFrames and sim_ all come
// through ChipWindowTest or the window_test namespace, and this subclass only gives the suite its
// own name.
class WindowChips : public ChipWindowTest {};

TEST_F(WindowChips, Flz710EveryControlWritesItsRegister)
{
    // ASSERT_NO_FATAL_FAILURE makes a fatal failure inside the connect helper end this test.
    // Without it, the steps below would go on against a window that never connected.
    ASSERT_NO_FATAL_FAILURE(connect("710", "FLZ710 Connected"));
    // The poll has brought the ADC and low-battery registers in, whose fields the loads carry.
    ASSERT_TRUE(waitFor([&] {
        // waitFor keeps calling the predicate until it holds or gives up. Both labels are filled
        // only from poll answers, so this proves at least one full poll round has been processed.
        return w().ADCValueReadValueLabel->text() == "0b1001" && w().VBATValue->text() == "800mA";
    }));
    // A latched fault holds the poll, so no later read-back changes those fields under the table.
    const RecordFields fault{26, 2, 0, 0x01};
    // The record goes straight into process_data, with its CRC built by the parser's own 16-bit
    // generator and folded to 8 bits. It is therefore handled like an answer from the board.
    w().process_data(FP_Record{fault, Frame_Protocol_Parser::FP_CRC_16bit_to_8_bit(
                                          Frame_Protocol_Parser::crc16_mcrf4xx_gen(fault))});
    // The lamp being on shows the record was accepted and the fault latched before any control is
    // operated.
    ASSERT_EQ(w().PDC_LED->accessibleDescription(), "on");
    // Identifying again, even another chip in between, leaves one handler per control.
    w().build_720_ui();
    w().build_710_ui();
    using MW = MainWindow;
    // Steps run in order and each expects exactly the listed frames, so an empty list means the
    // control must send nothing. Bytes carry earlier steps' bits: register 23 goes 0xA7, then 0x27
    // (top bit cleared), then 0x07, then 0x03. A slider move whose shown value does not change
    // writes nothing: FlashSlider at 56 and 58 still shows 1000mA, and only 59 (1050mA) writes
    // register 21.
    run({
        {"mode 5V Output", clickOn(&MW::FLZ710Output5VButton), {write(23, 0xA5)}},
        {"mode Flash", clickOn(&MW::FLZ710FlashButton), {write(23, 0xA7)}},
        {"mode Flash again", clickOn(&MW::FLZ710FlashButton), {write(23, 0xA7)}},
        {"soft inductor peak limit off", clickOn(&MW::SoftInductorPeakLimit_Toggle), {write(33, 0x50)}},
        {"inductor peak 1.75A", chooseIn(&MW::InductorPeakCurrCbox, 0), {write(23, 0x27)}},
        {"strobe trigger Edge", clickOn(&MW::StrobeTriggerToggle), {write(23, 0x07)}},
        {"strobe mode SW", clickOn(&MW::StrobeModeToggle), {write(23, 0x03)}},
        {"strobe polarity Low", clickOn(&MW::StrobePolarityToggle), {write(29, 0x04)}},
        {"flash timer 900ms", dragTo(&MW::FlashTimerSlider, 50), {write(19, 0x08)}},
        {"flash timer 51 still 900ms", dragTo(&MW::FlashTimerSlider, 51), {}},
        {"GPIO1 TxMask1", chooseIn(&MW::Gpio1_CmpLvlCBox, 2), {write(19, 0x28)}},
        {"GPIO2 Indicator LED", chooseIn(&MW::Gpio2CBox, 1), {write(19, 0x68)}},
        {"flash 56 still 1000mA", dragTo(&MW::FlashSlider, 56), {}},
        {"flash 58 still 1000mA", dragTo(&MW::FlashSlider, 58), {}},
        {"flash 1050mA", dragTo(&MW::FlashSlider, 59), {write(21, 0x7B)}},
        {"torch/assist 200mA", dragTo(&MW::Torch_AssistSlider, 99), {write(21, 0x7F)}},
        {"TxMask1 100mA", dragTo(&MW::TxMask1Slider, 0), {write(27, 0x60)}},
        {"TxMask2 850mA", dragTo(&MW::TxMask2Slider, 99), {write(27, 0xF0)}},
        {"switching frequency 1.5MHz", clickOn(&MW::SwitchingFrequency_Toggle), {write(29, 0x44)}},
        {"dynamic OVP on", clickOn(&MW::DynamicOVP_Toggle), {write(29, 0xC4)}},
        {"frequency foldback on", clickOn(&MW::FreqFb_Toggle), {write(23, 0x13)}},
        {"DC limit enable on", clickOn(&MW::IL_DC_ENToggle), {write(29, 0xC5)}},
        {"indicator LED 11mA", chooseIn(&MW::ILEDCurrCbox, 3), {write(29, 0xDD)}},
        {"DC current limit 1.5A", chooseIn(&MW::InputDCCbox, 0), {write(29, 0xD9)}},
        {"ADC Die Temp", chooseIn(&MW::ADCSelectCbox, 2), {write(31, 0x26)}},
        {"low battery 3.6V", chooseIn(&MW::V_VB_LO_Cbox, 7), {write(33, 0x57)}},
        {"strobe duration 800", dragTo(&MW::StrobeDurationSlider, 800), {}},
        {"TxMask2 line on", clickOn(&MW::TxMask2Toggle), {line(86, 1)}},
        {"TxMask1 line on", clickOn(&MW::TxMask1Toggle), {line(90, 1)}},
        {"Torch line on", clickOn(&MW::Gpio1Toggle), {line(90, 1)}},
        {"Torch line off", clickOn(&MW::Gpio1Toggle), {line(90, 2)}},
        {"TxMask2 line off", clickOn(&MW::TxMask2Toggle), {line(86, 2)}},
    });
    // The strobe duration slider wrote no frame, yet its label still follows the position.
    EXPECT_EQ(w().StrobeDurationValue->text(), "800ms");
    // The torch/assist step rewrote register 21 afterwards, but the flash label keeps the value
    // its own slider last set.
    EXPECT_EQ(w().FlashValue->text(), "1050mA");
    // The TX2 lamp's tooltip follows the GPIO2 function chosen at index 1 above.
    EXPECT_EQ(w().TX2_LED->toolTip(), "ILED");
    // Choosing index 2 sets another bit of register 19 (0x68 to 0xA8), and the tooltip switches
    // with it.
    run({{"GPIO2 TxMask2", chooseIn(&MainWindow::Gpio2CBox, 2), {write(19, 0xA8)}}});
    EXPECT_EQ(w().TX2_LED->toolTip(), "TXMASK2");
}

// On the FLZ715 the same widgets drive other registers. Clicking a control the chip has no field
// for must send nothing at all.
TEST_F(WindowChips, Flz715EveryEnabledControlWritesAndTheOthersCannot)
{
    ASSERT_NO_FATAL_FAILURE(connect("715", "FLZ715 Connected"));
    // Building the 710 pages first shows that the 715 build replaces whatever the 710 build
    // connected, rather than adding to it.
    w().build_710_ui();
    w().build_715_ui();
    using MW = MainWindow;
    // The ReadFaults button sends a read of register 15, not a write. The toggles named for other
    // functions write the 715's fields, so SwitchingFrequency_Toggle and
    // SoftInductorPeakLimit_Toggle both land in register 17.
    run({
        {"mode Assist Light", chooseIn(&MW::OutputModeCbox, 1), {write(13, 0xBE)}},
        {"mode Standby", chooseIn(&MW::OutputModeCbox, 0), {write(13, 0xBC)}},
        {"mode Flash", chooseIn(&MW::OutputModeCbox, 2), {write(13, 0xBF)}},
        {"inductor peak 1.25A", chooseIn(&MW::InductorPeakCurrCbox, 0), {write(13, 0x3F)}},
        {"strobe trigger off", clickOn(&MW::StrobeTriggerToggle), {write(13, 0x1F)}},
        {"torch enable off", clickOn(&MW::StrobeModeToggle), {write(13, 0x0F)}},
        {"comparator 4.0V", chooseIn(&MW::Gpio1_CmpLvlCBox, 2), {write(9, 0x2F)}},
        {"flash timer 250ms", chooseIn(&MW::FlashTimerCbox, 3), {write(9, 0x23)}},
        {"flash 500mA", chooseIn(&MW::FlashCbox, 15), {write(11, 0xF1)}},
        {"torch/assist 160mA", chooseIn(&MW::Torch_AssistCbox, 7), {write(11, 0xF7)}},
        {"Clear Faults reads", clickOn(&MW::ReadFaults), {read(15)}},
        {"TxMask enable off", clickOn(&MW::SwitchingFrequency_Toggle), {write(17, 0x04)}},
        {"strobe polarity off", clickOn(&MW::SoftInductorPeakLimit_Toggle), {write(17, 0x00)}},
        {"LED enable off", clickOn(&MW::LED1_Toggle), {write(13, 0x07)}},
        {"TxMask1 line on", clickOn(&MW::TxMask1Toggle), {line(86, 1)}},
        {"GPIO drives nothing", clickOn(&MW::Gpio1Toggle), {}},
        {"strobe enable disabled", clickOn(&MW::StrobePolarityToggle), {}},
        {"dynamic OVP disabled", clickOn(&MW::DynamicOVP_Toggle), {}},
        {"frequency foldback disabled", clickOn(&MW::FreqFb_Toggle), {}},
        {"DC limit disabled", clickOn(&MW::IL_DC_ENToggle), {}},
        {"TxMask2 line disabled", clickOn(&MW::TxMask2Toggle), {}},
        {"GPIO2 list disabled", clickOn(&MW::Gpio2CBox), {}},
        {"TxMask1 list disabled", clickOn(&MW::Txmask1Cbox), {}},
        {"low battery list disabled", clickOn(&MW::V_VB_LO_Cbox), {}},
    });
    // The disabled toggle stays disabled after being clicked, which is why that step sent nothing.
    EXPECT_FALSE(w().StrobePolarityToggle->isEnabled());
    // The strobe-mode toggle is relabelled for the 715's torch enable.
    EXPECT_EQ(w().StrobeModeLabel->text(), "Torch Enable");
    // A field the 715 lacks shows dashes instead of a value.
    EXPECT_EQ(w().TxMask2_Label->text(), "----------");
}

TEST_F(WindowChips, Flz720EveryControlWritesItsRegister)
{
    ASSERT_NO_FATAL_FAILURE(connect("720", "FLZ720 Connected"));
    w().build_715_ui();
    w().build_720_ui();
    using MW = MainWindow;
    run({
        {"mode Assist Light", clickOn(&MW::FLZ720AssistLightButton), {write(35, 0xBA)}},
        {"mode Independent Trigger, timeout enable", clickOn(&MW::FLZ720ITTEButton), {write(35, 0xBC)}},
    });
    // In independent trigger mode with timeout enabled, the strobe duration slider is disabled.
    EXPECT_FALSE(w().StrobeDurationSlider->isEnabled());
    run({
        {"mode Flash", clickOn(&MW::FLZ720FlashButton), {write(35, 0xBB)}},
    });
    // Returning to Flash mode enables it again.
    EXPECT_TRUE(w().StrobeDurationSlider->isEnabled());
    // The soft inductor peak limit writes its bit inverted: checked writes 0x08, unchecked 0x88.
    // The LED sliders are quantized, so LED1 flash at 99 writes 63 while 98 and 94 write nothing.
    // LED1 torch at 48 writes 15 and at 49 writes 16, then 75 and 99 add nothing. In single mode
    // LED2 on clears LED1 (0x02). Switching to dual sends nothing, and from then on LED1 drives
    // both bits (0x03, then 0x00).
    run({
        {"mode 5V Output", clickOn(&MW::FLZ720Output5VButton), {write(35, 0xB9)}},
        {"mode Independent Trigger, timeout disable", clickOn(&MW::FLZ720ITTDButton), {write(35, 0xBD)}},
        {"mode 5V Output + Torch", clickOn(&MW::FLZ7205VTorchButton), {write(35, 0xBE)}},
        {"mode Standby", clickOn(&MW::FLZ720StandbyButton), {write(35, 0xB8)}},
        {"soft inductor peak limit on writes 0", clickOn(&MW::SoftInductorPeakLimit_Toggle), {write(39, 0x08)}},
        {"soft inductor peak limit off writes 1", clickOn(&MW::SoftInductorPeakLimit_Toggle), {write(39, 0x88)}},
        {"soft inductor peak limit on", clickOn(&MW::SoftInductorPeakLimit_Toggle), {write(39, 0x08)}},
        {"inductor peak 3.5A", chooseIn(&MW::InductorPeakCurrCbox, 3), {write(35, 0xF8)}},
        {"strobe trigger Edge", clickOn(&MW::StrobeTriggerToggle), {write(35, 0xD8)}},
        {"strobe mode SW", clickOn(&MW::StrobeModeToggle), {write(35, 0xC8)}},
        {"strobe polarity Low", clickOn(&MW::StrobePolarityToggle), {write(35, 0xC0)}},
        {"strobe mode HW", clickOn(&MW::StrobeModeToggle), {write(35, 0xD0)}},
        {"flash timer 100ms", dragTo(&MW::FlashTimerSlider, 0), {write(37, 0x40)}},
        {"GPIO1 Torch (No Filter)", chooseIn(&MW::Gpio1_CmpLvlCBox, 3), {write(37, 0x70)}},
        {"LED shutdown OFF", chooseIn(&MW::LedSdCBox, 1), {write(37, 0xF0)}},
        {"LED1 flash 750mA", dragTo(&MW::LED1FlashSlider, 99), {write(45, 63)}},
        {"LED1 flash 98 still 750mA", dragTo(&MW::LED1FlashSlider, 98), {}},
        {"LED1 flash 94 still 750mA", dragTo(&MW::LED1FlashSlider, 94), {}},
        {"LED1 torch 187.5mA", dragTo(&MW::LED1TorchAssistSlider, 48), {write(49, 15)}},
        {"LED1 torch 200mA", dragTo(&MW::LED1TorchAssistSlider, 49), {write(49, 16)}},
        {"LED1 torch 75 still 200mA", dragTo(&MW::LED1TorchAssistSlider, 75), {}},
        {"LED1 torch 99 still 200mA", dragTo(&MW::LED1TorchAssistSlider, 99), {}},
        {"LED1 TxMask 0mA", dragTo(&MW::LED1TxmaskSlider, 0), {write(47, 0)}},
        {"LED2 flash 237.5mA", dragTo(&MW::LED2FlashSlider, 30), {write(51, 19)}},
        {"LED2 torch 200mA", dragTo(&MW::LED2TorchAssistSlider, 99), {write(55, 31)}},
        {"LED2 TxMask 475mA", dragTo(&MW::LED2TxmaskSlider, 60), {write(53, 38)}},
        {"Read LED1", clickOn(&MW::ReadLED1), {read(59)}},
        {"Read LED2", clickOn(&MW::ReadLED2), {read(61)}},
        {"switching frequency 1.5MHz", clickOn(&MW::SwitchingFrequency_Toggle), {write(39, 0x28)}},
        {"dynamic OVP on", clickOn(&MW::DynamicOVP_Toggle), {write(39, 0x68)}},
        {"frequency foldback on", clickOn(&MW::FreqFb_Toggle), {write(39, 0x78)}},
        {"DC limit enable on", clickOn(&MW::IL_DC_ENToggle), {write(39, 0x79)}},
        {"DC current limit 2.75A", chooseIn(&MW::InputDCCbox, 7), {write(39, 0x7F)}},
        {"low battery 3.45V", chooseIn(&MW::V_VB_LO_Cbox, 4), {write(41, 0x1C)}},
        {"low battery window disabled", chooseIn(&MW::VBAT_Window_Cbox, 0), {write(41, 0x04)}},
        {"low battery current 125mA", chooseIn(&MW::VBATValueCbox, 10), {write(43, 10)}},
        {"single: LED1 on", clickOn(&MW::LED1_Toggle), {write(63, 0x01)}},
        {"single: LED2 on turns LED1 off", clickOn(&MW::LED2_Toggle), {write(63, 0x02)}},
        {"single: LED2 off", clickOn(&MW::LED2_Toggle), {write(63, 0x00)}},
        {"dual", clickOn(&MW::Single_Dual_Toggle), {}},
        {"dual: LED1 on turns both on", clickOn(&MW::LED1_Toggle), {write(63, 0x03)}},
        {"dual: LED1 off turns both off", clickOn(&MW::LED1_Toggle), {write(63, 0x00)}},
        {"GPIO line on", clickOn(&MW::Gpio1Toggle), {line(86, 1)}},
        {"GPIO line off", clickOn(&MW::Gpio1Toggle), {line(86, 2)}},
    });
    EXPECT_EQ(w().LED1TorchAssistValue->text(), "200mA");
    // The register model holds 16, the last value written, not a value for the slider's final
    // position of 99.
    EXPECT_EQ(w().Registers->FLZ720_LED1_TA_I_TOR1, 16);
    // LED2 is off because the dual-mode LED1 off turned both LEDs off.
    EXPECT_FALSE(w().LED2_Toggle->isChecked());
}

TEST_F(WindowChips, Flz720PwmHasOneEnableForBothLines)
{
    ASSERT_NO_FATAL_FAILURE(connect("720", "FLZ720 Connected"));
    using MW = MainWindow;
    // Register 71 is the single PWM enable. The first line switched on sends the enable (0, 1) and
    // then its settings. The second line sends only its settings, and switching GPIO2 off sends
    // one disable that stops both. The duty bytes 127, 252 and 25 for 50, 99 and 10 % each equal
    // 255 times the percentage over 100, rounded down.
    run({
        {"strobe PWM on", clickOn(&MW::Strobe2Toggle), {pwm(71, 0, 1), pwm(69, 31, 2)}},
        {"GPIO2 PWM on: no second enable", clickOn(&MW::Gpio2Toggle), {pwm(67, 31, 2)}},
        {"strobe frequency released at 100", dragTo(&MW::PwmStrobeFreqSlider, 100), {pwm(69, 100, 2)}},
        {"strobe duty released at 50", dragTo(&MW::PwmStrobeDutyCycleSlider, 50), {pwm(69, 100, 127)}},
        {"GPIO2 duty released at 99", dragTo(&MW::PwmGpioDutyCycleSlider, 99), {pwm(67, 31, 252)}},
        {"GPIO2 PWM off stops both", clickOn(&MW::Gpio2Toggle), {pwm(71, 0, 2)}},
    });
    // Because the enable is shared, the strobe PWM toggle is unchecked as well.
    EXPECT_FALSE(w().Strobe2Toggle->isChecked());
    // Both labels keep the values last released while PWM was on.
    EXPECT_EQ(w().PwmStrobeFreqValue->text(), "100Hz");
    EXPECT_EQ(w().PwmStrobeDutyCycleValue->text(), "50%");
    // While PWM is off, a released slider sends the disable frame again rather than settings.
    // Switching the strobe PWM on re-enables it and sends the kept frequency 100 and duty 127.
    run({
        {"GPIO2 frequency released while off", dragTo(&MW::PwmGpioFreqSlider, 200), {pwm(71, 0, 2)}},
        {"strobe PWM on again enables again", clickOn(&MW::Strobe2Toggle), {pwm(71, 0, 1), pwm(69, 100, 127)}},
        {"strobe duty released at 10", dragTo(&MW::PwmStrobeDutyCycleSlider, 10), {pwm(69, 100, 25)}},
    });
    // The frequency released while off is still shown.
    EXPECT_EQ(w().PwmGpioFreqValue->text(), "200Hz");
    // A slider moved in code (a value shown from the chip) writes nothing and keeps its label;
    // the position reaches the chip at the next release or key step.
    const auto silent = framesOf([](MainWindow& m) { m.PwmStrobeFreqSlider->setValue(150); });
    EXPECT_TRUE(silent.empty()) << describe(silent);
    EXPECT_EQ(w().PwmStrobeFreqValue->text(), "100Hz");
    // A key step is the user's choice, as a release is: one settings frame with the new position.
    run({{"strobe frequency stepped up by a key", [](MainWindow& m) { QTest::keyClick(m.PwmStrobeFreqSlider, Qt::Key_Right); },
          {pwm(69, 151, 25)}}});
    // setValue left the slider at 150, so one Right step reaches 151. The frame carries that value
    // with the duty of 25 unchanged.
    EXPECT_EQ(w().PwmStrobeFreqValue->text(), "151Hz");
}

TEST_F(WindowChips, StrobePulseEndsAfterItsDurationOrAtOnceWhenUnchecked)
{
    ASSERT_NO_FATAL_FAILURE(connect("710", "FLZ710 Connected"));
    // A pulse at the full 1600 ms: STROBE on, then off by the timer, which also ends the LED
    // output and returns the Flash mode to Standby without writing either.
    run({{"mode Flash", clickOn(&MainWindow::FLZ710FlashButton), {write(23, 0xA7)}},
         {"LED 1 enable", clickOn(&MainWindow::LED1_Toggle), {write(23, 0xAF)}}});
    // Timing starts before the click, so the elapsed time covers the whole pulse.
    QElapsedTimer pulse;
    pulse.start();
    run({{"strobe on", clickOn(&MainWindow::StrobeToggle), {line(88, 1)}}});
    // The timer runs for the full strobe duration, so the pulse lasts 1600 ms.
    EXPECT_EQ(w().strobe_timer->interval(), 1600);
    // This waits until the board's most recent user frame is the STROBE off that the timer sends.
    ASSERT_TRUE(waitFor([&] {
        const auto frames = userFrames(*sim_);
        return !frames.empty() && frames.back() == line(88, 2);
    }));
    // The check allows 50 ms less than the 1600 ms interval.
    EXPECT_GE(pulse.elapsed(), 1550);
    EXPECT_FALSE(w().StrobeToggle->isChecked());
    EXPECT_FALSE(w().LED1_Toggle->isChecked());
    EXPECT_TRUE(w().FLZ710StandbyButton->isChecked());
    // The model shows output disabled and the LED mode set back, although no frame wrote either
    // value.
    EXPECT_EQ(w().Registers->FLZ710_OUTMOD_OUTPUT_EN, 0);
    EXPECT_EQ(w().Registers->FLZ710_OUTMOD_LED_MOD, 3);

    // Unchecked early: STROBE off at once; the expiry still comes but sends nothing more.
    run({{"strobe on", clickOn(&MainWindow::StrobeToggle), {line(88, 1)}},
         {"strobe off early", clickOn(&MainWindow::StrobeToggle), {line(88, 2)}}});
    // Unchecking early sent the off frame but left the timer running.
    ASSERT_TRUE(w().strobe_timer->isActive());
    // The simulator's log length marks where this part's frames begin, so describe reports only
    // frames after it.
    const int from = static_cast<int>(sim_->logLines().size());
    ASSERT_TRUE(waitFor([&] { return !w().strobe_timer->isActive(); }));
    // framesOf with an empty action collects anything still arriving. The timer's expiry after an
    // early off must add no frame.
    EXPECT_EQ(framesOf([](MainWindow&) {}), std::vector<WireFrame>{}) << describe(userFrames(*sim_, from));

    // "SW" strobe mode: the LED enable starts a flash of the flash timer's length.
    run({{"strobe mode SW", clickOn(&MainWindow::StrobeModeToggle), {write(23, 0xA3)}},
         {"flash timer 100ms", dragTo(&MainWindow::FlashTimerSlider, 0), {write(19, 0x00)}},
         {"LED 1 enable starts the flash", clickOn(&MainWindow::LED1_Toggle), {write(23, 0xAB)}}});
    // In SW mode the timer takes the flash timer's length, and slider 0 means 100 ms.
    EXPECT_EQ(w().strobe_timer->interval(), 100);
    // The LED enable unchecks itself when that timer expires.
    EXPECT_TRUE(waitFor([&] { return !w().LED1_Toggle->isChecked(); }));
    EXPECT_EQ(w().Registers->FLZ710_OUTMOD_OUTPUT_EN, 0);
}

// The window ends a flash on its pages without writing (LED enables off, Flash back to
// Standby), as the chip itself does: a Read all afterwards finds the chip holding what each
// page control of those registers shows, after a strobe pulse and after a software-strobe flash.
TEST_F(WindowChips, AfterAFlashAReadAllFindsWhatThePagesShow)
{
    using MW = MainWindow;
    // Each case lists its chip, the user actions that start a flash, a predicate for the flash
    // having ended, and the registers whose fields are compared after Read all.
    const struct {
        const char* what;
        const char* chip;
        const char* label;
        std::vector<std::function<void(MainWindow&)>> flash;
        std::function<bool(MainWindow&)> ended;
        std::vector<const char*> registers;
    } cases[] = {
        {"FLZ710, strobe pulse", "710", "FLZ710 Connected",
         {clickOn(&MW::FLZ710FlashButton), clickOn(&MW::LED1_Toggle), dragTo(&MW::StrobeDurationSlider, 50),
          clickOn(&MW::StrobeToggle)},
         [](MainWindow& m) { return !m.StrobeToggle->isChecked(); }, {"OUTMOD"}},
        {"FLZ710, software strobe", "710", "FLZ710 Connected",
         {clickOn(&MW::FLZ710FlashButton), clickOn(&MW::StrobeModeToggle), dragTo(&MW::FlashTimerSlider, 0),
          clickOn(&MW::LED1_Toggle)},
         [](MainWindow& m) { return !m.LED1_Toggle->isChecked(); }, {"OUTMOD"}},
        {"FLZ720, strobe pulse on both LEDs", "720", "FLZ720 Connected",
         {clickOn(&MW::FLZ720FlashButton), clickOn(&MW::Single_Dual_Toggle), clickOn(&MW::LED2_Toggle),
          dragTo(&MW::StrobeDurationSlider, 50), clickOn(&MW::StrobeToggle)},
         [](MainWindow& m) { return !m.StrobeToggle->isChecked(); }, {"OUTMOD", "LED_EN"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case connects afresh and ends by disconnecting, so no state passes between cases.
        ASSERT_NO_FATAL_FAILURE(connect(c.chip, c.label));
        // framesOf runs each action in turn; the frames it returns are not needed here.
        for (const auto& act : c.flash)
            framesOf(act);
        // LED1 checked proves the flash really started before the test waits for its end.
        ASSERT_TRUE(w().LED1_Toggle->isChecked());
        ASSERT_TRUE(waitFor([&] { return c.ended(w()); }));
        // The strobe's off frame, sent once the pulse has ended, has reached the board.
        framesOf([](MainWindow&) {});
        // The spy is attached before read_all so that a quick operationFinished is not missed.
        QSignalSpy finished(w().RegistersFrame, &RegistersPage::operationFinished);
        ASSERT_TRUE(w().RegistersFrame->read_all());
        ASSERT_TRUE(waitFor([&] { return !finished.isEmpty(); }));
        // The chip map is looked up from the DEVID the window identified.
        const ChipMap& chip = *RegisterNames::chip_by_devid(w().Registers->DEVID);
        for (const char* name : c.registers) {
            const NamedRegister reg = RegisterNames::on_chip(QLatin1String(name), chip).found.front();
            // The table's byte comes from the Read all, so it is what the chip holds.
            const std::optional<int> held = w().RegistersFrame->table->read_byte(*reg.layout);
            ASSERT_TRUE(held.has_value()) << name;
            // Only fields that have a bound page control are compared, and the rest are skipped.
            // Each control's shown value must equal the field cut out of the read byte.
            for (const FieldLayout* field : RegisterNames::fields_of(*reg.layout)) {
                if (const Binding* control = FieldControls::find(chip, field->member)) {
                    EXPECT_EQ(control->shown(w()), RegisterNames::field_value(*field, *held)) << name << "." << field->name;
                }
            }
        }
        // Both LED enables were turned off by the window alone, matching the bits just read.
        EXPECT_FALSE(w().LED1_Toggle->isChecked());
        EXPECT_FALSE(w().LED2_Toggle->isChecked());
        click(w().ConnectButton);
        ASSERT_TRUE(waitFor([&] { return !w().ConnectButton->isChecked() && !w().SlidingFrame->isEnabled(); }));
        // This case's simulated board is dropped before the next case connects.
        sim_.reset();
    }
}

TEST_F(WindowChips, IndependentTriggerStartsNoTimer)
{
    ASSERT_NO_FATAL_FAILURE(connect("720", "FLZ720 Connected"));
    run({{"mode Independent Trigger", clickOn(&MainWindow::FLZ720ITTEButton), {write(35, 0xBC)}},
         {"strobe on", clickOn(&MainWindow::StrobeToggle), {line(88, 1)}}});
    // Independent trigger mode starts no strobe timer, unlike the pulse above.
    EXPECT_FALSE(w().strobe_timer->isActive());
    // Past the strobe duration the strobe is still on: only the user ends it.
    QTest::qWait(2000);
    // Two seconds is past the 1600 ms default duration, yet the strobe stays on.
    EXPECT_TRUE(w().StrobeToggle->isChecked());
    // Only the user's click sends the STROBE off.
    run({{"strobe off", clickOn(&MainWindow::StrobeToggle), {line(88, 2)}}});
}

}  // namespace

// The Output Control page: the timed strobe pulse, the torch and TxMask lines, and the FLZ720's
// PWM on its strobe and GPIO2 lines, all switched off when the connection ends. The strobe timer
// also ends the software-strobe flash.

#include "MainWindow.h"

#include "OutputSwitches.h"
#include "PyStyledWidgets.h"
#include "PyTextPushButton.h"
#include "PyToggle.h"
#include "RegisterClass.h"

#include <QSignalBlocker>

namespace {
using OutputSwitches::Line;
using OutputSwitches::PwmLine;
constexpr int kOn = OutputSwitches::ON;
constexpr int kOff = OutputSwitches::OFF;

// "250ms" is 250.
int shownMilliseconds(QString text)
{
    if (text.endsWith(QLatin1String("ms")))
        text.chop(2);
    return text.toInt();
}
}  // namespace

void MainWindow::set_strobe_duration(int position)
{
    StrobeDurationValue->setText(QString::number(position) + QStringLiteral("ms"));
}

void MainWindow::set_strobe_en(bool state)
{
    if (!state) {
        // The timer keeps running: its expiry still ends the LED outputs.
        OutputSwitches::switch_line(*Registers, Line::Strobe, false);
        return;
    }
    OutputSwitches::set_level(*Registers, Line::Strobe, true);
    // In the FLZ720's Independent Trigger modes the chip times the flash; the strobe stays on.
    if (!FLZ720ITTEButton->isChecked() && !FLZ720ITTDButton->isChecked())
        strobe_timer->start(shownMilliseconds(StrobeDurationValue->text()));
    OutputSwitches::load_line(*Registers, Line::Strobe);
}

void MainWindow::toggle_strobe_btn()
{
    // Its `toggled` connection sends the strobe off once this handler has returned.
    StrobeToggle->setChecked(false);
    LED1_Toggle->setChecked(false);
    Registers->FLZ710_OUTMOD_OUTPUT_EN = 0;
    Registers->FLZ720_LED_EN_LED1_EN = 0;
    LED2_Toggle->setChecked(false);
    Registers->FLZ720_LED_EN_LED2_EN = 0;
    // Mode groups write on clicks only, so this changes what is shown, not the chip.
    if (FLZ710FlashButton->isChecked() || FLZ720FlashButton->isChecked()) {
        FLZ710StandbyButton->setChecked(true);
        FLZ720StandbyButton->setChecked(true);
    }
    strobe_timer->stop();
}

void MainWindow::set_torch_en(bool state)
{
    OutputSwitches::set_level(*Registers, Line::Torch, state);
    if (!state)
        LED1_Toggle->setChecked(false);
    OutputSwitches::load_line(*Registers, Line::Torch);
}

void MainWindow::set_txmask_en(bool state)
{
    OutputSwitches::switch_line(*Registers, Line::Txmask, state);
}

void MainWindow::set_pwm_strobe_freq(int value)
{
    PwmStrobeFreqValue->setText(QString::number(value) + QStringLiteral("Hz"));
    set_pwm_strobe(Strobe2Toggle->isChecked());
}

void MainWindow::set_pwm_strobe_duty_cycle(int value)
{
    PwmStrobeDutyCycleValue->setText(QString::number(value) + QStringLiteral("%"));
    set_pwm_strobe(Strobe2Toggle->isChecked());
}

void MainWindow::set_pwm_gpio_freq(int value)
{
    PwmGpioFreqValue->setText(QString::number(value) + QStringLiteral("Hz"));
    set_pwm_gpio(Gpio2Toggle->isChecked());
}

void MainWindow::set_pwm_gpio_duty_cycle(int value)
{
    PwmGpioDutyCycleValue->setText(QString::number(value) + QStringLiteral("%"));
    set_pwm_gpio(Gpio2Toggle->isChecked());
}

void MainWindow::set_pwm_strobe(bool on)
{
    if (on) {
        OutputSwitches::pwm_on(*Registers, PwmLine::Strobe, PwmStrobeFreqSlider->value(),
                                PwmStrobeDutyCycleSlider->value());
        timeline_pwm(true, true);
        return;
    }
    // One enable serves both lines: switching either off stops both.
    OutputSwitches::pwm_off(*Registers);
    Gpio2Toggle->setChecked(false);
    timeline_pwm(true, false);
}

void MainWindow::set_pwm_gpio(bool on)
{
    if (on) {
        OutputSwitches::pwm_on(*Registers, PwmLine::Gpio2, PwmGpioFreqSlider->value(), PwmGpioDutyCycleSlider->value());
        timeline_pwm(false, true);
        return;
    }
    OutputSwitches::pwm_off(*Registers);
    Strobe2Toggle->setChecked(false);
    timeline_pwm(false, false);
}

void MainWindow::switch_outputs_off(bool send)
{
    // Only what the console switched on: a Disconnect with everything off sends nothing.
    for (const Line line : OutputSwitches::LINES) {
        if (!OutputSwitches::is_on(*Registers, line))
            continue;
        OutputSwitches::set_level(*Registers, line, false);
        if (send)
            OutputSwitches::load_line(*Registers, line);
    }
    if (Registers->FLZ720_PWM_EN == kOn || Registers->pwm_flag) {
        Registers->FLZ720_PWM_EN = kOff;
        Registers->pwm_flag = false;
        if (send) {
            Registers->load_pwm_dis();
            timeline_pwm(true, false);
        }
    }
    // The page shows them off; no handler runs, nothing more is written.
    for (PyToggle* toggle : {StrobeToggle, Gpio1Toggle, TxMask1Toggle, TxMask2Toggle, Strobe2Toggle, Gpio2Toggle}) {
        if (!toggle->isChecked())
            continue;
        const QSignalBlocker quiet(toggle);
        toggle->setChecked(false);
        toggle->start_transition(toggle->checkState());
    }
}

void MainWindow::start_flash_timer(const QStringList& chip_flash_timer_list)
{
    const qsizetype position = chip_flash_timer_list.indexOf(FlashTimerValue->text());
    if (position >= 0 && position < FLZ7XX_FlashTimerList.size()) {
        strobe_timer->start(FLZ7XX_FlashTimerList.at(position));
        timeline_sw_flash(FLZ7XX_FlashTimerList.at(position));
    }
}

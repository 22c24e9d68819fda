// The Output Control page: the timed strobe pulse, the torch and TxMask lines, and the FLZ720's
// PWM on its strobe and GPIO2 lines, all switched off when the connection ends. The strobe timer
// also ends the software-strobe flash.

#include "MainWindow.h"

#include "PyStyledWidgets.h"
#include "PyTextPushButton.h"
#include "PyToggle.h"
#include "RegisterClass.h"

#include <QSignalBlocker>

namespace {
constexpr int kOn = 1;
constexpr int kOff = 2;

// The board takes the duty cycle as a byte.
int dutyCode(int percent) { return percent * 255 / 100; }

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
        Registers->STROBE = kOff;
        Registers->load_CMD_STROBE();
        return;
    }
    Registers->STROBE = kOn;
    // In the FLZ720's Independent Trigger modes the chip times the flash; the strobe stays on.
    if (!FLZ720ITTEButton->isChecked() && !FLZ720ITTDButton->isChecked())
        strobe_timer->start(shownMilliseconds(StrobeDurationValue->text()));
    Registers->load_CMD_STROBE();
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
    if (state) {
        Registers->TORCH = kOn;
    } else {
        Registers->TORCH = kOff;
        LED1_Toggle->setChecked(false);
    }
    Registers->load_CMD_TORCH();
}

void MainWindow::set_txmask_en(bool state)
{
    Registers->TXMASK = state ? kOn : kOff;
    Registers->load_CMD_TXMASK();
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
        Registers->FLZ720_PWM_EN = kOn;
        Registers->FLZ720_PWM_STROBE_FREQ = PwmStrobeFreqSlider->value();
        Registers->FLZ720_PWM_STROBE_DUTYCYCLE = dutyCode(PwmStrobeDutyCycleSlider->value());
        Registers->load_pwm_en();
        Registers->load_pwm_strobe();
        timeline_pwm(true, true);
        return;
    }
    // One enable serves both lines: switching either off stops both.
    Registers->FLZ720_PWM_EN = kOff;
    Registers->pwm_flag = false;
    Registers->load_pwm_dis();
    Gpio2Toggle->setChecked(false);
    timeline_pwm(true, false);
}

void MainWindow::set_pwm_gpio(bool on)
{
    if (on) {
        Registers->FLZ720_PWM_EN = kOn;
        Registers->FLZ720_PWM_GPIO2_FREQ = PwmGpioFreqSlider->value();
        Registers->FLZ720_PWM_GPIO2_DUTYCYCLE = dutyCode(PwmGpioDutyCycleSlider->value());
        Registers->load_pwm_en();
        Registers->load_pwm_gpio2();
        timeline_pwm(false, true);
        return;
    }
    Registers->FLZ720_PWM_EN = kOff;
    Registers->pwm_flag = false;
    Registers->load_pwm_dis();
    Strobe2Toggle->setChecked(false);
    timeline_pwm(false, false);
}

void MainWindow::switch_outputs_off(bool send)
{
    // Only what the console switched on: a Disconnect with everything off sends nothing.
    const struct {
        int Register_Values::*level;
        void (RegisterClass::*load)();
    } lines[] = {{&Register_Values::TORCH, &RegisterClass::load_CMD_TORCH},
                 {&Register_Values::STROBE, &RegisterClass::load_CMD_STROBE},
                 {&Register_Values::TXMASK, &RegisterClass::load_CMD_TXMASK}};
    for (const auto& line : lines) {
        if (Registers->*line.level != kOn)
            continue;
        Registers->*line.level = kOff;
        if (send)
            (Registers->*line.load)();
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

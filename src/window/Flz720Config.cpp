// FLZ720: the build step's settings, its binding table and other connections, and the
// flz720_* handlers.

#include "ChipSettings.h"
#include "FieldControls.h"

#include "RegisterClass.h"

using namespace ChipSettings;
using R = RegisterValues;

// Builds the FLZ720 binding table once, on the first call, and returns that same table on every
// later call. Each row ties a widget to a RegisterValues field and to the signal that runs its
// flz720_* handler. flz720_configuration passes the table to FieldControls::connectors, so the
// rows here are what the build step connects for this chip.
const std::vector<Binding>& FieldControls::flz720()
{
    using namespace Bindings;
    // A function-local static is built on first use and lives until the program ends, so the
    // returned reference never dangles. Its rows refer to members, not to a window, so one table
    // serves any MainWindow.
    static const std::vector<Binding> table{
        // The two Independent Trigger modes time the flash on the chip: no strobe duration then.
        also(modes(&MW::FLZ720LEDButtonGroup, &R::FLZ720_OUTMOD_LED_MOD, idClicked(&MW::flz720_set_led_mod)),
             [](MW& w, int value) { w.StrobeDurationSlider->setEnabled(value != 4 && value != 5); }),
        selector(&MW::InductorPeakCurrCbox, &R::FLZ720_OUTMOD_IL_PEAK, activated(&MW::flz720_set_il_peak)),
        toggle(&MW::StrobeTriggerToggle, &R::FLZ720_OUTMOD_STR_LV, toggled(&MW::flz720_set_str_lv)),
        toggle(&MW::StrobeModeToggle, &R::FLZ720_OUTMOD_STR_MOD, toggled(&MW::flz720_set_str_mod)),
        toggle(&MW::StrobePolarityToggle, &R::FLZ720_OUTMOD_STR_POL, toggled(&MW::flz720_set_str_pol)),
        selector(&MW::LedSdCBox, &R::FLZ720_GPTIM_LED_SD, activated(&MW::flz720_set_led_sd)),
        selector(&MW::Gpio1_CmpLvlCBox, &R::FLZ720_GPTIM_IO_CFG, activated(&MW::flz720_set_io_cfg)),
        slider(&MW::FlashTimerSlider, &MW::FLZ720_FlashTimerList, &MW::FlashTimerValue, &R::FLZ720_GPTIM_FL_TIM,
               valueChanged(&MW::flz720_set_fl_tim)),
        // The FLZ720's bit disables the soft limit: the toggle shows its opposite, a check writes 0.
        toggle(&MW::SoftInductorPeakLimit_Toggle, &R::FLZ720_AD_MOD_CL_SOFT, toggled(&MW::flz720_set_cl_soft), true),
        toggle(&MW::DynamicOVP_Toggle, &R::FLZ720_AD_MOD_DYN_OVP, toggled(&MW::flz720_set_dyn_ovp)),
        toggle(&MW::SwitchingFrequency_Toggle, &R::FLZ720_AD_MOD_SW_LO, toggled(&MW::flz720_set_sw_lo)),
        toggle(&MW::FreqFb_Toggle, &R::FLZ720_AD_MOD_FREQ_FB, toggled(&MW::flz720_set_freq_fb)),
        selector(&MW::InputDCCbox, &R::FLZ720_AD_MOD_IL_DC, activated(&MW::flz720_set_il_dc)),
        toggle(&MW::IL_DC_ENToggle, &R::FLZ720_AD_MOD_IL_DC_EN, toggled(&MW::flz720_set_il_dc_en)),
        selector(&MW::VBAT_Window_Cbox, &R::FLZ720_LOBAT_EN_V_BATT_WINDOW, activated(&MW::flz720_set_v_batt_window)),
        selector(&MW::V_VB_LO_Cbox, &R::FLZ720_LOBAT_EN_V_VB_LO, activated(&MW::flz720_set_v_vb_lo)),
        selector(&MW::VBATValueCbox, &R::FLZ720_LOBAT_CUR_I_VB_LO, activated(&MW::flz720_set_i_vb_lo)),
        slider(&MW::LED1FlashSlider, &MW::FLZ720_LED1FlashList, &MW::LED1FlashValue, &R::FLZ720_LED1_FL_I_FL1,
               valueChanged(&MW::flz720_set_i_fl1)),
        slider(&MW::LED1TxmaskSlider, &MW::FLZ720_LED1TxMaskList, &MW::LED1TxmaskValue, &R::FLZ720_LED1_TX_I_TX1,
               valueChanged(&MW::flz720_set_i_tx1)),
        slider(&MW::LED1TorchAssistSlider, &MW::FLZ720_LED1TorchAssistList, &MW::LED1TorchAssistValue,
               &R::FLZ720_LED1_TA_I_TOR1, valueChanged(&MW::flz720_set_i_tor1)),
        slider(&MW::LED2FlashSlider, &MW::FLZ720_LED2FlashList, &MW::LED2FlashValue, &R::FLZ720_LED2_FL_I_FL2,
               valueChanged(&MW::flz720_set_i_fl2)),
        slider(&MW::LED2TxmaskSlider, &MW::FLZ720_LED2TxMaskList, &MW::LED2TxmaskValue, &R::FLZ720_LED2_TX_I_TX2,
               valueChanged(&MW::flz720_set_i_tx2)),
        slider(&MW::LED2TorchAssistSlider, &MW::FLZ720_LED2TorchAssistList, &MW::LED2TorchAssistValue,
               &R::FLZ720_LED2_TA_I_TOR2, valueChanged(&MW::flz720_set_i_tor2)),
        // The user's click only: the window ends a flash, and pairs the LEDs, by unchecking them.
        toggle(&MW::LED1_Toggle, &R::FLZ720_LED_EN_LED1_EN, clicked(&MW::flz720_set_led1_en)),
        toggle(&MW::LED2_Toggle, &R::FLZ720_LED_EN_LED2_EN, clicked(&MW::flz720_set_led2_en)),
    };
    return table;
}

// Returns one static ChipConfiguration with two parts. The first is the list of widget settings
// that apply_chip replays: shown and hidden widgets, checks, combo fills with their chosen index,
// and slider positions with their label texts. The second is the connections: the flz720() table's
// rows plus the extra signal connections listed after it.
const ChipConfiguration& MainWindow::flz720_configuration()
{
    // Each position() entry takes its label text as a literal; it is not looked up in the value
    // list. A changed slider position therefore needs its matching text, or the label disagrees
    // with the slider until the user moves it. Both clicked entries name ReadFaults, so one click
    // reaches flz720_read_faults and clear_flz_faults.
    static const ChipConfiguration configuration{
        {
            shown(&MW::FLZ720LEDButtonWidget), hidden(&MW::FLZ710LEDButtonWidget), check(&MW::FLZ720StandbyButton),
            uncheck(&MW::SoftInductorPeakLimit_Toggle),
            fill(&MW::InductorPeakCurrCbox, &MW::FLZ720_InductorPeakCurrentList, 2),
            check(&MW::StrobeModeToggle), check(&MW::StrobeTriggerToggle), check(&MW::StrobePolarityToggle),
            position(&MW::FlashTimerSlider, 99, &MW::FlashTimerValue, "1600ms"),
            caption(&MW::GPIO1_CMPLVL_Label, "GPIO1 Config:"),
            fill(&MW::Gpio1_CmpLvlCBox, &MW::FLZ720_Gpio1CmpLvlList, 0),
            shown(&MW::LEDSD_Label), shown(&MW::LedSdCBox), hidden(&MW::GPIO2_Label), hidden(&MW::Gpio2CBox),
            choose(&MW::LedSdCBox, 0),
            shown(&MW::CurrFLZ720Frame), hidden(&MW::CurrFLZ71XFrame),
            position(&MW::LED1FlashSlider, 62, &MW::LED1FlashValue, "500mA"),
            position(&MW::LED1TxmaskSlider, 31, &MW::LED1TxmaskValue, "250mA"),
            position(&MW::LED1TorchAssistSlider, 10, &MW::LED1TorchAssistValue, "50mA"),
            position(&MW::LED2FlashSlider, 62, &MW::LED2FlashValue, "500mA"),
            position(&MW::LED2TxmaskSlider, 31, &MW::LED2TxmaskValue, "250mA"),
            position(&MW::LED2TorchAssistSlider, 10, &MW::LED2TorchAssistValue, "50mA"),
            shown(&MW::HDivider3), shown(&MW::FaultFrameFLZ720),
            hidden(&MW::AddFeatRow3Col1Widget),
            uncheck(&MW::DynamicOVP_Toggle), uncheck(&MW::SwitchingFrequency_Toggle), uncheck(&MW::FreqFb_Toggle),
            fill(&MW::InputDCCbox, &MW::FLZ720_InputDCList, 4),
            uncheck(&MW::IL_DC_ENToggle),
            fill(&MW::V_VB_LO_Cbox, &MW::FLZ710_VDDLevelList, 0),
            shown(&MW::VBAT_Window_Label), shown(&MW::VBAT_Window_Cbox), shown(&MW::VBATValueCbox), hidden(&MW::VBATValue),
            fill(&MW::VBAT_Window_Cbox, &MW::FLZ720_WindowList, 3),
            fill(&MW::VBATValueCbox, &MW::FLZ720_VBAT_Curr_SetList, 40),
            shown(&MW::DCLabel), shown(&MW::OutputControlRightWidget), hidden(&MW::OutputControlRight710Widget),
            uncheck(&MW::LED1_Toggle),
            position(&MW::StrobeDurationSlider, 1600, &MW::StrobeDurationValue, "1600ms"),
            caption(&MW::Gpio_Label, "GPIO:"),
            range(&MW::PwmStrobeFreqSlider, 31, 255, 31), range(&MW::PwmGpioFreqSlider, 31, 255, 31),
            range(&MW::PwmStrobeDutyCycleSlider, 1, 99, 1), range(&MW::PwmGpioDutyCycleSlider, 1, 99, 1),
            caption(&MW::PwmStrobeFreqValue, "31Hz"), caption(&MW::PwmGpioFreqValue, "31Hz"),
            caption(&MW::PwmStrobeDutyCycleValue, "1%"), caption(&MW::PwmGpioDutyCycleValue, "1%"),
            shown(&MW::Single_Dual_Toggle), shown(&MW::LED2_Label), shown(&MW::LED2_Toggle),
        },
        FieldControls::connectors(FieldControls::flz720(),
                                  {
                                      clicked(&MW::ReadFaults, &MW::flz720_read_faults),
                                      clicked(&MW::ReadFaults, &MW::clear_flz_faults),
                                      clicked(&MW::ReadLED1, &MW::flz720_read_led1_rbck),
                                      clicked(&MW::ReadLED2, &MW::flz720_read_led2_rbck),
                                      toggled(&MW::StrobeToggle, &MW::set_strobe_en),
                                      valueChanged(&MW::StrobeDurationSlider, &MW::set_strobe_duration),
                                      released(&MW::PwmStrobeFreqSlider, &MW::set_pwm_strobe_freq),
                                      released(&MW::PwmStrobeDutyCycleSlider, &MW::set_pwm_strobe_duty_cycle),
                                      released(&MW::PwmGpioFreqSlider, &MW::set_pwm_gpio_freq),
                                      released(&MW::PwmGpioDutyCycleSlider, &MW::set_pwm_gpio_duty_cycle),
                                      clicked(&MW::Strobe2Toggle, &MW::set_pwm_strobe),
                                      toggled(&MW::Gpio1Toggle, &MW::set_txmask_en),
                                      clicked(&MW::Gpio2Toggle, &MW::set_pwm_gpio),
                                  })};
    // Built once like the binding table; every call returns the same object.
    return configuration;
}

// Switches the window to the FLZ720 layout and wiring.
void MainWindow::build_720_ui()
{
    // apply_chip runs the reconfiguration from the construction state, renames controls for screen
    // readers, invalidates the stacked pages' layouts and refits the window, so the body takes
    // this chip's page sizes.
    apply_chip(flz720_configuration());
}

// Each handler sets its row's field and writes its register (FieldControls::write).
void MainWindow::flz720_set_led_mod(int id) { FieldControls::write(*this, &R::FLZ720_OUTMOD_LED_MOD, id); }
// Every handler below hands its argument to FieldControls::write unchanged. A combo box's index or
// a slider's position is the field value: choosing index 2 writes 2. A bool becomes 0 or 1.
void MainWindow::flz720_set_il_peak(int index) { FieldControls::write(*this, &R::FLZ720_OUTMOD_IL_PEAK, index); }
void MainWindow::flz720_set_str_lv(bool state) { FieldControls::write(*this, &R::FLZ720_OUTMOD_STR_LV, state); }
void MainWindow::flz720_set_str_mod(bool state) { FieldControls::write(*this, &R::FLZ720_OUTMOD_STR_MOD, state); }
void MainWindow::flz720_set_str_pol(bool state) { FieldControls::write(*this, &R::FLZ720_OUTMOD_STR_POL, state); }
void MainWindow::flz720_set_led_sd(int index) { FieldControls::write(*this, &R::FLZ720_GPTIM_LED_SD, index); }
void MainWindow::flz720_set_io_cfg(int index) { FieldControls::write(*this, &R::FLZ720_GPTIM_IO_CFG, index); }
void MainWindow::flz720_set_fl_tim(int position) { FieldControls::write(*this, &R::FLZ720_GPTIM_FL_TIM, position); }
void MainWindow::flz720_set_cl_soft(bool state) { FieldControls::write(*this, &R::FLZ720_AD_MOD_CL_SOFT, state); }
void MainWindow::flz720_set_dyn_ovp(bool state) { FieldControls::write(*this, &R::FLZ720_AD_MOD_DYN_OVP, state); }
void MainWindow::flz720_set_sw_lo(bool state) { FieldControls::write(*this, &R::FLZ720_AD_MOD_SW_LO, state); }
void MainWindow::flz720_set_freq_fb(bool state) { FieldControls::write(*this, &R::FLZ720_AD_MOD_FREQ_FB, state); }
void MainWindow::flz720_set_il_dc(int index) { FieldControls::write(*this, &R::FLZ720_AD_MOD_IL_DC, index); }
void MainWindow::flz720_set_il_dc_en(bool state) { FieldControls::write(*this, &R::FLZ720_AD_MOD_IL_DC_EN, state); }
void MainWindow::flz720_set_v_batt_window(int index)
{
    FieldControls::write(*this, &R::FLZ720_LOBAT_EN_V_BATT_WINDOW, index);
}
void MainWindow::flz720_set_v_vb_lo(int index) { FieldControls::write(*this, &R::FLZ720_LOBAT_EN_V_VB_LO, index); }
void MainWindow::flz720_set_i_vb_lo(int index) { FieldControls::write(*this, &R::FLZ720_LOBAT_CUR_I_VB_LO, index); }
void MainWindow::flz720_set_i_fl1(int position) { FieldControls::write(*this, &R::FLZ720_LED1_FL_I_FL1, position); }
void MainWindow::flz720_set_i_tx1(int position) { FieldControls::write(*this, &R::FLZ720_LED1_TX_I_TX1, position); }
void MainWindow::flz720_set_i_tor1(int position) { FieldControls::write(*this, &R::FLZ720_LED1_TA_I_TOR1, position); }
void MainWindow::flz720_set_i_fl2(int position) { FieldControls::write(*this, &R::FLZ720_LED2_FL_I_FL2, position); }
void MainWindow::flz720_set_i_tx2(int position) { FieldControls::write(*this, &R::FLZ720_LED2_TX_I_TX2, position); }
void MainWindow::flz720_set_i_tor2(int position) { FieldControls::write(*this, &R::FLZ720_LED2_TA_I_TOR2, position); }

namespace {
// "Dual": the other LED follows a click on one; "Single": one LED at a time.
void pair_other_led(const MainWindow& w, bool state, PyToggle* other, int& other_enable)
{
    // In Dual mode the other LED mirrors this click both ways. In Single mode only switching one
    // on turns the other off; switching one off leaves the other as it is.
    if (w.Single_Dual_Toggle->isChecked()) {
        // setChecked does not emit clicked. Because the LED rows are bound to clicked, the other
        // LED's handler does not run here, so its stored field is set by hand on the next line.
        other->setChecked(state);
        other_enable = state;
    } else if (state) {
        other->setChecked(false);
        other_enable = 0;
    }
}
}  // namespace

// Handles a user click on LED1, working together with the LED2 handler through pair_other_led.
// Example in Dual mode: checking LED1 checks LED2, sets LED2's field to 1, and then writes LED1's
// field as 1.
void MainWindow::flz720_set_led1_en(bool state)
{
    // The pairing runs before the write. Both enable fields are named for the same LED_EN
    // register, so the write that follows sends LED2's new bit together with LED1's.
    pair_other_led(*this, state, LED2_Toggle, Registers->FLZ720_LED_EN_LED2_EN);
    FieldControls::write(*this, &R::FLZ720_LED_EN_LED1_EN, state);
    // The flash timer starts on every click, unchecking included, but only while the strobe mode
    // toggle is unchecked. It takes the FLZ720 timer list because the FLZ710 and FLZ715 pages use
    // their own lists.
    if (!StrobeModeToggle->isChecked())
        start_flash_timer(FLZ720_FlashTimerList);
}

// Mirror of flz720_set_led1_en with the two LEDs swapped; any change made to one handler belongs
// in both.
void MainWindow::flz720_set_led2_en(bool state)
{
    // Runs before the write, for the same reason as in the LED1 handler.
    pair_other_led(*this, state, LED1_Toggle, Registers->FLZ720_LED_EN_LED1_EN);
    FieldControls::write(*this, &R::FLZ720_LED_EN_LED2_EN, state);
    if (!StrobeModeToggle->isChecked())
        start_flash_timer(FLZ720_FlashTimerList);
}

// Connected to the ReadLED1 button. The read is started through RegisterClass, and this handler
// does nothing with its result.
void MainWindow::flz720_read_led1_rbck() { Registers->read_FLZ720_LED1_RBCK(); }
void MainWindow::flz720_read_led2_rbck() { Registers->read_FLZ720_LED2_RBCK(); }

// FLZ720: the build step's settings and connections as tables, and the flz720_* handlers.

#include "ChipSettings.h"

#include "RegisterClass.h"

using namespace ChipSettings;

const ChipConfiguration& MainWindow::flz720_configuration()
{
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
        {
            idClicked(&MW::FLZ720LEDButtonGroup, &MW::flz720_set_led_mod),
            toggled(&MW::SoftInductorPeakLimit_Toggle, &MW::flz720_set_cl_soft),
            activated(&MW::InductorPeakCurrCbox, &MW::flz720_set_il_peak),
            toggled(&MW::StrobeTriggerToggle, &MW::flz720_set_str_lv),
            toggled(&MW::StrobeModeToggle, &MW::flz720_set_str_mod),
            toggled(&MW::StrobePolarityToggle, &MW::flz720_set_str_pol),
            valueChanged(&MW::FlashTimerSlider, &MW::flz720_set_fl_tim),
            activated(&MW::Gpio1_CmpLvlCBox, &MW::flz720_set_io_cfg),
            activated(&MW::LedSdCBox, &MW::flz720_set_led_sd),
            valueChanged(&MW::LED1FlashSlider, &MW::flz720_set_i_fl1),
            valueChanged(&MW::LED1TorchAssistSlider, &MW::flz720_set_i_tor1),
            valueChanged(&MW::LED1TxmaskSlider, &MW::flz720_set_i_tx1),
            valueChanged(&MW::LED2FlashSlider, &MW::flz720_set_i_fl2),
            valueChanged(&MW::LED2TorchAssistSlider, &MW::flz720_set_i_tor2),
            valueChanged(&MW::LED2TxmaskSlider, &MW::flz720_set_i_tx2),
            clicked(&MW::ReadFaults, &MW::flz720_read_faults),
            clicked(&MW::ReadFaults, &MW::clear_flz_faults),
            clicked(&MW::ReadLED1, &MW::flz720_read_led1_rbck),
            clicked(&MW::ReadLED2, &MW::flz720_read_led2_rbck),
            toggled(&MW::SwitchingFrequency_Toggle, &MW::flz720_set_sw_lo),
            toggled(&MW::DynamicOVP_Toggle, &MW::flz720_set_dyn_ovp),
            toggled(&MW::FreqFb_Toggle, &MW::flz720_set_freq_fb),
            toggled(&MW::IL_DC_ENToggle, &MW::flz720_set_il_dc_en),
            activated(&MW::InputDCCbox, &MW::flz720_set_il_dc),
            activated(&MW::V_VB_LO_Cbox, &MW::flz720_set_v_vb_lo),
            activated(&MW::VBAT_Window_Cbox, &MW::flz720_set_v_batt_window),
            activated(&MW::VBATValueCbox, &MW::flz720_set_i_vb_lo),
            clicked(&MW::LED1_Toggle, &MW::flz720_set_led1_en),
            clicked(&MW::LED2_Toggle, &MW::flz720_set_led2_en),
            toggled(&MW::StrobeToggle, &MW::set_strobe_en),
            valueChanged(&MW::StrobeDurationSlider, &MW::set_strobe_duration),
            released(&MW::PwmStrobeFreqSlider, &MW::set_pwm_strobe_freq),
            released(&MW::PwmStrobeDutyCycleSlider, &MW::set_pwm_strobe_duty_cycle),
            released(&MW::PwmGpioFreqSlider, &MW::set_pwm_gpio_freq),
            released(&MW::PwmGpioDutyCycleSlider, &MW::set_pwm_gpio_duty_cycle),
            clicked(&MW::Strobe2Toggle, &MW::set_pwm_strobe),
            toggled(&MW::Gpio1Toggle, &MW::set_txmask_en),
            clicked(&MW::Gpio2Toggle, &MW::set_pwm_gpio),
        }};
    return configuration;
}

void MainWindow::build_720_ui()
{
    apply_chip(flz720_configuration());
}

void MainWindow::flz720_set_led_mod(int id)
{
    // The two Independent Trigger modes time the flash on the chip: no strobe duration then.
    StrobeDurationSlider->setEnabled(id != 4 && id != 5);
    Registers->FLZ720_OUTMOD_LED_MOD = id;
    Registers->load_FLZ720_OUTMOD();
}

void MainWindow::flz720_set_il_peak(int index)
{
    Registers->FLZ720_OUTMOD_IL_PEAK = index;
    Registers->load_FLZ720_OUTMOD();
}

void MainWindow::flz720_set_str_lv(bool state)
{
    Registers->FLZ720_OUTMOD_STR_LV = state;
    Registers->load_FLZ720_OUTMOD();
}

void MainWindow::flz720_set_str_mod(bool state)
{
    Registers->FLZ720_OUTMOD_STR_MOD = state;
    Registers->load_FLZ720_OUTMOD();
}

void MainWindow::flz720_set_str_pol(bool state)
{
    Registers->FLZ720_OUTMOD_STR_POL = state;
    Registers->load_FLZ720_OUTMOD();
}

void MainWindow::flz720_set_led_sd(int index)
{
    Registers->FLZ720_GPTIM_LED_SD = index;
    Registers->load_FLZ720_GPTIM();
}

void MainWindow::flz720_set_io_cfg(int index)
{
    Registers->FLZ720_GPTIM_IO_CFG = index;
    Registers->load_FLZ720_GPTIM();
}

void MainWindow::flz720_set_fl_tim(int position)
{
    if (applySliderStep(position, FLZ720_FlashTimerList, FlashTimerValue, Registers->FLZ720_GPTIM_FL_TIM))
        Registers->load_FLZ720_GPTIM();
}

void MainWindow::flz720_set_cl_soft(bool state)
{
    // The FLZ720's bit disables the soft limit: a checked toggle writes 0.
    Registers->FLZ720_AD_MOD_CL_SOFT = state ? 0 : 1;
    Registers->load_FLZ720_AD_MOD();
}

void MainWindow::flz720_set_dyn_ovp(bool state)
{
    Registers->FLZ720_AD_MOD_DYN_OVP = state;
    Registers->load_FLZ720_AD_MOD();
}

void MainWindow::flz720_set_sw_lo(bool state)
{
    Registers->FLZ720_AD_MOD_SW_LO = state;
    Registers->load_FLZ720_AD_MOD();
}

void MainWindow::flz720_set_freq_fb(bool state)
{
    Registers->FLZ720_AD_MOD_FREQ_FB = state;
    Registers->load_FLZ720_AD_MOD();
}

void MainWindow::flz720_set_il_dc(int index)
{
    Registers->FLZ720_AD_MOD_IL_DC = index;
    Registers->load_FLZ720_AD_MOD();
}

void MainWindow::flz720_set_il_dc_en(bool state)
{
    Registers->FLZ720_AD_MOD_IL_DC_EN = state;
    Registers->load_FLZ720_AD_MOD();
}

void MainWindow::flz720_set_v_batt_window(int index)
{
    Registers->FLZ720_LOBAT_EN_V_BATT_WINDOW = index;
    Registers->load_FLZ720_LOBAT_EN();
}

void MainWindow::flz720_set_v_vb_lo(int index)
{
    Registers->FLZ720_LOBAT_EN_V_VB_LO = index;
    Registers->load_FLZ720_LOBAT_EN();
}

void MainWindow::flz720_set_i_vb_lo(int index)
{
    Registers->FLZ720_LOBAT_CUR_I_VB_LO = index;
    Registers->load_FLZ720_LOBAT_CUR();
}

void MainWindow::flz720_set_i_fl1(int position)
{
    if (applySliderStep(position, FLZ720_LED1FlashList, LED1FlashValue, Registers->FLZ720_LED1_FL_I_FL1))
        Registers->load_FLZ720_LED1_FL();
}

void MainWindow::flz720_set_i_tx1(int position)
{
    if (applySliderStep(position, FLZ720_LED1TxMaskList, LED1TxmaskValue, Registers->FLZ720_LED1_TX_I_TX1))
        Registers->load_FLZ720_LED1_TX();
}

void MainWindow::flz720_set_i_tor1(int position)
{
    if (applySliderStep(position, FLZ720_LED1TorchAssistList, LED1TorchAssistValue, Registers->FLZ720_LED1_TA_I_TOR1))
        Registers->load_FLZ720_LED1_TA();
}

void MainWindow::flz720_set_i_fl2(int position)
{
    if (applySliderStep(position, FLZ720_LED2FlashList, LED2FlashValue, Registers->FLZ720_LED2_FL_I_FL2))
        Registers->load_FLZ720_LED2_FL();
}

void MainWindow::flz720_set_i_tx2(int position)
{
    if (applySliderStep(position, FLZ720_LED2TxMaskList, LED2TxmaskValue, Registers->FLZ720_LED2_TX_I_TX2))
        Registers->load_FLZ720_LED2_TX();
}

void MainWindow::flz720_set_i_tor2(int position)
{
    if (applySliderStep(position, FLZ720_LED2TorchAssistList, LED2TorchAssistValue, Registers->FLZ720_LED2_TA_I_TOR2))
        Registers->load_FLZ720_LED2_TA();
}

void MainWindow::flz720_set_led1_en(bool state)
{
    if (Single_Dual_Toggle->isChecked()) {
        // "Dual": both LEDs follow one click.
        LED2_Toggle->setChecked(state);
        Registers->FLZ720_LED_EN_LED2_EN = state;
    } else if (state) {
        // "Single": one LED at a time.
        LED2_Toggle->setChecked(false);
        Registers->FLZ720_LED_EN_LED2_EN = 0;
    }
    Registers->FLZ720_LED_EN_LED1_EN = state;
    Registers->load_FLZ720_LED_EN();
    if (!StrobeModeToggle->isChecked())
        start_flash_timer(FLZ720_FlashTimerList);
}

void MainWindow::flz720_set_led2_en(bool state)
{
    if (Single_Dual_Toggle->isChecked()) {
        LED1_Toggle->setChecked(state);
        Registers->FLZ720_LED_EN_LED1_EN = state;
    } else if (state) {
        LED1_Toggle->setChecked(false);
        Registers->FLZ720_LED_EN_LED1_EN = 0;
    }
    Registers->FLZ720_LED_EN_LED2_EN = state;
    Registers->load_FLZ720_LED_EN();
    if (!StrobeModeToggle->isChecked())
        start_flash_timer(FLZ720_FlashTimerList);
}

void MainWindow::flz720_read_led1_rbck() { Registers->read_FLZ720_LED1_RBCK(); }
void MainWindow::flz720_read_led2_rbck() { Registers->read_FLZ720_LED2_RBCK(); }

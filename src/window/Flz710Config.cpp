// FLZ710: the build step's settings and connections as tables, and the flz710_* handlers.

#include "ChipSettings.h"

#include "PyLedIndicator.h"
#include "RegisterClass.h"

using namespace ChipSettings;

const ChipConfiguration& MainWindow::flz710_configuration()
{
    static const ChipConfiguration configuration{
        {
            hidden(&MW::FLZ720LEDButtonWidget), shown(&MW::FLZ710LEDButtonWidget), check(&MW::FLZ710StandbyButton),
            check(&MW::SoftInductorPeakLimit_Toggle),
            fill(&MW::InductorPeakCurrCbox, &MW::FLZ710_InductorPeakCurrentList, 2),
            check(&MW::StrobeModeToggle), check(&MW::StrobeTriggerToggle), check(&MW::StrobePolarityToggle),
            position(&MW::FlashTimerSlider, 99, &MW::FlashTimerValue, "1600ms"),
            caption(&MW::GPIO1_CMPLVL_Label, "GPIO1 Config:"),
            fill(&MW::Gpio1_CmpLvlCBox, &MW::FLZ710_Gpio1CmpLvlList, 0),
            shown(&MW::GPIO2_Label), shown(&MW::Gpio2CBox), hidden(&MW::LEDSD_Label), hidden(&MW::LedSdCBox),
            choose(&MW::Gpio2CBox, 0),
            shown(&MW::CurrFLZ71XFrame), hidden(&MW::CurrFLZ720Frame),
            position(&MW::FlashSlider, 55, &MW::FlashValue, "1000mA"),
            position(&MW::Torch_AssistSlider, 31, &MW::Torch_AssistValue, "100mA"),
            position(&MW::TxMask1Slider, 34, &MW::TxMask1Value, "400mA"),
            position(&MW::TxMask2Slider, 34, &MW::TxMask2Value, "400mA"),
            hidden(&MW::HDivider3), hidden(&MW::FaultFrameFLZ720),
            shown(&MW::AddFeatRow3Col1Widget),
            uncheck(&MW::DynamicOVP_Toggle), uncheck(&MW::SwitchingFrequency_Toggle), uncheck(&MW::FreqFb_Toggle),
            fill(&MW::ILEDCurrCbox, &MW::FLZ710_ILEDCurrList, 0),
            fill(&MW::InputDCCbox, &MW::FLZ710_InputDCList, 2),
            enable(&MW::ADCValueReadValueLabel),
            fill(&MW::ADCSelectCbox, &MW::FLZ710_ADCSelList, 0),
            uncheck(&MW::IL_DC_ENToggle),
            hidden(&MW::VBAT_Window_Label), hidden(&MW::VBAT_Window_Cbox), hidden(&MW::VBATValueCbox), shown(&MW::VBATValue),
            fill(&MW::V_VB_LO_Cbox, &MW::FLZ710_VDDLevelList, 0),
            hidden(&MW::DCLabel), hidden(&MW::OutputControlRightWidget), shown(&MW::OutputControlRight710Widget),
            uncheck(&MW::LED1_Toggle),
            caption(&MW::Gpio_Label, "Torch:"),
            position(&MW::StrobeDurationSlider, 1600, &MW::StrobeDurationValue, "1600ms"),
            hidden(&MW::Single_Dual_Toggle), hidden(&MW::LED2_Label), hidden(&MW::LED2_Toggle),
        },
        {
            idClicked(&MW::FLZ710LEDButtonGroup, &MW::flz710_set_output_mode),
            toggled(&MW::SoftInductorPeakLimit_Toggle, &MW::flz710_set_lobat_cl_soft),
            activated(&MW::InductorPeakCurrCbox, &MW::flz710_set_inductor_peak_curr),
            toggled(&MW::StrobeTriggerToggle, &MW::flz710_set_strobe_sensitivity),
            toggled(&MW::StrobeModeToggle, &MW::flz710_set_strobe_mode),
            toggled(&MW::StrobePolarityToggle, &MW::flz710_set_strobe_polarity),
            valueChanged(&MW::FlashTimerSlider, &MW::flz710_set_flash_timer),
            activated(&MW::Gpio1_CmpLvlCBox, &MW::flz710_set_gpio1_conf),
            activated(&MW::Gpio2CBox, &MW::flz710_set_gpio2_conf),
            valueChanged(&MW::FlashSlider, &MW::flz710_set_flash_curr),
            valueChanged(&MW::Torch_AssistSlider, &MW::flz710_set_tor_asst_curr),
            valueChanged(&MW::TxMask1Slider, &MW::flz710_set_txmask1_fb_curr),
            valueChanged(&MW::TxMask2Slider, &MW::flz710_set_txmask2_fb_curr),
            clicked(&MW::ReadFaults, &MW::flz710_read_faults),
            clicked(&MW::ReadFaults, &MW::clear_flz_faults),
            toggled(&MW::SwitchingFrequency_Toggle, &MW::flz710_set_switching_freq),
            toggled(&MW::DynamicOVP_Toggle, &MW::flz710_set_dynamic_ovp),
            toggled(&MW::FreqFb_Toggle, &MW::flz710_set_frequency_foldback),
            toggled(&MW::IL_DC_ENToggle, &MW::flz710_set_dc_current_limit),
            activated(&MW::ILEDCurrCbox, &MW::flz710_set_indicator_led_curr),
            activated(&MW::InputDCCbox, &MW::flz710_set_input_dc_curr_limit_setting_led_curr),
            activated(&MW::ADCSelectCbox, &MW::flz710_set_adc_select),
            activated(&MW::V_VB_LO_Cbox, &MW::flz710_set_lobat_vdd_level),
            clicked(&MW::LED1_Toggle, &MW::flz710_set_output_en),
            toggled(&MW::StrobeToggle, &MW::set_strobe_en),
            valueChanged(&MW::StrobeDurationSlider, &MW::set_strobe_duration),
            toggled(&MW::TxMask2Toggle, &MW::set_txmask_en),
            toggled(&MW::TxMask1Toggle, &MW::set_torch_en),
            toggled(&MW::Gpio1Toggle, &MW::set_torch_en),
        }};
    return configuration;
}

void MainWindow::build_710_ui()
{
    apply_chip(flz710_configuration());
}

void MainWindow::flz710_set_output_mode(int id)
{
    Registers->FLZ710_OUTMOD_LED_MOD = id;
    Registers->load_FLZ710_OUTMOD();
}

void MainWindow::flz710_set_inductor_peak_curr(int index)
{
    Registers->FLZ710_OUTMOD_IL_PEAK = index;
    Registers->load_FLZ710_OUTMOD();
}

void MainWindow::flz710_set_strobe_sensitivity(bool state)
{
    Registers->FLZ710_OUTMOD_STR_LV = state;
    Registers->load_FLZ710_OUTMOD();
}

void MainWindow::flz710_set_strobe_mode(bool state)
{
    Registers->FLZ710_OUTMOD_STR_MODE = state;
    Registers->load_FLZ710_OUTMOD();
}

void MainWindow::flz710_set_frequency_foldback(bool state)
{
    Registers->FLZ710_OUTMOD_FREQ_FB = state;
    Registers->load_FLZ710_OUTMOD();
}

void MainWindow::flz710_set_output_en(bool state)
{
    Registers->FLZ710_OUTMOD_OUTPUT_EN = state;
    Registers->load_FLZ710_OUTMOD();
    // In "SW" strobe mode the window ends the flash itself after the flash time.
    if (!StrobeModeToggle->isChecked())
        start_flash_timer(FLZ710_FlashTimerList);
}

void MainWindow::flz710_set_gpio1_conf(int index)
{
    Registers->FLZ710_VRTIM_IO1_CFG = index;
    Registers->load_FLZ710_VRTIM();
}

void MainWindow::flz710_set_gpio2_conf(int index)
{
    Registers->FLZ710_VRTIM_IO2_CFG = index;
    // The lamp shows the GPIO2 fault bit, whose meaning follows the pin's role.
    name_fault_lamps();
    Registers->load_FLZ710_VRTIM();
}

void MainWindow::flz710_set_flash_timer(int position)
{
    if (applySliderStep(position, FLZ710_FlashTimerList, FlashTimerValue, Registers->FLZ710_VRTIM_FL_TIM))
        Registers->load_FLZ710_VRTIM();
}

void MainWindow::flz710_set_flash_curr(int position)
{
    if (applySliderStep(position, FLZ710_FlashList, FlashValue, Registers->FLZ710_CURSET_I_FL))
        Registers->load_FLZ710_CURSET();
}

void MainWindow::flz710_set_tor_asst_curr(int position)
{
    if (applySliderStep(position, FLZ710_TorchAssistList, Torch_AssistValue, Registers->FLZ710_CURSET_I_TOR))
        Registers->load_FLZ710_CURSET();
}

void MainWindow::flz710_set_txmask1_fb_curr(int position)
{
    if (applySliderStep(position, FLZ710_TxMaskList, TxMask1Value, Registers->FLZ710_INCON_I_TX1))
        Registers->load_FLZ710_INCON();
}

void MainWindow::flz710_set_txmask2_fb_curr(int position)
{
    if (applySliderStep(position, FLZ710_TxMaskList, TxMask2Value, Registers->FLZ710_INCON_I_TX2))
        Registers->load_FLZ710_INCON();
}

void MainWindow::flz710_set_strobe_polarity(bool state)
{
    Registers->FLZ710_AD_MOD_STR_POL = state;
    Registers->load_FLZ710_AD_MOD();
}

void MainWindow::flz710_set_dynamic_ovp(bool state)
{
    Registers->FLZ710_AD_MOD_DYN_OVP = state;
    Registers->load_FLZ710_AD_MOD();
}

void MainWindow::flz710_set_switching_freq(bool state)
{
    Registers->FLZ710_AD_MOD_SW_LO = state;
    Registers->load_FLZ710_AD_MOD();
}

void MainWindow::flz710_set_dc_current_limit(bool state)
{
    Registers->FLZ710_AD_MOD_IL_DC_EN = state;
    Registers->load_FLZ710_AD_MOD();
}

void MainWindow::flz710_set_indicator_led_curr(int index)
{
    Registers->FLZ710_AD_MOD_I_ILED = index;
    Registers->load_FLZ710_AD_MOD();
}

void MainWindow::flz710_set_input_dc_curr_limit_setting_led_curr(int index)
{
    Registers->FLZ710_AD_MOD_IL_DC = index;
    Registers->load_FLZ710_AD_MOD();
}

void MainWindow::flz710_set_adc_select(int index)
{
    Registers->FLZ710_AD_ADC_ADC_EN = index;
    Registers->load_FLZ710_AD_ADC();
}

void MainWindow::flz710_set_lobat_cl_soft(bool state)
{
    Registers->FLZ710_LOBAT_EN_CL_SOFT = state;
    Registers->load_FLZ710_LOBAT_EN();
}

void MainWindow::flz710_set_lobat_vdd_level(int index)
{
    Registers->FLZ710_LOBAT_EN_V_VB_LO = index;
    Registers->load_FLZ710_LOBAT_EN();
}

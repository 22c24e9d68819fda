// FLZ710: the build step's settings, its binding table and other connections, and the
// flz710_* handlers.

#include "ChipSettings.h"
#include "FieldControls.h"

#include "RegisterClass.h"

using namespace ChipSettings;
using R = RegisterValues;

// Built once on first use; because the connectors keep references to these rows, the table has to
// stay a function static.
const std::vector<Binding>& FieldControls::flz710()
{
    using namespace Bindings;
    // Each row names the control, the RegisterValues field it shows and the signal with its
    // handler; slider rows also carry a list and the label beside the slider. The two TxMask
    // sliders share FLZ710_TxMaskList, so equal positions give both fields the same entry.
    // Controls such as InductorPeakCurrCbox also appear in the FLZ715 table bound to other fields;
    // of_chip picks the table by chip, so a control always reaches the field of the chip that was
    // identified.
    static const std::vector<Binding> table{
        modes(&MW::FLZ710LEDButtonGroup, &R::FLZ710_OUTMOD_LED_MOD, idClicked(&MW::flz710_set_output_mode)),
        selector(&MW::InductorPeakCurrCbox, &R::FLZ710_OUTMOD_IL_PEAK, activated(&MW::flz710_set_inductor_peak_curr)),
        toggle(&MW::StrobeTriggerToggle, &R::FLZ710_OUTMOD_STR_LV, toggled(&MW::flz710_set_strobe_sensitivity)),
        toggle(&MW::StrobeModeToggle, &R::FLZ710_OUTMOD_STR_MODE, toggled(&MW::flz710_set_strobe_mode)),
        toggle(&MW::FreqFb_Toggle, &R::FLZ710_OUTMOD_FREQ_FB, toggled(&MW::flz710_set_frequency_foldback)),
        // The user's click only: the window ends a flash by unchecking it.
        toggle(&MW::LED1_Toggle, &R::FLZ710_OUTMOD_OUTPUT_EN, clicked(&MW::flz710_set_output_en)),
        selector(&MW::Gpio1_CmpLvlCBox, &R::FLZ710_VRTIM_IO1_CFG, activated(&MW::flz710_set_gpio1_conf)),
        // The lamp shows the GPIO2 fault bit, whose meaning follows the pin's role.
        also(selector(&MW::Gpio2CBox, &R::FLZ710_VRTIM_IO2_CFG, activated(&MW::flz710_set_gpio2_conf)),
             [](MW& w, int) { w.name_fault_lamps(); }),
        slider(&MW::FlashTimerSlider, &MW::FLZ710_FlashTimerList, &MW::FlashTimerValue, &R::FLZ710_VRTIM_FL_TIM,
               valueChanged(&MW::flz710_set_flash_timer)),
        slider(&MW::FlashSlider, &MW::FLZ710_FlashList, &MW::FlashValue, &R::FLZ710_CURSET_I_FL,
               valueChanged(&MW::flz710_set_flash_curr)),
        slider(&MW::Torch_AssistSlider, &MW::FLZ710_TorchAssistList, &MW::Torch_AssistValue, &R::FLZ710_CURSET_I_TOR,
               valueChanged(&MW::flz710_set_tor_asst_curr)),
        slider(&MW::TxMask1Slider, &MW::FLZ710_TxMaskList, &MW::TxMask1Value, &R::FLZ710_INCON_I_TX1,
               valueChanged(&MW::flz710_set_txmask1_fb_curr)),
        slider(&MW::TxMask2Slider, &MW::FLZ710_TxMaskList, &MW::TxMask2Value, &R::FLZ710_INCON_I_TX2,
               valueChanged(&MW::flz710_set_txmask2_fb_curr)),
        toggle(&MW::StrobePolarityToggle, &R::FLZ710_AD_MOD_STR_POL, toggled(&MW::flz710_set_strobe_polarity)),
        toggle(&MW::DynamicOVP_Toggle, &R::FLZ710_AD_MOD_DYN_OVP, toggled(&MW::flz710_set_dynamic_ovp)),
        toggle(&MW::SwitchingFrequency_Toggle, &R::FLZ710_AD_MOD_SW_LO, toggled(&MW::flz710_set_switching_freq)),
        toggle(&MW::IL_DC_ENToggle, &R::FLZ710_AD_MOD_IL_DC_EN, toggled(&MW::flz710_set_dc_current_limit)),
        selector(&MW::ILEDCurrCbox, &R::FLZ710_AD_MOD_I_ILED, activated(&MW::flz710_set_indicator_led_curr)),
        selector(&MW::InputDCCbox, &R::FLZ710_AD_MOD_IL_DC,
                 activated(&MW::flz710_set_input_dc_curr_limit_setting_led_curr)),
        selector(&MW::ADCSelectCbox, &R::FLZ710_AD_ADC_ADC_EN, activated(&MW::flz710_set_adc_select)),
        toggle(&MW::SoftInductorPeakLimit_Toggle, &R::FLZ710_LOBAT_EN_CL_SOFT, toggled(&MW::flz710_set_lobat_cl_soft)),
        selector(&MW::V_VB_LO_Cbox, &R::FLZ710_LOBAT_EN_V_VB_LO, activated(&MW::flz710_set_lobat_vdd_level)),
    };
    // A reference into the static table, valid for the rest of the program.
    return table;
}

// Pairs this chip's widget settings with its connections, in the form build_710_ui hands to
// apply_chip; static, so it is built on the first FLZ710 identification and reused on every later
// one, including a Reset.
const ChipConfiguration& MainWindow::flz710_configuration()
{
    // Hides the FLZ720 widgets and shows the FLZ710 ones, fills each combo box from an FLZ710 list
    // with a number beside it (2 for the inductor peak and input DC boxes, 0 for the others), and
    // places sliders with the text their labels start with: the flash timer slider at 99, its top
    // position by slider_position's rule, reads 1600ms. ReadFaults gets two connections,
    // flz710_read_faults and clear_flz_faults, and both TxMask1Toggle and Gpio1Toggle lead to
    // set_torch_en.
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
        FieldControls::connectors(FieldControls::flz710(),
                                  {
                                      clicked(&MW::ReadFaults, &MW::flz710_read_faults),
                                      clicked(&MW::ReadFaults, &MW::clear_flz_faults),
                                      toggled(&MW::StrobeToggle, &MW::set_strobe_en),
                                      valueChanged(&MW::StrobeDurationSlider, &MW::set_strobe_duration),
                                      toggled(&MW::TxMask2Toggle, &MW::set_txmask_en),
                                      toggled(&MW::TxMask1Toggle, &MW::set_torch_en),
                                      toggled(&MW::Gpio1Toggle, &MW::set_torch_en),
                                  })};
    return configuration;
}

// Reached from check_devID through kKnownChips when the DEVID read equals
// RegisterMaps::flz710().devid.
void MainWindow::build_710_ui()
{
    apply_chip(flz710_configuration());
}

// Each handler sets its row's field and writes its register (FieldControls::write).
void MainWindow::flz710_set_output_mode(int id) { FieldControls::write(*this, &R::FLZ710_OUTMOD_LED_MOD, id); }
// The combo box's activated index is the value handed to the field's row.
void MainWindow::flz710_set_inductor_peak_curr(int index) { FieldControls::write(*this, &R::FLZ710_OUTMOD_IL_PEAK, index); }
// The bool reaches write's int parameter as 0 or 1.
void MainWindow::flz710_set_strobe_sensitivity(bool state) { FieldControls::write(*this, &R::FLZ710_OUTMOD_STR_LV, state); }
void MainWindow::flz710_set_strobe_mode(bool state) { FieldControls::write(*this, &R::FLZ710_OUTMOD_STR_MODE, state); }
void MainWindow::flz710_set_frequency_foldback(bool state) { FieldControls::write(*this, &R::FLZ710_OUTMOD_FREQ_FB, state); }

// The row binds this handler to clicked, so it runs on the user's click only; the window
// unchecking LED1_Toggle to end a flash neither writes again nor starts another flash timer.
void MainWindow::flz710_set_output_en(bool state)
{
    // The field is written first, so the flash timer starts only after the enable has gone out.
    FieldControls::write(*this, &R::FLZ710_OUTMOD_OUTPUT_EN, state);
    // In "SW" strobe mode the window ends the flash itself after the flash time.
    if (!StrobeModeToggle->isChecked())
        start_flash_timer(FLZ710_FlashTimerList);
}

// Takes the index of Gpio1_CmpLvlCBox, which the settings fill from FLZ710_Gpio1CmpLvlList.
void MainWindow::flz710_set_gpio1_conf(int index) { FieldControls::write(*this, &R::FLZ710_VRTIM_IO1_CFG, index); }
// The row's also() step calls name_fault_lamps for this control too, so the GPIO2 fault lamp is
// renamed whenever the pin's role changes.
void MainWindow::flz710_set_gpio2_conf(int index) { FieldControls::write(*this, &R::FLZ710_VRTIM_IO2_CFG, index); }
// A raw slider position; by slider_position's rule, position p on an n-entry list stands for entry
// ceil(p * (n - 1) / 100), so p = 51 on five entries is entry 3.
void MainWindow::flz710_set_flash_timer(int position) { FieldControls::write(*this, &R::FLZ710_VRTIM_FL_TIM, position); }
// Slider position of FlashSlider, which the settings place at 55 with "1000mA" shown.
void MainWindow::flz710_set_flash_curr(int position) { FieldControls::write(*this, &R::FLZ710_CURSET_I_FL, position); }
// Slider position of Torch_AssistSlider, placed at 31 with "100mA" shown.
void MainWindow::flz710_set_tor_asst_curr(int position) { FieldControls::write(*this, &R::FLZ710_CURSET_I_TOR, position); }
// Same list as TxMask2, placed at 34 with "400mA" shown.
void MainWindow::flz710_set_txmask1_fb_curr(int position) { FieldControls::write(*this, &R::FLZ710_INCON_I_TX1, position); }
// Same list and the same starting position 34 as TxMask1.
void MainWindow::flz710_set_txmask2_fb_curr(int position) { FieldControls::write(*this, &R::FLZ710_INCON_I_TX2, position); }
void MainWindow::flz710_set_strobe_polarity(bool state) { FieldControls::write(*this, &R::FLZ710_AD_MOD_STR_POL, state); }
void MainWindow::flz710_set_dynamic_ovp(bool state) { FieldControls::write(*this, &R::FLZ710_AD_MOD_DYN_OVP, state); }
void MainWindow::flz710_set_switching_freq(bool state) { FieldControls::write(*this, &R::FLZ710_AD_MOD_SW_LO, state); }
void MainWindow::flz710_set_dc_current_limit(bool state) { FieldControls::write(*this, &R::FLZ710_AD_MOD_IL_DC_EN, state); }
// The index of ILEDCurrCbox, filled from FLZ710_ILEDCurrList.
void MainWindow::flz710_set_indicator_led_curr(int index) { FieldControls::write(*this, &R::FLZ710_AD_MOD_I_ILED, index); }
// The index of InputDCCbox, whose settings fill starts at 2.
void MainWindow::flz710_set_input_dc_curr_limit_setting_led_curr(int index)
{
    FieldControls::write(*this, &R::FLZ710_AD_MOD_IL_DC, index);
}
// The ADCSelectCbox index is written into the ADC_EN field.
void MainWindow::flz710_set_adc_select(int index) { FieldControls::write(*this, &R::FLZ710_AD_ADC_ADC_EN, index); }
void MainWindow::flz710_set_lobat_cl_soft(bool state) { FieldControls::write(*this, &R::FLZ710_LOBAT_EN_CL_SOFT, state); }
// The V_VB_LO_Cbox index, filled from FLZ710_VDDLevelList.
void MainWindow::flz710_set_lobat_vdd_level(int index) { FieldControls::write(*this, &R::FLZ710_LOBAT_EN_V_VB_LO, index); }

// FLZ715: the build step's settings, its binding table and other connections, and its handlers
// (no prefix).
//
// The FLZ715 shows the FLZ71X variant of every cell, and sets its output mode, flash timer and
// currents from lists of its own standing where the FLZ710's mode buttons and sliders stand;
// those FLZ710 controls are hidden meanwhile, so what the user sees is what the FLZ715 writes.

#include "ChipSettings.h"
#include "FieldControls.h"

#include "RegisterClass.h"

using namespace ChipSettings;
using R = RegisterValues;

// Fewer rows than the FLZ710's: the widgets this chip's settings disable and fill with dashes have
// no row, so show_register never moves them off their dashes.
const std::vector<Binding>& FieldControls::flz715()
{
    using namespace Bindings;
    // Controls shared with the FLZ710 table are bound here to the FLZ715 fields, so the same
    // widget writes to whichever chip was identified.
    static const std::vector<Binding> table{
        // Standby, Assist Light, Flash: the mode codes 0, 2 and 3.
        coded_selector(&MW::OutputModeCbox, &R::OUTMOD_MOD, activated(&MW::set_output_mode)),
        selector(&MW::InductorPeakCurrCbox, &R::OUTMOD_IPCL, activated(&MW::set_ipc)),
        toggle(&MW::StrobeTriggerToggle, &R::OUTMOD_SENS, toggled(&MW::set_strobe_sens)),
        toggle(&MW::StrobeModeToggle, &R::OUTMOD_TOR, toggled(&MW::set_torch_mode)),
        toggle(&MW::LED1_Toggle, &R::OUTMOD_LED_OUT, toggled(&MW::set_output_en)),
        // Shown, not operable: the page keeps the strobe enabled.
        toggle(&MW::StrobePolarityToggle, &R::OUTMOD_STROBE, shown_only()),
        selector(&MW::Gpio1_CmpLvlCBox, &R::VRTIM_VREF, activated(&MW::set_offset)),
        selector(&MW::FlashTimerCbox, &R::VRTIM_TMR, activated(&MW::set_flash_tmr)),
        selector(&MW::FlashCbox, &R::CURSET_CUR, activated(&MW::set_flash_curr)),
        selector(&MW::Torch_AssistCbox, &R::CURSET_TOR_ALC, activated(&MW::set_alc)),
        toggle(&MW::SwitchingFrequency_Toggle, &R::INCON_TX, toggled(&MW::set_tx_mask)),
        // The relabelled "Strobe Polarity:" toggle mirrors the input-control strobe bit.
        toggle(&MW::SoftInductorPeakLimit_Toggle, &R::INCON_STROBE, toggled(&MW::set_strobe)),
    };
    return table;
}

// Hides the FLZ710 mode buttons and sliders, shows the FLZ715's combo boxes in their place, then
// relabels or dashes out every cell the FLZ715 does not have. Combo boxes start at entry 0 for the
// output mode (Standby), 15 for the flash timer, 6 for the flash current and 1 for torch assist.
// Unlike the FLZ710, TxMask1Toggle leads to set_txmask_en, and ReadFaults has only read_faults,
// with no clear_flz_faults after it.
const ChipConfiguration& MainWindow::flz715_configuration()
{
    static const ChipConfiguration configuration{
        {
            // The FLZ71X variant, with the FLZ715's own lists in place of the FLZ710 controls.
            hidden(&MW::FLZ720LEDButtonWidget), hidden(&MW::FLZ710LEDButtonWidget), shown(&MW::OutputModeCbox),
            hidden(&MW::FlashTimerRow), shown(&MW::FlashTimerCbox),
            shown(&MW::GPIO2_Label), shown(&MW::Gpio2CBox), hidden(&MW::LEDSD_Label), hidden(&MW::LedSdCBox),
            hidden(&MW::CurrFLZ720Frame),
            hidden(&MW::FlashValue), hidden(&MW::FlashSlider), hidden(&MW::Torch_AssistValue), hidden(&MW::Torch_AssistSlider),
            hidden(&MW::TxMask1Value), hidden(&MW::TxMask1Slider), hidden(&MW::TxMask2Value), hidden(&MW::TxMask2Slider),
            shown(&MW::FlashCbox), shown(&MW::Torch_AssistCbox), shown(&MW::Txmask1Cbox), shown(&MW::Txmask2Cbox),
            hidden(&MW::HDivider3), hidden(&MW::FaultFrameFLZ720),
            shown(&MW::AddFeatRow3Col1Widget),
            shown(&MW::VBATValue), hidden(&MW::VBATValueCbox), hidden(&MW::VBAT_Window_Label), hidden(&MW::VBAT_Window_Cbox),
            hidden(&MW::DCLabel), hidden(&MW::OutputControlRightWidget), shown(&MW::OutputControlRight710Widget),
            hidden(&MW::Single_Dual_Toggle), hidden(&MW::LED2_Label), hidden(&MW::LED2_Toggle),
            // The FLZ715's settings.
            fill(&MW::OutputModeCbox, &MW::FLZ715_OutputModeList, 0),
            fill(&MW::InductorPeakCurrCbox, &MW::FLZ715_InductorPeakCurrentList, 2),
            check(&MW::StrobeTriggerToggle),
            caption(&MW::StrobeModeLabel, "Torch Enable"), caption(&MW::StrobePolarityLabel, "Strobe Enable"),
            check(&MW::StrobeModeToggle),
            check(&MW::StrobePolarityToggle), disable(&MW::StrobePolarityToggle),
            caption(&MW::GPIO1_CMPLVL_Label, "Comparator Level:"),
            fill(&MW::Gpio1_CmpLvlCBox, &MW::FLZ715_Gpio1CmpLvlList, 0),
            caption(&MW::GPIO2_Label, "----------"), disable(&MW::Gpio2CBox), showing(&MW::Gpio2CBox, "------"),
            fill(&MW::FlashTimerCbox, &MW::FLZ715_FlashTimerList, 15),
            shown(&MW::CurrFLZ71XFrame),
            fill(&MW::FlashCbox, &MW::FLZ715_FlashList, 6),
            fill(&MW::Torch_AssistCbox, &MW::FLZ715_TorchAssistList, 1),
            caption(&MW::TxMask1Label, "----------"), caption(&MW::TxMask2Label, "----------"),
            disable(&MW::Txmask1Cbox), showing(&MW::Txmask1Cbox, "------"),
            disable(&MW::Txmask2Cbox), showing(&MW::Txmask2Cbox, "------"),
            disable(&MW::FaultFrameFLZ720),
            caption(&MW::SoftInductorPeakLimit_Label, "Strobe Polarity:"), check(&MW::SoftInductorPeakLimit_Toggle),
            caption(&MW::SwitchingFrequency_Label, "TxMask Enable:"), check(&MW::SwitchingFrequency_Toggle),
            caption(&MW::DynamicOVP_Label, "----------"), uncheck(&MW::DynamicOVP_Toggle),
            disable(&MW::DynamicOVP_Toggle),
            caption(&MW::FreqFb_Label, "----------"), disable(&MW::FreqFb_Toggle),
            caption(&MW::IL_DC_ENLabel, "----------"), caption(&MW::ILEDCurrLabel, "----------"),
            caption(&MW::InputDCLabel, "----------"),
            disable(&MW::IL_DC_ENToggle), uncheck(&MW::IL_DC_ENToggle),
            disable(&MW::ILEDCurrCbox), showing(&MW::ILEDCurrCbox, "--------"),
            disable(&MW::InputDCCbox), showing(&MW::InputDCCbox, "--------"),
            disable(&MW::ADCSelectCbox), showing(&MW::ADCSelectCbox, "--------"),
            disable(&MW::ADCValueReadValueLabel),
            disable(&MW::V_VB_LO_Cbox), showing(&MW::V_VB_LO_Cbox, "--------"),
            disable(&MW::VBATValue),
            caption(&MW::VBAT_Window_Label, "------------"), disable(&MW::VBAT_Window_Cbox),
            holding(&MW::VBAT_Window_Cbox, "--------"),
            caption(&MW::LED1_Label, "LED Enable"), caption(&MW::LED2_Label, "----------"),
            caption(&MW::TxMask1_Label, "TxMask1:"), caption(&MW::TxMask2_Label, "----------"),
            check(&MW::LED1_Toggle),
            disable(&MW::LED2_Toggle), uncheck(&MW::LED2_Toggle),
            uncheck(&MW::StrobeToggle), uncheck(&MW::TxMask1Toggle),
            disable(&MW::TxMask2Toggle), uncheck(&MW::TxMask2Toggle),
            position(&MW::StrobeDurationSlider, 1600, &MW::StrobeDurationValue, "1600ms"),
        },
        FieldControls::connectors(FieldControls::flz715(),
                                  {
                                      clicked(&MW::ReadFaults, &MW::read_faults),
                                      toggled(&MW::StrobeToggle, &MW::set_strobe_en),
                                      toggled(&MW::TxMask1Toggle, &MW::set_txmask_en),
                                      valueChanged(&MW::StrobeDurationSlider, &MW::set_strobe_duration),
                                  })};
    return configuration;
}

// Reached from check_devID when the DEVID equals RegisterMaps::flz715().devid.
void MainWindow::build_715_ui()
{
    apply_chip(flz715_configuration());
}

// OUTMOD_LED_OUT is set straight in the model before the mode goes out; choosing the mode already
// held writes nothing, yet still leaves the model's LED_OUT at 1.
void MainWindow::set_output_mode(int index)
{
    // The list reads Standby, Assist Light, Flash: mode codes 0, 2 and 3; 1 is never written.
    Registers->OUTMOD_LED_OUT = 1;
    FieldControls::write(*this, &R::OUTMOD_MOD, index);
}

// The others set their row's field and write its register (FieldControls::write).
void MainWindow::set_ipc(int index) { FieldControls::write(*this, &R::OUTMOD_IPCL, index); }
void MainWindow::set_strobe_sens(bool state) { FieldControls::write(*this, &R::OUTMOD_SENS, state); }
void MainWindow::set_torch_mode(bool state) { FieldControls::write(*this, &R::OUTMOD_TOR, state); }
// Bound through toggled here, unlike the FLZ710's clicked, and no flash timer is started: this
// chip's flash ends without the window.
void MainWindow::set_output_en(bool state) { FieldControls::write(*this, &R::OUTMOD_LED_OUT, state); }
// Bound to Gpio1_CmpLvlCBox, which the settings caption "Comparator Level:" and fill from
// FLZ715_Gpio1CmpLvlList.
void MainWindow::set_offset(int index) { FieldControls::write(*this, &R::VRTIM_VREF, index); }
// The index of FlashTimerCbox, which stands where the FLZ710's flash timer row is hidden.
void MainWindow::set_flash_tmr(int index) { FieldControls::write(*this, &R::VRTIM_TMR, index); }
void MainWindow::set_flash_curr(int index) { FieldControls::write(*this, &R::CURSET_CUR, index); }
void MainWindow::set_alc(int index) { FieldControls::write(*this, &R::CURSET_TOR_ALC, index); }
// Fed by SwitchingFrequency_Toggle, which the settings caption "TxMask Enable:".
void MainWindow::set_tx_mask(bool state) { FieldControls::write(*this, &R::INCON_TX, state); }
// Fed by SoftInductorPeakLimit_Toggle, which the settings caption "Strobe Polarity:".
void MainWindow::set_strobe(bool state) { FieldControls::write(*this, &R::INCON_STROBE, state); }

// Requests a read of the fault register through the register model; nothing clears the faults
// after it on this chip.
void MainWindow::read_faults() { Registers->read_FLT_INF(); }

// The field <-> control tables of the three chips, beside their build steps' tables: one row per
// register field that a section page shows, naming the control by the window member that holds it.

#include "FieldControls.h"

#include "MainWindow.h"
#include "PyLedIndicator.h"
#include "PyStyledWidgets.h"
#include "PyToggle.h"
#include "RegisterClass.h"
#include "RegisterNames.h"
#include "ValueLists.h"

#include <QButtonGroup>
#include <QSignalBlocker>

#include <algorithm>
#include <utility>

namespace {

using MW = MainWindow;
using R = RegisterValues;
using Field = int R::*;

// A toggle whose checked state is the field (or its opposite); its handler is connected to
// `toggled` or `clicked`, so the change is made silently and the knob slid by hand.
FieldControl toggle(PyToggle* MW::*control, Field field, bool inverted = false)
{
    return {field,
            [control, inverted](MW& w, int value) {
                PyToggle* t = w.*control;
                const QSignalBlocker quiet(t);
                t->setChecked((value != 0) != inverted);
                t->start_transition(t->checkState());
            },
            [control, inverted](MW& w) { return int((w.*control)->isChecked() != inverted); },
            [control, inverted](MW& w, int value) { return ((w.*control)->isChecked() != inverted) == (value != 0); }};
}

// A selector whose entry index is the field's value (handlers run on `activated` only).
FieldControl selector(PyCombobox* MW::*control, Field field)
{
    return {field, [control](MW& w, int value) { (w.*control)->setCurrentIndex(value); },
            [control](MW& w) { return (w.*control)->currentIndex(); },
            [control](MW& w, int value) { return (w.*control)->currentIndex() == value; }};
}

// A selector whose entries stand for codes that are not their positions.
FieldControl coded_selector(PyCombobox* MW::*control, Field field, std::vector<int> codes)
{
    return {field,
            [control, codes](MW& w, int value) {
                const auto at = std::find(codes.begin(), codes.end(), value);
                if (at != codes.end())
                    (w.*control)->setCurrentIndex(static_cast<int>(at - codes.begin()));
            },
            [control, codes](MW& w) {
                const int index = (w.*control)->currentIndex();
                return index >= 0 && index < int(codes.size()) ? codes[std::size_t(index)] : -1;
            },
            [control, codes](MW& w, int value) {
                const int index = (w.*control)->currentIndex();
                return index >= 0 && index < int(codes.size()) && codes[std::size_t(index)] == value;
            }};
}

// A slider over a value list with its value label; the handler runs on every value change.
FieldControl slider(PySlider* MW::*control, QStringList MW::*list, PyLabel* MW::*label, Field field)
{
    return {field,
            [control, list, label](MW& w, int value) {
                const QStringList& entries = w.*list;
                if (value < 0 || value >= entries.size())
                    return;
                const QSignalBlocker quiet(w.*control);
                (w.*control)->setValue(FieldControls::slider_position(value, int(entries.size())));
                (w.*label)->setText(entries.at(value));
            },
            [control, list](MW& w) { return ValueLists::sliderIndex((w.*control)->value(), int((w.*list).size())); },
            // What the label reads: the codes behind a repeated capped entry all show as it.
            [list, label](MW& w, int value) {
                const QStringList& entries = w.*list;
                return value >= 0 && value < entries.size() && (w.*label)->text() == entries.at(value);
            }};
}

// Mode buttons whose group id is the field; handlers run on the group's `idClicked` only.
FieldControl mode(QButtonGroup* MW::*group, Field field)
{
    return {field,
            [group](MW& w, int value) {
                if (QAbstractButton* button = (w.*group)->button(value))
                    button->setChecked(true);
            },
            [group](MW& w) { return (w.*group)->checkedId(); },
            [group](MW& w, int value) { return (w.*group)->checkedId() == value; }};
}

// Adds what the field's handler does to the page besides writing.
FieldControl also(FieldControl control, std::function<void(MW&, int)> more)
{
    control.show = [show = std::move(control.show), more = std::move(more)](MW& w, int value) {
        show(w, value);
        more(w, value);
    };
    return control;
}

const std::vector<FieldControl>& flz715()
{
    static const std::vector<FieldControl> table{
        // Standby, Assist Light, Flash: the mode codes 0, 2 and 3.
        coded_selector(&MW::OutputModeCbox, &R::OUTMOD_MOD, {0, 2, 3}),
        selector(&MW::InductorPeakCurrCbox, &R::OUTMOD_IPCL),
        toggle(&MW::StrobeTriggerToggle, &R::OUTMOD_SENS),
        toggle(&MW::StrobeModeToggle, &R::OUTMOD_TOR),
        toggle(&MW::LED1_Toggle, &R::OUTMOD_LED_OUT),
        // Shown, not operable: the page keeps the strobe enabled.
        toggle(&MW::StrobePolarityToggle, &R::OUTMOD_STROBE),
        selector(&MW::Gpio1_CmpLvlCBox, &R::VRTIM_VREF),
        selector(&MW::FlashTimerCbox, &R::VRTIM_TMR),
        selector(&MW::FlashCbox, &R::CURSET_CUR),
        selector(&MW::Torch_AssistCbox, &R::CURSET_TOR_ALC),
        toggle(&MW::SwitchingFrequency_Toggle, &R::INCON_TX),
        toggle(&MW::SoftInductorPeakLimit_Toggle, &R::INCON_STROBE),
    };
    return table;
}

const std::vector<FieldControl>& flz710()
{
    static const std::vector<FieldControl> table{
        mode(&MW::FLZ710LEDButtonGroup, &R::FLZ710_OUTMOD_LED_MOD),
        selector(&MW::InductorPeakCurrCbox, &R::FLZ710_OUTMOD_IL_PEAK),
        toggle(&MW::StrobeTriggerToggle, &R::FLZ710_OUTMOD_STR_LV),
        toggle(&MW::StrobeModeToggle, &R::FLZ710_OUTMOD_STR_MODE),
        toggle(&MW::FreqFb_Toggle, &R::FLZ710_OUTMOD_FREQ_FB),
        toggle(&MW::LED1_Toggle, &R::FLZ710_OUTMOD_OUTPUT_EN),
        selector(&MW::Gpio1_CmpLvlCBox, &R::FLZ710_VRTIM_IO1_CFG),
        // The lamp shows the GPIO2 fault bit, whose meaning follows the pin's role.
        also(selector(&MW::Gpio2CBox, &R::FLZ710_VRTIM_IO2_CFG),
             [](MW& w, int) { w.name_fault_lamps(); }),
        slider(&MW::FlashTimerSlider, &MW::FLZ710_FlashTimerList, &MW::FlashTimerValue, &R::FLZ710_VRTIM_FL_TIM),
        slider(&MW::FlashSlider, &MW::FLZ710_FlashList, &MW::FlashValue, &R::FLZ710_CURSET_I_FL),
        slider(&MW::Torch_AssistSlider, &MW::FLZ710_TorchAssistList, &MW::Torch_AssistValue, &R::FLZ710_CURSET_I_TOR),
        slider(&MW::TxMask1Slider, &MW::FLZ710_TxMaskList, &MW::TxMask1Value, &R::FLZ710_INCON_I_TX1),
        slider(&MW::TxMask2Slider, &MW::FLZ710_TxMaskList, &MW::TxMask2Value, &R::FLZ710_INCON_I_TX2),
        toggle(&MW::StrobePolarityToggle, &R::FLZ710_AD_MOD_STR_POL),
        toggle(&MW::DynamicOVP_Toggle, &R::FLZ710_AD_MOD_DYN_OVP),
        toggle(&MW::SwitchingFrequency_Toggle, &R::FLZ710_AD_MOD_SW_LO),
        toggle(&MW::IL_DC_ENToggle, &R::FLZ710_AD_MOD_IL_DC_EN),
        selector(&MW::ILEDCurrCbox, &R::FLZ710_AD_MOD_I_ILED),
        selector(&MW::InputDCCbox, &R::FLZ710_AD_MOD_IL_DC),
        selector(&MW::ADCSelectCbox, &R::FLZ710_AD_ADC_ADC_EN),
        toggle(&MW::SoftInductorPeakLimit_Toggle, &R::FLZ710_LOBAT_EN_CL_SOFT),
        selector(&MW::V_VB_LO_Cbox, &R::FLZ710_LOBAT_EN_V_VB_LO),
    };
    return table;
}

const std::vector<FieldControl>& flz720()
{
    static const std::vector<FieldControl> table{
        // The two Independent Trigger modes time the flash on the chip: no strobe duration then.
        also(mode(&MW::FLZ720LEDButtonGroup, &R::FLZ720_OUTMOD_LED_MOD),
             [](MW& w, int value) { w.StrobeDurationSlider->setEnabled(value != 4 && value != 5); }),
        selector(&MW::InductorPeakCurrCbox, &R::FLZ720_OUTMOD_IL_PEAK),
        toggle(&MW::StrobeTriggerToggle, &R::FLZ720_OUTMOD_STR_LV),
        toggle(&MW::StrobeModeToggle, &R::FLZ720_OUTMOD_STR_MOD),
        toggle(&MW::StrobePolarityToggle, &R::FLZ720_OUTMOD_STR_POL),
        selector(&MW::LedSdCBox, &R::FLZ720_GPTIM_LED_SD),
        selector(&MW::Gpio1_CmpLvlCBox, &R::FLZ720_GPTIM_IO_CFG),
        slider(&MW::FlashTimerSlider, &MW::FLZ720_FlashTimerList, &MW::FlashTimerValue, &R::FLZ720_GPTIM_FL_TIM),
        // The FLZ720's bit disables the soft limit: the toggle shows its opposite.
        toggle(&MW::SoftInductorPeakLimit_Toggle, &R::FLZ720_AD_MOD_CL_SOFT, true),
        toggle(&MW::DynamicOVP_Toggle, &R::FLZ720_AD_MOD_DYN_OVP),
        toggle(&MW::SwitchingFrequency_Toggle, &R::FLZ720_AD_MOD_SW_LO),
        toggle(&MW::FreqFb_Toggle, &R::FLZ720_AD_MOD_FREQ_FB),
        selector(&MW::InputDCCbox, &R::FLZ720_AD_MOD_IL_DC),
        toggle(&MW::IL_DC_ENToggle, &R::FLZ720_AD_MOD_IL_DC_EN),
        selector(&MW::VBAT_Window_Cbox, &R::FLZ720_LOBAT_EN_V_BATT_WINDOW),
        selector(&MW::V_VB_LO_Cbox, &R::FLZ720_LOBAT_EN_V_VB_LO),
        selector(&MW::VBATValueCbox, &R::FLZ720_LOBAT_CUR_I_VB_LO),
        slider(&MW::LED1FlashSlider, &MW::FLZ720_LED1FlashList, &MW::LED1FlashValue, &R::FLZ720_LED1_FL_I_FL1),
        slider(&MW::LED1TxmaskSlider, &MW::FLZ720_LED1TxMaskList, &MW::LED1TxmaskValue, &R::FLZ720_LED1_TX_I_TX1),
        slider(&MW::LED1TorchAssistSlider, &MW::FLZ720_LED1TorchAssistList, &MW::LED1TorchAssistValue,
               &R::FLZ720_LED1_TA_I_TOR1),
        slider(&MW::LED2FlashSlider, &MW::FLZ720_LED2FlashList, &MW::LED2FlashValue, &R::FLZ720_LED2_FL_I_FL2),
        slider(&MW::LED2TxmaskSlider, &MW::FLZ720_LED2TxMaskList, &MW::LED2TxmaskValue, &R::FLZ720_LED2_TX_I_TX2),
        slider(&MW::LED2TorchAssistSlider, &MW::FLZ720_LED2TorchAssistList, &MW::LED2TorchAssistValue,
               &R::FLZ720_LED2_TA_I_TOR2),
        toggle(&MW::LED1_Toggle, &R::FLZ720_LED_EN_LED1_EN),
        toggle(&MW::LED2_Toggle, &R::FLZ720_LED_EN_LED2_EN),
    };
    return table;
}

}  // namespace

const std::vector<FieldControl>& FieldControls::of_chip(const ChipMap& chip)
{
    static const std::vector<FieldControl> none;
    if (&chip == &RegisterMaps::flz715())
        return flz715();
    if (&chip == &RegisterMaps::flz710())
        return flz710();
    if (&chip == &RegisterMaps::flz720())
        return flz720();
    return none;
}

const FieldControl* FieldControls::find(const ChipMap& chip, int RegisterValues::*field)
{
    for (const FieldControl& control : of_chip(chip))
        if (control.field == field)
            return &control;
    return nullptr;
}

void FieldControls::show_register(MainWindow& window, const ChipMap& chip, const RegisterLayout& layout)
{
    const RegisterValues& values = *window.Registers;
    for (const FieldLayout* f : RegisterNames::fields_of(layout))
        if (const FieldControl* control = find(chip, f->member))
            control->show(window, values.*f->member);
}

int FieldControls::slider_position(int index, int entries)
{
    if (index <= 0 || entries <= 1)
        return 0;
    // The smallest position p with ceil(p * (n - 1) / 100) = index.
    return std::min(99, (index - 1) * 100 / (entries - 1) + 1);
}

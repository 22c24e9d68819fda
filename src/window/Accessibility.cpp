// Accessible names: every operable control is named by the caption of its row or column, so
// that screen readers and GUI automation find it under the words the user sees.

#include "MainWindow.h"

#include "PyLedIndicator.h"
#include "PyStyledWidgets.h"
#include "PyTextPushButton.h"
#include "PyToggle.h"


namespace {

using MW = MainWindow;

// A caption as a name: no trailing colons, one line; a placeholder caption names an unused control.
QString nameFromCaption(const QString& caption)
{
    // Newlines become spaces and runs of whitespace collapse, so "Flash\nTimer:" ends as "Flash
    // Timer".
    QString name = caption;
    name.replace(QLatin1Char('\n'), QLatin1Char(' '));
    name = name.simplified();
    // Every trailing colon is removed, so "Mode::" becomes "Mode".
    while (name.endsWith(QLatin1Char(':')))
        name.chop(1);
    // An empty caption, or one made only of dashes such as "---", marks an unused control.
    if (name.isEmpty() || name.count(QLatin1Char('-')) == name.size())
        return QStringLiteral("Unused");
    return name;
}

// One row per named control. The control is reached through a function because the members hold
// different widget types. The caption is a member pointer so the label is looked up in the window
// this method runs on.
struct Named {
    QWidget* (*control)(MW&);
    PyLabel* MW::*caption;  // the row's or column's caption, or none
    const char* prefix;     // words that tell twin controls apart
    const char* fixed;      // the name when no caption serves
};

// Turns a member pointer of any QWidget-derived type into one function-pointer type, so all rows
// fit a single array; the return converts the member to QWidget*.
template <auto Member>
QWidget* widget(MW& window)
{
    return window.*Member;
}

}  // namespace

// Names are taken from the caption texts at the moment of the call, so changing a caption later
// leaves its control's name stale until this runs again.
void MainWindow::update_accessible_names()
{
    // Several controls share one caption, such as a slider and its selector, and so get the same
    // name. Controls whose captions read the same get a prefix such as "LED1 " to tell them apart.
    // A row without a caption must give a fixed name, because the caption is dereferenced
    // otherwise.
    const Named names[] = {
        {&widget<&MW::FLZ710LEDButtonWidget>, &MW::OutputModeLabel, "", nullptr},
        {&widget<&MW::FLZ720LEDButtonWidget>, &MW::OutputModeLabel, "", nullptr},
        {&widget<&MW::OutputModeCbox>, &MW::OutputModeLabel, "", nullptr},
        {&widget<&MW::SoftInductorPeakLimit_Toggle>, &MW::SoftInductorPeakLimit_Label, "", nullptr},
        {&widget<&MW::InductorPeakCurrCbox>, &MW::InductorPeakCurrLabel, "", nullptr},
        {&widget<&MW::StrobeModeToggle>, &MW::StrobeModeLabel, "", nullptr},
        {&widget<&MW::StrobeTriggerToggle>, &MW::StrobeTriggerLabel, "", nullptr},
        {&widget<&MW::StrobePolarityToggle>, &MW::StrobePolarityLabel, "", nullptr},
        {&widget<&MW::FlashTimerSlider>, &MW::FlashTimerLabel, "", nullptr},
        {&widget<&MW::FlashTimerCbox>, &MW::FlashTimerLabel, "", nullptr},
        {&widget<&MW::Gpio1_CmpLvlCBox>, &MW::GPIO1_CMPLVL_Label, "", nullptr},
        {&widget<&MW::Gpio2CBox>, &MW::GPIO2_Label, "", nullptr},
        {&widget<&MW::LedSdCBox>, &MW::LEDSD_Label, "", nullptr},
        {&widget<&MW::FlashSlider>, &MW::FlashLabel, "", nullptr},
        {&widget<&MW::Torch_AssistSlider>, &MW::Torch_AssistLabel, "", nullptr},
        {&widget<&MW::TxMask1Slider>, &MW::TxMask1Label, "", nullptr},
        {&widget<&MW::TxMask2Slider>, &MW::TxMask2Label, "", nullptr},
        {&widget<&MW::FlashCbox>, &MW::FlashLabel, "", nullptr},
        {&widget<&MW::Torch_AssistCbox>, &MW::Torch_AssistLabel, "", nullptr},
        {&widget<&MW::Txmask1Cbox>, &MW::TxMask1Label, "", nullptr},
        {&widget<&MW::Txmask2Cbox>, &MW::TxMask2Label, "", nullptr},
        {&widget<&MW::LED1FlashSlider>, &MW::LED1FlashLabel, "LED1 ", nullptr},
        {&widget<&MW::LED1TorchAssistSlider>, &MW::LED1TorchAssistLabel, "LED1 ", nullptr},
        {&widget<&MW::LED1TxmaskSlider>, &MW::LED1TxmaskLabel, "LED1 ", nullptr},
        {&widget<&MW::LED2FlashSlider>, &MW::LED2FlashLabel, "LED2 ", nullptr},
        {&widget<&MW::LED2TorchAssistSlider>, &MW::LED2TorchAssistLabel, "LED2 ", nullptr},
        {&widget<&MW::LED2TxmaskSlider>, &MW::LED2TxmaskLabel, "LED2 ", nullptr},
        {&widget<&MW::DynamicOVP_Toggle>, &MW::DynamicOVP_Label, "", nullptr},
        {&widget<&MW::SwitchingFrequency_Toggle>, &MW::SwitchingFrequency_Label, "", nullptr},
        {&widget<&MW::FreqFb_Toggle>, &MW::FreqFb_Label, "", nullptr},
        {&widget<&MW::ILEDCurrCbox>, &MW::ILEDCurrLabel, "", nullptr},
        {&widget<&MW::ADCSelectCbox>, &MW::ADCSelectLabel, "", nullptr},
        {&widget<&MW::IL_DC_ENToggle>, &MW::IL_DC_ENLabel, "", nullptr},
        {&widget<&MW::InputDCCbox>, &MW::InputDCLabel, "", nullptr},
        {&widget<&MW::V_VB_LO_Cbox>, &MW::V_VB_LO_Label, "", nullptr},
        {&widget<&MW::VBATValueCbox>, &MW::LowBattFlashCurrLabel, "", nullptr},
        {&widget<&MW::VBAT_Window_Cbox>, &MW::VBAT_Window_Label, "", nullptr},
        {&widget<&MW::StrobeToggle>, &MW::Strobe_Label, "", nullptr},
        {&widget<&MW::StrobeDurationSlider>, &MW::StrobeDurationLabel, "", nullptr},
        {&widget<&MW::Gpio1Toggle>, &MW::Gpio_Label, "", nullptr},
        {&widget<&MW::TxMask1Toggle>, &MW::TxMask1_Label, "", nullptr},
        {&widget<&MW::TxMask2Toggle>, &MW::TxMask2_Label, "", nullptr},
        {&widget<&MW::Strobe2Toggle>, &MW::Strobe2_Label, "PWM ", nullptr},
        {&widget<&MW::PwmStrobeFreqSlider>, &MW::PwmStrobeFreqLabel, "PWM Strobe ", nullptr},
        {&widget<&MW::PwmStrobeDutyCycleSlider>, &MW::PwmStrobeDutyCycleLabel, "PWM Strobe ", nullptr},
        {&widget<&MW::Gpio2Toggle>, &MW::Gpio2_Label, "PWM ", nullptr},
        {&widget<&MW::PwmGpioFreqSlider>, &MW::PwmGpioFreqLabel, "PWM GPIO ", nullptr},
        {&widget<&MW::PwmGpioDutyCycleSlider>, &MW::PwmGpioDutyCycleLabel, "PWM GPIO ", nullptr},
        {&widget<&MW::Single_Dual_Toggle>, nullptr, "", "Single or Dual LED"},
        {&widget<&MW::LED1_Toggle>, &MW::LED1_Label, "", nullptr},
        {&widget<&MW::LED2_Toggle>, &MW::LED2_Label, "", nullptr},
    };
    for (const Named& n : names) {
        // For example, a caption reading "Flash:" with prefix "LED1 " yields "LED1 Flash".
        QString name = n.fixed ? QString::fromLatin1(n.fixed) : nameFromCaption((this->*n.caption)->text());
        // The prefix is left off an unused control so it reads just "Unused". Fixed names take no
        // prefix, because their caption is null.
        if (n.caption && name != QLatin1String("Unused"))
            name.prepend(QString::fromLatin1(n.prefix));
        n.control(*this)->setAccessibleName(name);
    }
    // Each lamp is named by its tooltip as it reads now; a lamp with no tooltip gets an empty
    // name.
    for (PyLedIndicator* lamp : {OV_LED, SC_LED, OT_LED, TO_LED, TX1_LED, TX2_LED, IPC_LED, PDC_LED})
        lamp->setAccessibleName(lamp->toolTip());
    // Follows the button's checked state at call time: checked reads "Disconnect", unchecked
    // "Connect".
    ConnectButton->setAccessibleName(ConnectButton->isChecked() ? QStringLiteral("Disconnect") : QStringLiteral("Connect"));
}

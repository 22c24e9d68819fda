// The six section pages and the LED-enable frame, as they stand before any chip is identified:
// every variant cell shows its FLZ720 variant, the FLZ715 selectors wait hidden in their places.

#include "MainWindow.h"

#include "PageParts.h"
#include "PyStyledWidgets.h"
#include "PyTextPushButton.h"
#include "PyToggle.h"
#include "PyLedIndicator.h"
#include "ShellWidgets.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace PageParts;

namespace {

// Captions sit at the left edge of their cell and controls at the right edge, both centred
// vertically. In each two-column grid this lines the labels up on one side and the switches and
// lists on the other.
constexpr Qt::Alignment kCaptionAlign = Qt::AlignLeft | Qt::AlignVCenter;
constexpr Qt::Alignment kControlAlign = Qt::AlignRight | Qt::AlignVCenter;

// Installs a new grid on the given frame with the same margin on all four sides. The pages use 18
// px, and the battery-low page uses 23 px.
QGridLayout* grid(QWidget* owner, int margin)
{
    auto* layout = new QGridLayout(owner);
    layout->setContentsMargins(margin, margin, margin, margin);
    return layout;
}

// A value label stacked above its vertical slider: one column of the current page.
QWidget* sliderColumn(const char* name, PyLabel* value, PySlider* slider)
{
    auto* column = new QWidget;
    column->setObjectName(QString::fromLatin1(name));
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(value, 0, Qt::AlignHCenter);
    // The slider gets stretch 1 and the value label 0, so extra height in the column goes to the
    // slider. The label keeps its natural height above it.
    layout->addWidget(slider, 1, Qt::AlignHCenter);
    return column;
}

}  // namespace

// Each builder installs the first layout on a frame the window already holds, so every builder
// runs once, before track_page_controls. If tracking ran first, findChildren would find none of
// the widgets made here.
void MainWindow::build_pages()
{
    build_output_configuration_page();
    build_gpio_vref_page();
    build_current_page();
    build_additional_features_page();
    build_battery_low_page();
    build_output_control_page();
    build_led_enable_frame();
}

void MainWindow::build_output_configuration_page()
{
    QGridLayout* layout = grid(OutConfFrame, 18);

    OutputModeLabel = caption("OutputModeLabel", QStringLiteral("LED Mode:"));

    FLZ710LEDButtonWidget = new QWidget;
    FLZ710LEDButtonWidget->setObjectName(QStringLiteral("FLZ710LEDButtonWidget"));
    // The group's parent is the window, not the row widget. A QButtonGroup is exclusive by
    // default, so checking one mode button unchecks the others, which is what lets
    // toggle_strobe_btn switch Flash to Standby by checking Standby.
    FLZ710LEDButtonGroup = new QButtonGroup(this);
    FLZ710LEDButtonGroup->setObjectName(QStringLiteral("FLZ710LEDButtonGroup"));
    FLZ710StandbyButton = modeButton("FLZ710StandbyButton", QStringLiteral("Standby"), 75, 35);
    FLZ710Output5VButton = modeButton("FLZ710Output5VButton", QStringLiteral("5V Output"), 75, 35);
    FLZ710AssistLightButton = modeButton("FLZ710AssistLightButton", QStringLiteral("Assist Light"), 75, 35);
    FLZ710FlashButton = modeButton("FLZ710FlashButton", QStringLiteral("Flash"), 75, 35);
    auto* row710 = new QHBoxLayout(FLZ710LEDButtonWidget);
    row710->setContentsMargins(0, 0, 0, 0);
    // Group ids follow the list order: Standby 0, 5V Output 1, Assist Light 2, Flash 3.
    int id = 0;
    for (auto* b : {FLZ710StandbyButton, FLZ710Output5VButton, FLZ710AssistLightButton, FLZ710FlashButton}) {
        FLZ710LEDButtonGroup->addButton(b, id++);
        row710->addWidget(b);
    }
    // Standby is the mode shown before any chip is read; checking it here sends nothing to the
    // chip.
    FLZ710StandbyButton->setChecked(true);

    FLZ720LEDButtonWidget = new QWidget;
    FLZ720LEDButtonWidget->setObjectName(QStringLiteral("FLZ720LEDButtonWidget"));
    FLZ720LEDButtonGroup = new QButtonGroup(this);
    FLZ720LEDButtonGroup->setObjectName(QStringLiteral("FLZ720LEDButtonGroup"));
    FLZ720StandbyButton = modeButton("FLZ720StandbyButton", QStringLiteral("Standby"), 75, 35);
    FLZ720Output5VButton = modeButton("FLZ720Output5VButton", QStringLiteral("5V Output"), 75, 35);
    FLZ720AssistLightButton = modeButton("FLZ720AssistLightButton", QStringLiteral("Assist Light"), 75, 35);
    FLZ720FlashButton = modeButton("FLZ720FlashButton", QStringLiteral("Flash"), 75, 35);
    FLZ720ITTEButton = modeButton("FLZ720ITTEButton", QStringLiteral("Independent Trigger\n(Timeout enable)"), 105, 35);
    FLZ720ITTDButton = modeButton("FLZ720ITTDButton", QStringLiteral("Independent Trigger\n(Timeout disable)"), 105, 35);
    FLZ7205VTorchButton = modeButton("FLZ7205VTorchButton", QStringLiteral("5V Output + Torch"), 105, 35);
    auto* rows720 = new QVBoxLayout(FLZ720LEDButtonWidget);
    rows720->setContentsMargins(0, 0, 0, 0);
    auto* top720 = new QHBoxLayout;
    auto* bottom720 = new QHBoxLayout;
    rows720->addLayout(top720);
    rows720->addLayout(bottom720);
    // The id restarts at 0 for the FLZ720 group and runs on across both rows. The top row is
    // Standby 0 to Flash 3, then the bottom row is ITTE 4, ITTD 5 and 5V Output + Torch 6, so the
    // first four ids match the FLZ710 group's.
    id = 0;
    for (auto* b : {FLZ720StandbyButton, FLZ720Output5VButton, FLZ720AssistLightButton, FLZ720FlashButton}) {
        FLZ720LEDButtonGroup->addButton(b, id++);
        top720->addWidget(b);
    }
    for (auto* b : {FLZ720ITTEButton, FLZ720ITTDButton, FLZ7205VTorchButton}) {
        FLZ720LEDButtonGroup->addButton(b, id++);
        bottom720->addWidget(b);
    }
    FLZ720StandbyButton->setChecked(true);

    // The FLZ715 sets its mode from a list in the same place.
    OutputModeCbox = selector("OutputModeCbox", 120, 30);

    SoftInductorPeakLimit_Label = caption("SoftInductorPeakLimit_Label", QStringLiteral("Soft Inductor Peak Limit:"));
    SoftInductorPeakLimit_Toggle = toggle("SoftInductorPeakLimit_Toggle", 75, 35);
    InductorPeakCurrLabel = caption("InductorPeakCurrLabel", QStringLiteral("Inductor Peak Limit:"));
    InductorPeakCurrCbox = selector("InductorPeakCurrCbox", 75, 30);
    StrobeModeLabel = caption("StrobeModeLabel", QStringLiteral("Strobe Mode:"));
    // Checked shows "HW" and unchecked shows "SW". The two toggles below likewise show Level/Edge
    // and High/Low.
    StrobeModeToggle = toggle("StrobeModeToggle", 75, 35, QStringLiteral("HW"), QStringLiteral("SW"));
    StrobeTriggerLabel = caption("StrobeTriggerLabel", QStringLiteral("Strobe Trigger:"));
    StrobeTriggerToggle = toggle("StrobeTriggerToggle", 75, 35, QStringLiteral("Level"), QStringLiteral("Edge"));
    StrobePolarityLabel = caption("StrobePolarityLabel", QStringLiteral("Strobe Polarity:"));
    StrobePolarityToggle = toggle("StrobePolarityToggle", 75, 35, QStringLiteral("High"), QStringLiteral("Low"));

    // Three alternative mode controls share cell (0,1): the FLZ720 button rows, the FLZ710 button
    // row and the FLZ715 list. Only the FLZ720 widget is left visible by the hides at the end of
    // this function.
    layout->addWidget(OutputModeLabel, 0, 0, kCaptionAlign);
    layout->addWidget(FLZ720LEDButtonWidget, 0, 1, kControlAlign);
    layout->addWidget(FLZ710LEDButtonWidget, 0, 1, kControlAlign);
    layout->addWidget(OutputModeCbox, 0, 1, kControlAlign);
    layout->addWidget(SoftInductorPeakLimit_Label, 1, 0, kCaptionAlign);
    layout->addWidget(SoftInductorPeakLimit_Toggle, 1, 1, kControlAlign);
    layout->addWidget(InductorPeakCurrLabel, 2, 0, kCaptionAlign);
    layout->addWidget(InductorPeakCurrCbox, 2, 1, kControlAlign);
    layout->addWidget(StrobeModeLabel, 3, 0, kCaptionAlign);
    layout->addWidget(StrobeModeToggle, 3, 1, kControlAlign);
    layout->addWidget(StrobeTriggerLabel, 4, 0, kCaptionAlign);
    layout->addWidget(StrobeTriggerToggle, 4, 1, kControlAlign);
    layout->addWidget(StrobePolarityLabel, 5, 0, kCaptionAlign);
    layout->addWidget(StrobePolarityToggle, 5, 1, kControlAlign);

    FLZ710LEDButtonWidget->hide();
    OutputModeCbox->hide();
}

void MainWindow::build_gpio_vref_page()
{
    QGridLayout* layout = grid(GpioVrefFrame, 18);

    FlashTimerLabel = caption("FlashTimerLabel", QStringLiteral("Flash Timer:"));
    FlashTimerSlider = slider("FlashTimerSlider", Qt::Horizontal);
    FlashTimerValue = value("FlashTimerValue", QStringLiteral("0ms"));
    // The value label's text, such as "0ms", is what start_flash_timer looks up in a chip's
    // flash-timer list to pick the timer length. An entry that is not found starts no timer.
    FlashTimerRow = sliderRow("FlashTimerRow", FlashTimerSlider, FlashTimerValue);
    // Shares cell (0,1) with FlashTimerRow and starts hidden, so the slider row is shown first.
    FlashTimerCbox = selector("FlashTimerCbox", 100, 30);  // FLZ715
    GPIO1_CMPLVL_Label = caption("GPIO1_CMPLVL_Label", QStringLiteral("GPIO1 Config:"));
    Gpio1_CmpLvlCBox = selector("Gpio1_CmpLvlCBox", 100, 30);
    GPIO2_Label = caption("GPIO2_Label", QStringLiteral("GPIO2 Config:"));
    Gpio2CBox = selector("Gpio2CBox", 100, 30);
    LEDSD_Label = caption("LEDSD_Label", QStringLiteral("LED Shutdown:"));
    LedSdCBox = selector("LedSdCBox", 100, 30);
    // Filled once, here: the build steps choose an entry but never refill these two.
    Gpio2CBox->addItems(FLZ710_Gpio2LedSdList);
    LedSdCBox->addItems(FLZ720_Gpio2LedSdList);

    layout->addWidget(FlashTimerLabel, 0, 0, kCaptionAlign);
    layout->addWidget(FlashTimerRow, 0, 1, kControlAlign);
    layout->addWidget(FlashTimerCbox, 0, 1, kControlAlign);
    layout->addWidget(GPIO1_CMPLVL_Label, 1, 0, kCaptionAlign);
    layout->addWidget(Gpio1_CmpLvlCBox, 1, 1, kControlAlign);
    layout->addWidget(GPIO2_Label, 2, 0, kCaptionAlign);
    // The GPIO2 and LED Shutdown captions share cell (2,0), and their lists share cell (2,1).
    // Hiding the GPIO2 pair below leaves the FLZ720 LED Shutdown pair visible.
    layout->addWidget(LEDSD_Label, 2, 0, kCaptionAlign);
    layout->addWidget(Gpio2CBox, 2, 1, kControlAlign);
    layout->addWidget(LedSdCBox, 2, 1, kControlAlign);

    FlashTimerCbox->hide();
    GPIO2_Label->hide();
    Gpio2CBox->hide();
}

void MainWindow::build_current_page()
{
    QGridLayout* layout = grid(CurrentConfFrame, 18);

    CurrFLZ71XFrame = new QFrame;
    CurrFLZ71XFrame->setObjectName(QStringLiteral("CurrFLZ71XFrame"));
    auto* grid71x = new QGridLayout(CurrFLZ71XFrame);
    FlashValue = value("FlashValue", QStringLiteral("0mA"));
    FlashSlider = slider("FlashSlider", Qt::Vertical);
    Torch_AssistValue = value("Torch_AssistValue", QStringLiteral("0mA"));
    Torch_AssistSlider = slider("Torch_AssistSlider", Qt::Vertical);
    TxMask1Value = value("TxMask1Value", QStringLiteral("0mA"));
    TxMask1Slider = slider("TxMask1Slider", Qt::Vertical);
    TxMask2Value = value("TxMask2Value", QStringLiteral("0mA"));
    TxMask2Slider = slider("TxMask2Slider", Qt::Vertical);
    FlashLabel = caption("FlashLabel", QStringLiteral("Flash"));
    Torch_AssistLabel = caption("Torch_AssistLabel", QStringLiteral("Torch/Assist"));
    TxMask1Label = caption("TxMask1Label", QStringLiteral("TxMask1"));
    TxMask2Label = caption("TxMask2Label", QStringLiteral("TxMask2"));
    // The FLZ715 sets these currents from lists standing in the same columns.
    FlashCbox = selector("FlashCbox", 100, 30);
    Torch_AssistCbox = selector("Torch_AssistCbox", 100, 30);
    Txmask1Cbox = selector("Txmask1Cbox", 100, 30);
    Txmask2Cbox = selector("Txmask2Cbox", 100, 30);
    // A local table of one entry per current column lets a single loop place all four columns. It
    // holds only pointers to widgets created above.
    const struct {
        const char* name;
        PyLabel* value;
        PySlider* slider;
        PyCombobox* list;
        PyLabel* caption;
    } columns71x[] = {{"FlashColumn", FlashValue, FlashSlider, FlashCbox, FlashLabel},
                      {"Torch_AssistColumn", Torch_AssistValue, Torch_AssistSlider, Torch_AssistCbox, Torch_AssistLabel},
                      {"TxMask1Column", TxMask1Value, TxMask1Slider, Txmask1Cbox, TxMask1Label},
                      {"TxMask2Column", TxMask2Value, TxMask2Slider, Txmask2Cbox, TxMask2Label}};
    int column = 0;
    for (const auto& c : columns71x) {
        // Each column's slider stack and its FLZ715 list share row 0 of the same grid column, and
        // the caption sits in row 1. The list is hidden at once, so the slider stack shows first.
        grid71x->addWidget(sliderColumn(c.name, c.value, c.slider), 0, column, Qt::AlignHCenter);
        grid71x->addWidget(c.list, 0, column, Qt::AlignCenter);
        grid71x->addWidget(c.caption, 1, column, Qt::AlignHCenter);
        c.list->hide();
        ++column;
    }

    CurrFLZ720Frame = new QFrame;
    CurrFLZ720Frame->setObjectName(QStringLiteral("CurrFLZ720Frame"));
    auto* grid720 = new QGridLayout(CurrFLZ720Frame);
    LED1FlashValue = value("LED1FlashValue", QStringLiteral("0mA"));
    LED1FlashSlider = slider("LED1FlashSlider", Qt::Vertical);
    LED1TorchAssistValue = value("LED1TorchAssistValue", QStringLiteral("0mA"));
    LED1TorchAssistSlider = slider("LED1TorchAssistSlider", Qt::Vertical);
    LED1TxmaskValue = value("LED1TxmaskValue", QStringLiteral("0mA"));
    LED1TxmaskSlider = slider("LED1TxmaskSlider", Qt::Vertical);
    LED2FlashValue = value("LED2FlashValue", QStringLiteral("0mA"));
    LED2FlashSlider = slider("LED2FlashSlider", Qt::Vertical);
    LED2TorchAssistValue = value("LED2TorchAssistValue", QStringLiteral("0mA"));
    LED2TorchAssistSlider = slider("LED2TorchAssistSlider", Qt::Vertical);
    LED2TxmaskValue = value("LED2TxmaskValue", QStringLiteral("0mA"));
    LED2TxmaskSlider = slider("LED2TxmaskSlider", Qt::Vertical);
    LED1FlashLabel = caption("LED1FlashLabel", QStringLiteral("Flash"));
    LED1TorchAssistLabel = caption("LED1TorchAssistLabel", QStringLiteral("Torch/Assist"));
    LED1TxmaskLabel = caption("LED1TxmaskLabel", QStringLiteral("TxMask"));
    LED2FlashLabel = caption("LED2FlashLabel", QStringLiteral("Flash"));
    LED2TorchAssistLabel = caption("LED2TorchAssistLabel", QStringLiteral("Torch/Assist"));
    LED2TxmaskLabel = caption("LED2TxmaskLabel", QStringLiteral("TxMask"));
    const struct {
        const char* name;
        PyLabel* value;
        PySlider* slider;
        PyLabel* caption;
        // The grid column is stored per entry because it skips 3: LED1 uses columns 0 to 2 and
        // LED2 uses 4 to 6. Column 3 holds the divider placed below.
        int column;
    } columns720[] = {{"LED1FlashColumn", LED1FlashValue, LED1FlashSlider, LED1FlashLabel, 0},
                      {"LED1TorchAssistColumn", LED1TorchAssistValue, LED1TorchAssistSlider, LED1TorchAssistLabel, 1},
                      {"LED1TxmaskColumn", LED1TxmaskValue, LED1TxmaskSlider, LED1TxmaskLabel, 2},
                      {"LED2FlashColumn", LED2FlashValue, LED2FlashSlider, LED2FlashLabel, 4},
                      {"LED2TorchAssistColumn", LED2TorchAssistValue, LED2TorchAssistSlider, LED2TorchAssistLabel, 5},
                      {"LED2TxmaskColumn", LED2TxmaskValue, LED2TxmaskSlider, LED2TxmaskLabel, 6}};
    for (const auto& c : columns720) {
        grid720->addWidget(sliderColumn(c.name, c.value, c.slider), 0, c.column, Qt::AlignHCenter);
        grid720->addWidget(c.caption, 1, c.column, Qt::AlignHCenter);
    }
    // The divider spans rows 0 and 1, covering both the slider stacks and the captions between the
    // LED1 and LED2 groups.
    grid720->addWidget(verticalDivider(300), 0, 3, 2, 1, Qt::AlignCenter);
    LED1CaptionLabel = new PyLabel(QStringLiteral("LED1"), 18, QStringLiteral("black"));
    LED1CaptionLabel->setObjectName(QStringLiteral("LED1CaptionLabel"));
    LED2CaptionLabel = new PyLabel(QStringLiteral("LED2"), 18, QStringLiteral("black"));
    LED2CaptionLabel->setObjectName(QStringLiteral("LED2CaptionLabel"));
    // Each LED heading spans the three columns of its group in row 2, centred under them.
    grid720->addWidget(LED1CaptionLabel, 2, 0, 1, 3, Qt::AlignCenter);
    grid720->addWidget(LED2CaptionLabel, 2, 4, 1, 3, Qt::AlignCenter);

    // Both current frames occupy cell (1,0) of the page grid. The FLZ71X frame is hidden, so the
    // FLZ720 frame's six sliders are shown first.
    layout->addWidget(CurrFLZ71XFrame, 1, 0);
    layout->addWidget(CurrFLZ720Frame, 1, 0);
    CurrFLZ71XFrame->hide();
}

void MainWindow::build_additional_features_page()
{
    QGridLayout* layout = grid(AddFeatFrame, 18);

    DynamicOVP_Label = caption("DynamicOVP_Label", QStringLiteral("Dynamic OVP:"));
    DynamicOVP_Toggle = toggle("DynamicOVP_Toggle", 60, 30);
    SwitchingFrequency_Label = caption("SwitchingFrequency_Label", QStringLiteral("Switching Frequency:"));
    SwitchingFrequency_Toggle = toggle("SwitchingFrequency_Toggle", 60, 30);
    // The texts are replaced after construction: checked shows "1.5MHz" and unchecked shows
    // "3MHz". The other two toggles keep ON/OFF.
    SwitchingFrequency_Toggle->setTextActive(QStringLiteral("1.5MHz"));
    SwitchingFrequency_Toggle->setTextInactive(QStringLiteral("3MHz"));
    FreqFb_Label = caption("FreqFb_Label", QStringLiteral("Frequency Foldback:"));
    FreqFb_Toggle = toggle("FreqFb_Toggle", 60, 30);
    // This row widget is kept only in a local, but it has an object name and AddFeatFrame becomes
    // its ancestor once the page layout takes it. That makes track_page_controls still find and
    // track it.
    auto* toggles = new QWidget;
    toggles->setObjectName(QStringLiteral("AddFeatRow1Widget"));
    auto* toggle_grid = new QGridLayout(toggles);
    toggle_grid->setContentsMargins(0, 0, 0, 0);
    toggle_grid->addWidget(DynamicOVP_Label, 0, 0, kCaptionAlign);
    toggle_grid->addWidget(DynamicOVP_Toggle, 0, 1, kControlAlign);
    toggle_grid->addWidget(SwitchingFrequency_Label, 1, 0, kCaptionAlign);
    toggle_grid->addWidget(SwitchingFrequency_Toggle, 1, 1, kControlAlign);
    toggle_grid->addWidget(FreqFb_Label, 2, 0, kCaptionAlign);
    toggle_grid->addWidget(FreqFb_Toggle, 2, 1, kControlAlign);

    AddFeatRow3Col1Widget = new QWidget;
    AddFeatRow3Col1Widget->setObjectName(QStringLiteral("AddFeatRow3Col1Widget"));
    auto* adc = new QGridLayout(AddFeatRow3Col1Widget);
    adc->setContentsMargins(0, 0, 0, 0);
    ILEDCurrLabel = caption("ILEDCurrLabel", QStringLiteral("Indicator LED Current:"));
    ILEDCurrCbox = selector("ILEDCurrCbox", 100, 30);
    ADCSelectLabel = caption("ADCSelectLabel", QStringLiteral("ADC Config:"));
    ADCSelectCbox = selector("ADCSelectCbox", 100, 30);
    ADCValueLabel = caption("ADCValueLabel", QStringLiteral("ADC Value:"));
    // The dashes stand until a value is written into the label. This file writes no other text to
    // it.
    ADCValueReadValueLabel = value("ADCValueReadValueLabel", QStringLiteral("------------"));
    adc->addWidget(ILEDCurrLabel, 0, 0, kCaptionAlign);
    adc->addWidget(ILEDCurrCbox, 0, 1, kControlAlign);
    adc->addWidget(ADCSelectLabel, 1, 0, kCaptionAlign);
    adc->addWidget(ADCSelectCbox, 1, 1, kControlAlign);
    adc->addWidget(ADCValueLabel, 2, 0, kCaptionAlign);
    adc->addWidget(ADCValueReadValueLabel, 2, 1, kControlAlign);

    AddFeatRow3Col2Widget = new QWidget;
    AddFeatRow3Col2Widget->setObjectName(QStringLiteral("AddFeatRow3Col2Widget"));
    auto* dc = new QGridLayout(AddFeatRow3Col2Widget);
    dc->setContentsMargins(0, 0, 0, 0);
    IL_DC_ENLabel = caption("IL_DC_ENLabel", QStringLiteral("DC Limit Enable:"));
    IL_DC_ENToggle = toggle("IL_DC_ENToggle", 60, 30);
    InputDCLabel = caption("InputDCLabel", QStringLiteral("DC Current Limit:"));
    InputDCCbox = selector("InputDCCbox", 100, 30);
    dc->addWidget(IL_DC_ENLabel, 0, 0, kCaptionAlign);
    dc->addWidget(IL_DC_ENToggle, 0, 1, kControlAlign);
    dc->addWidget(InputDCLabel, 1, 0, kCaptionAlign);
    dc->addWidget(InputDCCbox, 1, 1, kControlAlign);

    auto* columns = new QHBoxLayout;
    columns->setSpacing(30);
    // Both columns are top-aligned, so the three-row ADC column and the two-row DC-limit column
    // start level instead of the shorter one being centred.
    columns->addWidget(AddFeatRow3Col1Widget, 0, Qt::AlignTop);
    columns->addWidget(AddFeatRow3Col2Widget, 0, Qt::AlignTop);
    layout->addWidget(toggles, 0, 0);
    layout->addWidget(horizontalDivider(), 1, 0, Qt::AlignCenter);
    layout->addLayout(columns, 2, 0);

    // The indicator-LED and ADC column starts hidden, and the DC-limit column stands alone.
    AddFeatRow3Col1Widget->hide();
}

void MainWindow::build_battery_low_page()
{
    QGridLayout* layout = grid(BattLowFrame, 23);

    V_VB_LO_Label = caption("V_VB_LO_Label", QStringLiteral("Low Battery Level:"));
    V_VB_LO_Cbox = selector("V_VB_LO_Cbox", 100, 30);
    LowBattFlashCurrLabel = caption("LowBattFlashCurrLabel", QStringLiteral("Low Battery Flash Current"));
    VBATValue = value("VBATValue", QStringLiteral("------------"));
    VBATValueCbox = selector("VBATValueCbox", 100, 30);
    // This list is filled once, here. Index 40 selects its 41st entry, so FLZ720_VBAT_Curr_SetList
    // needs at least 41 items for an entry to be selected.
    VBATValueCbox->addItems(FLZ720_VBAT_Curr_SetList);
    VBATValueCbox->setCurrentIndex(40);
    VBAT_Window_Label = caption("VBAT_Window_Label", QStringLiteral("Low Battery Window"));
    VBAT_Window_Cbox = selector("VBAT_Window_Cbox", 100, 30);

    layout->addWidget(V_VB_LO_Label, 0, 0, kCaptionAlign);
    layout->addWidget(V_VB_LO_Cbox, 0, 1, kControlAlign);
    layout->addWidget(LowBattFlashCurrLabel, 1, 0, kCaptionAlign);
    layout->addWidget(VBATValue, 1, 1, kControlAlign);
    // The read-only value label and this list share cell (1,1). The label is hidden below, so the
    // list is shown first.
    layout->addWidget(VBATValueCbox, 1, 1, kControlAlign);
    layout->addWidget(VBAT_Window_Label, 2, 0, kCaptionAlign);
    layout->addWidget(VBAT_Window_Cbox, 2, 1, kControlAlign);

    VBATValue->hide();
}

void MainWindow::build_output_control_page()
{
    auto* row = new QHBoxLayout(OutputControlFrame);
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(20);

    auto* left = new QWidget;
    left->setObjectName(QStringLiteral("OutputControlLeftWidget"));
    auto* left_grid = new QGridLayout(left);
    DCLabel = new PyLabel(QStringLiteral("DC"), 23, QStringLiteral("black"));
    DCLabel->setObjectName(QStringLiteral("DCLabel"));
    Strobe_Label = caption("Strobe_Label", QStringLiteral("Strobe:"));
    StrobeToggle = toggle("StrobeToggle", 70, 35);
    StrobeDurationLabel = caption("StrobeDurationLabel", QStringLiteral("Strobe \nDuration (ms):"));
    // The range 1 to 1600 is in milliseconds. set_strobe_duration shows a position of 250 as
    // "250ms", and set_strobe_en reads that text back through shownMilliseconds to time the
    // strobe. The label starts as "0ms" until the slider reports a position.
    StrobeDurationSlider = slider("StrobeDurationSlider", Qt::Horizontal, 1, 1600);
    StrobeDurationValue = value("StrobeDurationValue", QStringLiteral("0ms"));
    Gpio_Label = caption("Gpio_Label", QStringLiteral("GPIO:"));
    Gpio1Toggle = toggle("Gpio1Toggle", 70, 35);
    // The "DC" heading spans both columns of row 0 and is pinned to the top.
    left_grid->addWidget(DCLabel, 0, 0, 1, 2, Qt::AlignHCenter | Qt::AlignTop);
    left_grid->addWidget(Strobe_Label, 1, 0, kCaptionAlign);
    left_grid->addWidget(StrobeToggle, 1, 1, kControlAlign);
    left_grid->addWidget(StrobeDurationLabel, 2, 0, kCaptionAlign);
    left_grid->addWidget(sliderRow("StrobeDurationRow", StrobeDurationSlider, StrobeDurationValue), 2, 1,
                         kControlAlign);
    left_grid->addWidget(horizontalDivider(), 3, 0, 1, 2, Qt::AlignCenter);
    left_grid->addWidget(Gpio_Label, 4, 0, kCaptionAlign);
    left_grid->addWidget(Gpio1Toggle, 4, 1, kControlAlign);

    OutputControlRight710Widget = new QWidget;
    OutputControlRight710Widget->setObjectName(QStringLiteral("OutputControlRight710Widget"));
    auto* grid710 = new QGridLayout(OutputControlRight710Widget);
    TxMask1_Label = caption("TxMask1_Label", QStringLiteral("TxMask1:"));
    TxMask1Toggle = toggle("TxMask1Toggle", 70, 35);
    TxMask2_Label = caption("TxMask2_Label", QStringLiteral("TxMask2:"));
    TxMask2Toggle = toggle("TxMask2Toggle", 70, 35);
    grid710->addWidget(TxMask1_Label, 0, 0, kCaptionAlign);
    grid710->addWidget(TxMask1Toggle, 0, 1, kControlAlign);
    grid710->addWidget(TxMask2_Label, 1, 0, kCaptionAlign);
    grid710->addWidget(TxMask2Toggle, 1, 1, kControlAlign);

    OutputControlRightWidget = new QWidget;
    OutputControlRightWidget->setObjectName(QStringLiteral("OutputControlRightWidget"));
    auto* pwm = new QGridLayout(OutputControlRightWidget);
    PwmLabel = new PyLabel(QStringLiteral("PWM"), 23, QStringLiteral("black"));
    PwmLabel->setObjectName(QStringLiteral("PwmLabel"));
    Strobe2_Label = caption("Strobe2_Label", QStringLiteral("Strobe:"));
    Strobe2Toggle = toggle("Strobe2Toggle", 70, 35);
    PwmStrobeFreqLabel = caption("PwmStrobeFreqLabel", QStringLiteral("Frequency:"));
    // The four PWM sliders keep the default range of 0 to 99. set_pwm_strobe and set_pwm_gpio read
    // their positions directly as frequency and duty cycle.
    PwmStrobeFreqSlider = slider("PwmStrobeFreqSlider", Qt::Horizontal);
    PwmStrobeFreqValue = value("PwmStrobeFreqValue", QStringLiteral("0Hz"));
    PwmStrobeDutyCycleLabel = caption("PwmStrobeDutyCycleLabel", QStringLiteral("Duty Cycle:"));
    PwmStrobeDutyCycleSlider = slider("PwmStrobeDutyCycleSlider", Qt::Horizontal);
    PwmStrobeDutyCycleValue = value("PwmStrobeDutyCycleValue", QStringLiteral("0%"));
    Gpio2_Label = caption("Gpio2_Label", QStringLiteral("GPIO:"));
    Gpio2Toggle = toggle("Gpio2Toggle", 70, 35);
    PwmGpioFreqLabel = caption("PwmGpioFreqLabel", QStringLiteral("Frequency:"));
    PwmGpioFreqSlider = slider("PwmGpioFreqSlider", Qt::Horizontal);
    PwmGpioFreqValue = value("PwmGpioFreqValue", QStringLiteral("0Hz"));
    PwmGpioDutyCycleLabel = caption("PwmGpioDutyCycleLabel", QStringLiteral("Duty Cycle:"));
    PwmGpioDutyCycleSlider = slider("PwmGpioDutyCycleSlider", Qt::Horizontal);
    PwmGpioDutyCycleValue = value("PwmGpioDutyCycleValue", QStringLiteral("0%"));
    pwm->addWidget(PwmLabel, 0, 0, 1, 3, Qt::AlignHCenter | Qt::AlignTop);
    // Caption and toggle span rows 1 to 4, so one switch sits beside both its frequency and its
    // duty-cycle rows in column 2. The GPIO switch below does the same over rows 6 to 9.
    pwm->addWidget(Strobe2_Label, 1, 0, 4, 1, kCaptionAlign);
    pwm->addWidget(Strobe2Toggle, 1, 1, 4, 1, Qt::AlignCenter);
    pwm->addWidget(PwmStrobeFreqLabel, 1, 2);
    pwm->addWidget(sliderRow("PwmStrobeFreqRow", PwmStrobeFreqSlider, PwmStrobeFreqValue), 2, 2);
    pwm->addWidget(PwmStrobeDutyCycleLabel, 3, 2);
    pwm->addWidget(sliderRow("PwmStrobeDutyCycleRow", PwmStrobeDutyCycleSlider, PwmStrobeDutyCycleValue), 4, 2);
    // The divider in row 5 separates the strobe PWM block from the GPIO PWM block.
    pwm->addWidget(horizontalDivider(), 5, 0, 1, 4, Qt::AlignCenter);
    pwm->addWidget(Gpio2_Label, 6, 0, 4, 1, kCaptionAlign);
    pwm->addWidget(Gpio2Toggle, 6, 1, 4, 1, Qt::AlignCenter);
    pwm->addWidget(PwmGpioFreqLabel, 6, 2);
    pwm->addWidget(sliderRow("PwmGpioFreqRow", PwmGpioFreqSlider, PwmGpioFreqValue), 7, 2);
    pwm->addWidget(PwmGpioDutyCycleLabel, 8, 2);
    pwm->addWidget(sliderRow("PwmGpioDutyCycleRow", PwmGpioDutyCycleSlider, PwmGpioDutyCycleValue), 9, 2);

    row->addWidget(left);
    // The layout row runs DC controls, divider, then both right-hand widgets. The FLZ710 TxMask
    // widget is hidden below, so the PWM widget shows by default.
    row->addWidget(verticalDivider(260));
    row->addWidget(OutputControlRight710Widget);
    row->addWidget(OutputControlRightWidget);
    OutputControlRight710Widget->hide();
}

void MainWindow::build_led_enable_frame()
{
    QGridLayout* layout = grid(LEDEnFrame, 18);
    // Checked shows "Dual" and unchecked shows "Single". It sits alone in row 0, spanning both
    // columns above the two LED enables.
    Single_Dual_Toggle = toggle("Single_Dual_Toggle", 90, 35, QStringLiteral("Dual"), QStringLiteral("Single"));
    LED1_Label = caption("LED1_Label", QStringLiteral("LED 1 Enable:"));
    LED1_Toggle = toggle("LED1_Toggle", 70, 35);
    LED2_Label = caption("LED2_Label", QStringLiteral("LED 2 Enable:"));
    LED2_Toggle = toggle("LED2_Toggle", 70, 35);
    layout->addWidget(Single_Dual_Toggle, 0, 0, 1, 2, Qt::AlignCenter);
    layout->addWidget(LED1_Label, 1, 0, kCaptionAlign);
    layout->addWidget(LED1_Toggle, 1, 1, kControlAlign);
    layout->addWidget(LED2_Label, 2, 0, kCaptionAlign);
    layout->addWidget(LED2_Toggle, 2, 1, kControlAlign);
}

void MainWindow::track_page_controls()
{
    // Every named widget of the pages and the LED-enable frame, and the fault-frame parts that
    // the build steps change. Qt's own inner widgets carry no name or a "qt_" one.
    QList<QWidget*> roots = {OutConfFrame, GpioVrefFrame, CurrentConfFrame, AddFeatFrame,
                             BattLowFrame, OutputControlFrame, LEDEnFrame};
    for (QWidget* root : roots) {
        // findChildren searches recursively by default, so widgets nested in row widgets, slider
        // columns and sub-frames are included, such as the "FlashColumn" wrappers. The dividers
        // get no object name, so the name check below skips them.
        const QList<QWidget*> children = root->findChildren<QWidget*>();
        for (QWidget* child : children) {
            const QString name = child->objectName();
            if (!name.isEmpty() && !name.startsWith(QLatin1String("qt_")))
                construction_state.track(child);
        }
    }
    // These fault-frame widgets are not under any page frame searched above, so they are listed by
    // hand and tracked even without checking their names.
    const QList<QWidget*> fault_parts = {HDivider3, FaultFrameFLZ720, ReadLED1, ReadLED2,
                                         LED1ReadBackValueLabel, LED2ReadBackValueLabel, ReadFaults, TX2_LED};
    for (QWidget* part : fault_parts)
        construction_state.track(part);
}

#include "MainWindow.h"

#include "Accent.h"
#include "DataFiles.h"
#include "FieldTexts.h"
#include "FLZ7XXSystem.h"
#include "LogBox.h"
#include "PollingWorkers.h"
#include "PortDialog.h"
#include "PyLedIndicator.h"
#include "PyStyledWidgets.h"
#include "PyTextPushButton.h"
#include "RegisterClass.h"
#include "ShellWidgets.h"
#include "SlidingStackedWidget.h"

#include <QDialogButtonBox>
#include <QLayout>
#include <QSpacerItem>
#include <QIcon>
#include <QScreen>
#include <QScrollBar>

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {

const char* const kContainerStyle =
    "#container {background-color: #fff;}"
    "QScrollBar:vertical {border: 0px solid #999999; background: rgb(230, 230, 230); width: 15px; "
    "margin: 0px 0px 0px 0px;}"
    "QScrollBar::sub-page:vertical, QScrollBar::add-page:vertical {background: none;}"
    "QScrollBar::handle:vertical {min-height: 10px; border: 1px solid rgb(170, 170, 170); border-radius: 4px; "
    "background-color: rgb(170, 170, 170);}"
    "QScrollBar::add-line:vertical {height: 0px; subcontrol-position: bottom; subcontrol-origin: margin;}"
    "QScrollBar::sub-line:vertical {height: 0 px; subcontrol-position: top; subcontrol-origin: margin;}";

const char* const kHorizontalScrollBarStyle =
    "QScrollBar:horizontal {border: 0px solid #999999; background: rgb(230, 230, 230); height: 15px; "
    "margin: 0px 0px 0px 0px;}"
    "QScrollBar::sub-page:horizontal, QScrollBar::add-page:horizontal {background: none;}"
    "QScrollBar::handle:horizontal {min-width: 10px; border: 1px solid rgb(170, 170, 170); border-radius: 4px; "
    "background-color: rgb(170, 170, 170);}"
    "QScrollBar::add-line:horizontal {width: 0px; subcontrol-position: right; subcontrol-origin: margin;}"
    "QScrollBar::sub-line:horizontal {width: 0px; subcontrol-position: left; subcontrol-origin: margin;}";

PyTextPushButton* smallAccentButton(const QString& text)
{
    return new PyTextPushButton(text, 70, 35, QColor(kAccent), QColor("#E3E6F1"), QColor(kAccent));
}

PyTextPushGroupButton* switchButton(const QString& text)
{
    return new PyTextPushGroupButton(text, 200, 40, QColor("#000"), QColor("#E3E6F1"), QColor("#00BCFF"),
                                     QEasingCurve::OutQuint, true);
}

}  // namespace

MainWindow::MainWindow() : QMainWindow(nullptr)
{
    // The facade first: it builds the system module, which announces itself and starts receiving.
    FLZ7XX_System = std::make_unique<FLZ7XXSystem>();
    Sys_mod = &FLZ7XX_System->system_module();
    Registers = new RegisterClass(*FLZ7XX_System, this);
    workers = std::make_unique<PollingWorkers>();

    container = new QFrame;
    container->setObjectName(QStringLiteral("container"));
    container->setStyleSheet(QString::fromLatin1(kContainerStyle));
    OuterLayout = new QVBoxLayout;

    setWindowTitle(QStringLiteral("FLZ7XX"));
    setWindowIcon(QIcon(data_file(QStringLiteral("GUI_Images/Window_Logo.png"))));
    setWindowFlags(Qt::Window);

    isDeviceConnected = false;

    strobe_timer = new QTimer(this);
    strobe_timer->setSingleShot(true);
    // A coarse timer may end a strobe pulse or a flash up to 5 % early.
    strobe_timer->setTimerType(Qt::PreciseTimer);
    connect(strobe_timer, &QTimer::timeout, this, &MainWindow::toggle_strobe_btn);
    devid_timer = new QTimer(this);
    devid_timer->setSingleShot(true);
    devid_timer->setInterval(1000);
    connect(devid_timer, &QTimer::timeout, this, &MainWindow::report_silent_board);

    UartDialog = new PortDialog(this);
    connect(UartDialog->DialogButton, &QDialogButtonBox::accepted, this, &MainWindow::dialog_accepted,
            Qt::QueuedConnection);

    build_value_lists();
    build_header();
    // The frames stand in their places before they are filled: each control then joins its
    // styled parents once, instead of whole filled frames being restyled at every level.
    build_frames();
    build_pages();
    build_fault_frame();
    build_logs_frame();
    build_switch_bar();
    wire_signals();
    build_about();
    build_reconnect();
    build_registers_page();
    build_timeline();
    build_log_filter();
    build_keyboard();

    // What every build step restores first: the pages exactly as built above.
    track_page_controls();
    update_accessible_names();

    set_ui_status(false);
    setWindowState(Qt::WindowActive);
    fit_to_body();
}

MainWindow::~MainWindow()
{
    strobe_timer->stop();
    isDeviceConnected = false;
    FLZ7XXSystem::read_loop = false;
    retire_workers();
    // The workers use this window until their tasks are gone, a task still queued on the pool
    // included: they end at their next look, so this wait is short, and it must not give up.
    while (!workers->wait_until_idle(std::chrono::seconds(3)))
        std::puts("Polling workers did not stop in time; still waiting");
    // A window destroyed without the exit question still ends its connection.
    Sys_mod->SYS_MOD_Close();
}

void MainWindow::build_value_lists()
{
    using R = RegisterValues;
    FLZ7XX_FlashTimerList = {100, 200, 300, 400, 500, 600, 700, 800, 900, 1000, 1100, 1200, 1300, 1400, 1500, 1600};
    FLZ710_InductorPeakCurrentList = field_value_list(&R::FLZ710_OUTMOD_IL_PEAK);
    FLZ710_Gpio1CmpLvlList = field_value_list(&R::FLZ710_VRTIM_IO1_CFG);
    FLZ710_Gpio2LedSdList = field_value_list(&R::FLZ710_VRTIM_IO2_CFG);
    FLZ710_FlashTimerList = field_value_list(&R::FLZ710_VRTIM_FL_TIM);
    FLZ710_FlashList = field_value_list(&R::FLZ710_CURSET_I_FL);
    FLZ710_TorchAssistList = field_value_list(&R::FLZ710_CURSET_I_TOR);
    FLZ710_TxMaskList = field_value_list(&R::FLZ710_INCON_I_TX1);
    FLZ710_ILEDCurrList = field_value_list(&R::FLZ710_AD_MOD_I_ILED);
    FLZ710_InputDCList = field_value_list(&R::FLZ710_AD_MOD_IL_DC);
    FLZ710_ADCSelList = field_value_list(&R::FLZ710_AD_ADC_ADC_EN);
    FLZ710_VDDLevelList = field_value_list(&R::FLZ710_LOBAT_EN_V_VB_LO);
    FLZ710_VBAT_Curr_SetList = field_value_list(&R::FLZ710_LOBAT_EN_I_VB_LO);

    FLZ715_OutputModeList = field_value_list(&R::OUTMOD_MOD);
    FLZ715_InductorPeakCurrentList = field_value_list(&R::OUTMOD_IPCL);
    FLZ715_Gpio1CmpLvlList = field_value_list(&R::VRTIM_VREF);
    FLZ715_FlashTimerList = field_value_list(&R::VRTIM_TMR);
    FLZ715_FlashList = field_value_list(&R::CURSET_CUR);
    FLZ715_TorchAssistList = field_value_list(&R::CURSET_TOR_ALC);

    FLZ720_InductorPeakCurrentList = field_value_list(&R::FLZ720_OUTMOD_IL_PEAK);
    FLZ720_Gpio1CmpLvlList = field_value_list(&R::FLZ720_GPTIM_IO_CFG);
    FLZ720_Gpio2LedSdList = field_value_list(&R::FLZ720_GPTIM_LED_SD);
    FLZ720_FlashTimerList = field_value_list(&R::FLZ720_GPTIM_FL_TIM);
    FLZ720_LED1FlashList = field_value_list(&R::FLZ720_LED1_FL_I_FL1);
    FLZ720_LED1TxMaskList = field_value_list(&R::FLZ720_LED1_TX_I_TX1);
    FLZ720_LED2FlashList = field_value_list(&R::FLZ720_LED2_FL_I_FL2);
    FLZ720_LED2TxMaskList = field_value_list(&R::FLZ720_LED2_TX_I_TX2);
    FLZ720_VBAT_Curr_SetList = field_value_list(&R::FLZ720_LOBAT_CUR_I_VB_LO);
    FLZ720_LED1TorchAssistList = field_value_list(&R::FLZ720_LED1_TA_I_TOR1);
    FLZ720_LED2TorchAssistList = field_value_list(&R::FLZ720_LED2_TA_I_TOR2);
    FLZ720_InputDCList = field_value_list(&R::FLZ720_AD_MOD_IL_DC);
    FLZ720_WindowList = field_value_list(&R::FLZ720_LOBAT_EN_V_BATT_WINDOW);
}

void MainWindow::build_header()
{
    FLZ_Logo = new QLabel;
    FLZ_Logo->setObjectName(QStringLiteral("FLZ_Logo"));
    FLZ_Logo->setFixedHeight(50);
    Image_Label::showScaledImage(FLZ_Logo, QStringLiteral("GUI_Images/FLZ7XX_logo.png"), 640, 50);
    Corvane_Logo = new QLabel;
    Corvane_Logo->setObjectName(QStringLiteral("Corvane_Logo"));
    Corvane_Logo->setFixedHeight(60);
    Image_Label::showScaledImage(Corvane_Logo, QStringLiteral("GUI_Images/Corvane_Logo.png"), 640, 60);

    ConnectButton = new PyTextPushButton(QStringLiteral("Connect"), 120, 50, QColor("#000"), QColor("#E3E6F1"),
                                         QColor(kAccent), QEasingCurve::OutQuint, true, QStringLiteral("Disconnect"));
    ConnectButton->setObjectName(QStringLiteral("ConnectButton"));
    ConnectButton->setChecked(false);
    ResetButton = new PyTextPushButton(QStringLiteral("Reset"), 100, 50, QColor("#000"), QColor("#E3E6F1"),
                                       QColor(kAccent));
    ResetButton->setObjectName(QStringLiteral("ResetButton"));
    CRLayout = new QHBoxLayout;
    CRLayout->setSpacing(15);
    CRLayout->addWidget(ConnectButton);
    CRLayout->addWidget(ResetButton);

    Device_Label = new PyLabel(QStringLiteral("No FLZ7XX device Connected"), 20, kAccent);
    Device_Label->setObjectName(QStringLiteral("Device_Label"));

    MainFrame = new BodyFrame;
    MainFrame->setObjectName(QStringLiteral("mainframe"));
    // Its height may give way, down to what its frames need: on a small screen the 20 px above
    // and below the frames go first (see build_frames), before the body has to scroll.
    MainFrame->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Expanding);
    MainFrame->setStyleSheet(QStringLiteral("#mainframe.QFrame {border-radius: 30px;padding: 0px 2px}"));

    HDivider1 = new Image_Label(QStringLiteral("GUI_Images/divider_horizontal.png"), 4);
    HDivider1->setObjectName(QStringLiteral("HDivider1"));
}

void MainWindow::build_fault_frame()
{
    FaultLabelLayout = new QGridLayout(FaultFrame);
    FaultLabelLayout->setContentsMargins(18, 18, 18, 18);
    // Each lamp row carries its captions: the rows stand closer than the 20 px they had alone.
    FaultLabelLayout->setVerticalSpacing(12);

    FaultInfoLabel = new PyLabel(QStringLiteral("Fault Information"), 18, kAccent);
    FaultInfoLabel->setObjectName(QStringLiteral("FaultInfoLabel"));
    ReadFaults = smallAccentButton(QStringLiteral("Clear Faults"));
    ReadFaults->setObjectName(QStringLiteral("ReadFaults"));
    ReadFaults->setToolTip(QStringLiteral(
        "Enable up to 500 mA into 2 LED's.\n LED amount Detection has to be disabled before clicking this button."));

    const auto lamp = [](const char* name, const char* tip) {
        auto* led = new PyLedIndicator(nullptr, QString::fromLatin1(tip));
        led->setObjectName(QString::fromLatin1(name));
        return led;
    };
    OV_LED = lamp("OV_LED", "OVERVOLTAGE");
    SC_LED = lamp("SC_LED", "SHORT CIRCUIT");
    OT_LED = lamp("OT_LED", "OVER TEMPERATURE");
    TO_LED = lamp("TO_LED", "TIMEOUT");
    TX1_LED = lamp("TX1_LED", "TXMASK1");
    TX2_LED = lamp("TX2_LED", "TXMASK2");
    IPC_LED = lamp("IPC_LED", "INDUCTOR PEAK LIMIT");
    PDC_LED = lamp("PDC_LED", "DC CURRENT LIMIT");

    HDivider3 = new Image_Label(QStringLiteral("GUI_Images/divider_horizontal.png"), 2);
    HDivider3->setObjectName(QStringLiteral("HDivider3"));

    FaultFrameFLZ720 = new QFrame;
    FaultFrameFLZ720->setObjectName(QStringLiteral("FaultFrameFLZ720"));
    auto* readback = new QGridLayout(FaultFrameFLZ720);
    ReadLED1 = smallAccentButton(QStringLiteral("Read LED1"));
    ReadLED1->setObjectName(QStringLiteral("ReadLED1"));
    LED1ReadBackValueLabel = new PyLabel(QStringLiteral("------------"), 15, kAccent);
    LED1ReadBackValueLabel->setObjectName(QStringLiteral("LED1ReadBackValueLabel"));
    ReadLED2 = smallAccentButton(QStringLiteral("Read LED2"));
    ReadLED2->setObjectName(QStringLiteral("ReadLED2"));
    LED2ReadBackValueLabel = new PyLabel(QStringLiteral("------------"), 15, kAccent);
    LED2ReadBackValueLabel->setObjectName(QStringLiteral("LED2ReadBackValueLabel"));
    readback->addWidget(ReadLED1, 1, 0, Qt::AlignLeft);
    readback->addWidget(LED1ReadBackValueLabel, 1, 1, Qt::AlignRight);
    readback->addWidget(ReadLED2, 2, 0, Qt::AlignLeft);
    readback->addWidget(LED2ReadBackValueLabel, 2, 1, Qt::AlignRight);

    FaultLabelLayout->addWidget(FaultInfoLabel, 0, 0, 1, 4, Qt::AlignTop | Qt::AlignLeft);
    FaultLabelLayout->addWidget(ReadFaults, 0, 2, 1, 2, Qt::AlignTop | Qt::AlignRight);
    // Each lamp with its fault name under it: the tool tip alone made the user hover over eight
    // lamps to learn which is which. Two words or more go on two lines, to fit four columns.
    // The captions are the names of the identified chip's fault bits (name_fault_lamps).
    const struct {
        PyLedIndicator* lamp;
        int row;
        int column;
    } lamps[] = {{OV_LED, 1, 0},  {SC_LED, 1, 1},  {OT_LED, 1, 2},  {TO_LED, 1, 3},
                 {TX1_LED, 2, 0}, {TX2_LED, 2, 1}, {IPC_LED, 2, 2}, {PDC_LED, 2, 3}};
    for (const auto& cell : lamps) {
        auto* caption = new QLabel;
        caption->setObjectName(cell.lamp->objectName() + QStringLiteral("_Caption"));
        caption->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        caption->setStyleSheet(QStringLiteral("color: #4D4D4D; font: 9px 'Barlow Semi Condensed SemiBold';"));
        // The lamp already names itself to screen readers.
        caption->setAccessibleName(QString());
        auto* stack = new QVBoxLayout;
        stack->setSpacing(2);
        stack->addWidget(cell.lamp, 0, Qt::AlignHCenter);
        stack->addWidget(caption, 0, Qt::AlignHCenter);
        FaultLabelLayout->addLayout(stack, cell.row, cell.column, Qt::AlignHCenter | Qt::AlignTop);
    }
    // Before a chip is known each lamp shows its own name.
    name_fault_lamps_of(nullptr);
    FaultLabelLayout->addWidget(HDivider3, 10, 0, 1, 4, Qt::AlignCenter);
    FaultLabelLayout->addWidget(FaultFrameFLZ720, 11, 0, 1, 4);
}

void MainWindow::build_logs_frame()
{
    LogsLayout = new QGridLayout(LogsFrame);
    LogsLayout->setContentsMargins(18, 18, 18, 18);
    LogsLabel = new PyLabel(QStringLiteral("Logs"), 18, kAccent);
    LogsLabel->setObjectName(QStringLiteral("LogsLabel"));
    ClearLogsBtn = smallAccentButton(QStringLiteral("Clear Logs"));
    ClearLogsBtn->setObjectName(QStringLiteral("ClearLogsBtn"));
    Main_Logs = new LogBoxBase;
    Main_Logs->setObjectName(QStringLiteral("Main_Logs"));
    Main_Logs->setAccessibleName(QStringLiteral("Logs"));
    LogsLayout->addWidget(LogsLabel, 0, 0);
    LogsButtonRow = new QHBoxLayout;
    LogsButtonRow->setSpacing(10);
    LogsButtonRow->addWidget(ClearLogsBtn);
    LogsLayout->addLayout(LogsButtonRow, 0, 0, Qt::AlignRight | Qt::AlignTop);
    LogsLayout->addWidget(Main_Logs, 1, 0);
}

void MainWindow::build_frames()
{
    SwitchButtonFrame = new DividerFrame(QStringLiteral("switchbutton"));
    // The bar draws neither border nor background.
    SwitchButtonFrame->setStyleSheet(QStringLiteral("#switchbutton {border: none; background: transparent}"));
    SwitchLayout = new QGridLayout(SwitchButtonFrame);
    SwitchLayout->setSpacing(15);

    const auto page = [](const char* name, const QString& tool_tip) {
        auto* w = new QWidget;
        w->setObjectName(QString::fromLatin1(name));
        w->setToolTip(tool_tip);
        return w;
    };
    OutConfFrame = page("OutConfFrame", QStringLiteral("Output Configuration"));
    GpioVrefFrame = page("GpioVrefFrame", QStringLiteral("GPIO-VREF and\nTimer Configuration"));
    CurrentConfFrame = page("CurrentConfFrame", QStringLiteral("Current Configuration"));
    AddFeatFrame = page("AddFeatFrame", QStringLiteral("Additional Features"));
    BattLowFrame = page("BattLowFrame", QStringLiteral("Battery Low Configuration"));
    OutputControlFrame = page("OutputControlFrame", QStringLiteral("Output Control"));
    FnStackedWidget = new SlidingStackedWidget;
    FnStackedWidget->setObjectName(QStringLiteral("FnStackedWidget"));
    for (QWidget* p : {OutConfFrame, GpioVrefFrame, CurrentConfFrame, AddFeatFrame, BattLowFrame, OutputControlFrame})
        FnStackedWidget->addWidget(p);
    SlidingFrame = new DividerFrame(QStringLiteral("slide_frame"));
    auto* slide_layout = new QGridLayout(SlidingFrame);
    slide_layout->addWidget(FnStackedWidget, 0, 0);

    LEDEnFrame = new DividerFrame(QStringLiteral("led_en"));
    LEDEnFrame->setMaximumWidth(300);
    // Stepped aside for the Registers page, it keeps its column: the body stays as wide, and the
    // switch bar above it stays put.
    QSizePolicy keeps_its_room = LEDEnFrame->sizePolicy();
    keeps_its_room.setRetainSizeWhenHidden(true);
    LEDEnFrame->setSizePolicy(keeps_its_room);
    LEDEnFrame->setToolTip(QStringLiteral("LED Enable"));
    FaultFrame = new DividerFrame(QStringLiteral("faultframe"));
    // Wide enough for four lamp captions side by side.
    FaultFrame->setMaximumWidth(280);
    LogsFrame = new DividerFrame(QStringLiteral("logsframe"));

    // The frame's 20 px above and below the grid are spacers: as tall as that at the natural
    // size, shrinking to a few pixels when the screen is short.
    auto* framing = new QVBoxLayout(MainFrame);
    const QMargins grid_margins = framing->contentsMargins();
    framing->setContentsMargins(grid_margins.left(), 0, grid_margins.right(), 0);
    framing->setSpacing(0);
    MainFrameLayout = new QGridLayout;
    MainFrameLayout->setContentsMargins(0, 0, 0, 0);
    MainFrameLayout->setSpacing(10);
    const auto padding = [](int natural) {
        return new QSpacerItem(0, natural, QSizePolicy::Minimum, QSizePolicy::Preferred);
    };
    TopPadding = padding(20 + grid_margins.top());
    framing->addItem(TopPadding);
    framing->addLayout(MainFrameLayout);
    framing->addItem(padding(20 + grid_margins.bottom()));
    MainFrameLayout->addWidget(SwitchButtonFrame, 0, 0, 1, 3, Qt::AlignTop | Qt::AlignHCenter);
    MainFrameLayout->addWidget(SlidingFrame, 1, 0, 1, 2);
    MainFrameLayout->addWidget(LEDEnFrame, 1, 2, 1, 1);
    MainFrameLayout->addWidget(FaultFrame, 2, 0, 1, 1);
    MainFrameLayout->addWidget(LogsFrame, 2, 1, 1, 2);

    MainLayout = new QGridLayout;
    MainLayout->addWidget(FLZ_Logo, 0, 0, 2, 1, Qt::AlignLeft);
    MainLayout->addWidget(Corvane_Logo, 0, 0, 2, 1, Qt::AlignRight);
    MainLayout->addLayout(CRLayout, 0, 0, 1, 1, Qt::AlignTop | Qt::AlignHCenter);
    MainLayout->addWidget(Device_Label, 1, 0, 1, 1, Qt::AlignCenter);
    MainLayout->addWidget(HDivider1, 2, 0, 1, 1, Qt::AlignCenter);
    MainLayout->addWidget(MainFrame, 3, 0, 1, 1, Qt::AlignCenter);
    OuterLayout->addLayout(MainLayout);
    container->setLayout(OuterLayout);
    BodyScroll = new BodyScrollArea;
    // The body's own scroll bars look like every other one of the window; a horizontal one, on
    // the narrowest screens, the same turned on its side.
    BodyScroll->setStyleSheet(BodyScroll->styleSheet() + QString::fromLatin1(kContainerStyle) +
                              QString::fromLatin1(kHorizontalScrollBarStyle));
    BodyScroll->setWidget(container);
    BodyScroll->resized = [this] { update_top_padding(); };
    setCentralWidget(BodyScroll);
}

void MainWindow::build_switch_bar()
{
    OutConfButton = switchButton(QStringLiteral("Output Configuration"));
    GpioVrefButton = switchButton(QStringLiteral("GPIO-VREF and Timer Configuration"));
    CurrentConfButton = switchButton(QStringLiteral("Current Configuration"));
    AddFeatButton = switchButton(QStringLiteral("Additional Features"));
    BattLowButton = switchButton(QStringLiteral("Battery Low Configuration"));
    OutputControlButton = switchButton(QStringLiteral("Output Control"));
    RegistersButton = switchButton(QStringLiteral("Registers"));
    OutConfButton->setChecked(true);

    SwitchButtonGroup = new QButtonGroup(this);
    SwitchButtonGroup->setExclusive(true);
    const struct {
        PyTextPushGroupButton* button;
        const char* name;
        int row;
        int column;
    } bar[] = {{OutConfButton, "OutConfButton", 0, 0},         {GpioVrefButton, "GpioVrefButton", 0, 1},
               {CurrentConfButton, "CurrentConfButton", 0, 2}, {AddFeatButton, "AddFeatButton", 1, 0},
               {BattLowButton, "BattLowButton", 1, 1},         {OutputControlButton, "OutputControlButton", 1, 2},
               {RegistersButton, "RegistersButton", 0, 3}};
    int id = 0;
    for (const auto& cell : bar) {
        cell.button->setObjectName(QString::fromLatin1(cell.name));
        SwitchButtonGroup->addButton(cell.button, id++);
        SwitchLayout->addWidget(cell.button, cell.row, cell.column, Qt::AlignCenter);
    }
}

void MainWindow::wire_signals()
{
    connect(SwitchButtonGroup, &QButtonGroup::idClicked, FnStackedWidget, &SlidingStackedWidget::slideInIdx);
    connect(ConnectButton, &QAbstractButton::toggled, this, &MainWindow::configure_uart, Qt::QueuedConnection);
    connect(ResetButton, &QAbstractButton::clicked, this, &MainWindow::reset_ui_status, Qt::QueuedConnection);
    connect(UartDialog, &QDialog::finished, this, &MainWindow::check_connected, Qt::QueuedConnection);
    connect(this, &MainWindow::connectionInterrupted, this, &MainWindow::display_connection_error,
            Qt::QueuedConnection);
    connect(this, &MainWindow::dataReceived, this, &MainWindow::process_data, Qt::QueuedConnection);
    connect(this, &MainWindow::cont_read_710_signal, this, &MainWindow::flz710_read_faults, Qt::QueuedConnection);
    connect(this, &MainWindow::cont_read_710_signal, this, &MainWindow::flz710_read_ad_adc, Qt::QueuedConnection);
    connect(this, &MainWindow::cont_read_710_signal, this, &MainWindow::flz710_read_lobat, Qt::QueuedConnection);
    connect(this, &MainWindow::cont_read_720_signal, this, &MainWindow::flz720_read_faults, Qt::QueuedConnection);
    connect(ClearLogsBtn, &QAbstractButton::clicked, Main_Logs, &QTextEdit::clear, Qt::QueuedConnection);
    connect(Registers, &RegisterClass::updateLogs, Main_Logs, &LogBoxBase::log, Qt::QueuedConnection);
    // The Registers page's frame spans the LED-enable frame's column as well (Registers.cpp): it
    // is as wide as both were, so the body keeps its width and the switch bar stays put.
    connect(SwitchButtonGroup, &QButtonGroup::idClicked, this, [this](int page) {
        if (SwitchButtonGroup->button(page) != RegistersButton)
            SlidingFrame->setMinimumWidth(0);
        else if (LEDEnFrame->isVisible())
            SlidingFrame->setMinimumWidth(LEDEnFrame->geometry().right() - SlidingFrame->geometry().left() + 1);
    });
    // Screen readers hear what the button shows.
    connect(ConnectButton, &QAbstractButton::toggled, this, [this](bool checked) {
        ConnectButton->setAccessibleName(checked ? QStringLiteral("Disconnect") : QStringLiteral("Connect"));
    });
}

void MainWindow::apply_chip(const ChipConfiguration& chip)
{
    reconfiguration.run(*this, construction_state, chip);
    update_accessible_names();
    // Pages changed while hidden do not tell the stack; its size would only follow at the next
    // slide and the body would jump in width from one page to the next.
    FnStackedWidget->layout()->invalidate();
    FnStackedWidget->updateGeometry();
    SlidingFrame->layout()->invalidate();
    MainFrameLayout->invalidate();
    fit_to_body();
}

void MainWindow::activate_layouts()
{
    // Layouts are redone from the event loop after their children change (and not at all while
    // the window is hidden): the body would report the size it had before the pages changed.
    // Inner layouts first, so that each passes its new size on to the one around it.
    const QList<QWidget*> inner = container->findChildren<QWidget*>();
    for (auto at = inner.crbegin(); at != inner.crend(); ++at) {
        if (QLayout* layout = (*at)->layout())
            layout->activate();
    }
    container->layout()->activate();
}

void MainWindow::update_top_padding()
{
    const int usual = container->sizeHint().height() - registers_extra_height;
    const QSizePolicy::Policy wanted =
        BodyScroll->height() >= usual ? QSizePolicy::Fixed : QSizePolicy::Preferred;
    if (TopPadding->sizePolicy().verticalPolicy() == wanted)
        return;
    TopPadding->changeSize(0, TopPadding->sizeHint().height(), QSizePolicy::Minimum, wanted);
    MainFrame->layout()->invalidate();
}

void MainWindow::fit_to_body()
{
    activate_layouts();
    const QSize body = BodyScroll->sizeHint();
    if (isMaximized() || isFullScreen())
        return;
    // The window takes the body's natural size, another chip's larger or smaller pages included;
    // what the user added to or took from the size it was last given is kept.
    const QSize user_change = isVisible() && fitted_size.isValid() ? size() - fitted_size : QSize(0, 0);
    QSize wanted = body + user_change;
    const QScreen* where = screen();
    if (where) {
        // The desktop's title bar and frame, allowed for before they are known.
        const QSize frame = isVisible() ? frameGeometry().size() - size() : QSize(0, kTitleBarAllowance);
        const QSize room = where->availableGeometry().size() - frame;
        // A body that will scroll one way needs that scroll bar's room the other way, or it
        // would scroll both ways.
        if (wanted.height() > room.height())
            wanted.rwidth() += BodyScroll->verticalScrollBar()->sizeHint().width();
        if (wanted.width() > room.width())
            wanted.rheight() += BodyScroll->horizontalScrollBar()->sizeHint().height();
        wanted = wanted.boundedTo(room);
    }
    if (wanted != size())
        resize(wanted);
    fitted_size = size();
    if (isVisible() && where)
        keep_on_screen(where->availableGeometry());
    update_top_padding();
}

void MainWindow::keep_on_screen(const QRect& area)
{
    // A window that grew past the screen's edge moves back, as far as it must and no further.
    const QRect frame = frameGeometry();
    QPoint to = frame.topLeft();
    if (frame.right() > area.right())
        to.rx() -= frame.right() - area.right();
    if (frame.bottom() > area.bottom())
        to.ry() -= frame.bottom() - area.bottom();
    to.rx() = std::max(to.x(), area.left());
    to.ry() = std::max(to.y(), area.top());
    if (to != frame.topLeft())
        move(to);
}

void MainWindow::set_ui_status(bool en)
{
    SlidingFrame->setEnabled(en);
    LEDEnFrame->setEnabled(en);
    FaultFrame->setEnabled(en);
}

bool MainWindow::applySliderStep(int position, const QStringList& list, QLabel* value_label, int& field)
{
    const SliderStep step = sliderStep(position, list, value_label->text());
    if (!step.changed)
        return false;
    value_label->setText(step.text);
    field = step.index;
    return true;
}

// The window before any chip: its shell, pages, value lists, the slider rule and the build-step
// mechanism. No board is needed.
#include "AboutDialog.h"
#include "LogBox.h"
#include "Frame_Protocol_Parser.h"
#include "MainWindow.h"
#include "PyLedIndicator.h"
#include "PyStyledWidgets.h"
#include "PyTextPushButton.h"
#include "PyToggle.h"
#include "ToggleText.h"
#include "RegisterClass.h"
#include "ShellWidgets.h"
#include "SlidingStackedWidget.h"
#include "Version.h"
#include "WindowTestSupport.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QStyle>
#include <QAbstractScrollArea>
#include <QLabel>
#include <QAbstractSlider>
#include <QTextEdit>
#include <QScrollBar>
#include <QComboBox>
#include <QDir>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

using namespace window_test;

namespace {

class WindowShell : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        registerConsoleFonts();
        window_ = new MainWindow;
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_));
    }
    static void TearDownTestSuite()
    {
        delete window_;
        window_ = nullptr;
    }
    MainWindow& w() { return *window_; }
    static inline MainWindow* window_ = nullptr;
};

TEST_F(WindowShell, StartsIdleWithTheBodyDisabledAndTheFirstPageShown)
{
    EXPECT_EQ(w().windowTitle(), "FLZ7XX");
    EXPECT_FALSE(w().SlidingFrame->isEnabled());
    EXPECT_FALSE(w().LEDEnFrame->isEnabled());
    EXPECT_FALSE(w().FaultFrame->isEnabled());
    EXPECT_TRUE(w().LogsFrame->isEnabled());
    EXPECT_TRUE(w().SwitchButtonFrame->isEnabled());
    EXPECT_TRUE(w().ConnectButton->isEnabled());
    EXPECT_FALSE(w().ConnectButton->isChecked());
    EXPECT_EQ(w().Device_Label->text(), "No FLZ7XX device Connected");
    EXPECT_EQ(w().FnStackedWidget->currentIndex(), 0);
    EXPECT_TRUE(w().OutConfButton->isChecked());
    EXPECT_FALSE(w().isDeviceConnected);
    EXPECT_TRUE(w().strobe_timer->isSingleShot());
    EXPECT_EQ(w().strobe_timer->timerType(), Qt::PreciseTimer);
    EXPECT_EQ(w().LEDEnFrame->maximumWidth(), 300);
    EXPECT_EQ(w().FaultFrame->maximumWidth(), 280);
    EXPECT_EQ(w().ConnectButton->size(), QSize(120, 50));
    for (QAbstractButton* b : w().SwitchButtonGroup->buttons())
        EXPECT_EQ(b->size(), QSize(200, 40));
    EXPECT_EQ(w().FaultFrame->styleSheet(),
              "#faultframe {border : 1px solid rgba(211, 211, 211, 100); border-radius: 20px; padding: 5px 10px}");
}

TEST_F(WindowShell, ControlsStandAsBuiltUntilAChipIsIdentified)
{
    // Variant cells show their FLZ720 variant; the FLZ715 lists wait hidden.
    EXPECT_FALSE(w().FLZ720LEDButtonWidget->isHidden());
    EXPECT_TRUE(w().FLZ710LEDButtonWidget->isHidden());
    EXPECT_TRUE(w().OutputModeCbox->isHidden());
    EXPECT_TRUE(w().FlashTimerCbox->isHidden());
    EXPECT_TRUE(w().FlashCbox->isHidden());
    EXPECT_FALSE(w().CurrFLZ720Frame->isHidden());
    EXPECT_TRUE(w().CurrFLZ71XFrame->isHidden());
    EXPECT_FALSE(w().LedSdCBox->isHidden());
    EXPECT_TRUE(w().Gpio2CBox->isHidden());
    EXPECT_FALSE(w().FaultFrameFLZ720->isHidden());
    EXPECT_TRUE(w().AddFeatRow3Col1Widget->isHidden());
    EXPECT_TRUE(w().VBATValue->isHidden());
    EXPECT_FALSE(w().VBATValueCbox->isHidden());
    EXPECT_FALSE(w().VBAT_Window_Cbox->isHidden());
    EXPECT_FALSE(w().DCLabel->isHidden());
    EXPECT_TRUE(w().OutputControlRight710Widget->isHidden());
    EXPECT_FALSE(w().Single_Dual_Toggle->isHidden());

    EXPECT_TRUE(w().FLZ710StandbyButton->isChecked());
    EXPECT_TRUE(w().FLZ720StandbyButton->isChecked());
    for (PyToggle* t : w().findChildren<PyToggle*>())
        EXPECT_FALSE(t->isChecked()) << t->objectName().toStdString();
    EXPECT_EQ(w().StrobeDurationSlider->minimum(), 1);
    EXPECT_EQ(w().StrobeDurationSlider->maximum(), 1600);
    EXPECT_EQ(w().StrobeDurationSlider->value(), 1);
    EXPECT_EQ(w().StrobeDurationValue->text(), "0ms");
    EXPECT_EQ(w().PwmStrobeFreqSlider->maximum(), 99);
    EXPECT_EQ(w().FlashTimerValue->text(), "0ms");
    EXPECT_EQ(w().LED1FlashValue->text(), "0mA");
    EXPECT_EQ(w().PwmGpioDutyCycleValue->text(), "0%");
    EXPECT_EQ(w().InductorPeakCurrCbox->count(), 0);
    EXPECT_EQ(w().Gpio2CBox->count(), 4);
    EXPECT_EQ(w().LedSdCBox->currentText(), "ON");
    EXPECT_EQ(w().VBATValueCbox->currentIndex(), 40);
    EXPECT_EQ(w().VBATValueCbox->currentText(), "500mA");
    EXPECT_EQ(w().SwitchingFrequency_Toggle->textActive(), "1.5MHz");
    EXPECT_EQ(w().SwitchingFrequency_Toggle->textInactive(), "3MHz");
    EXPECT_EQ(w().StrobeModeToggle->textInactive(), "SW");
    EXPECT_EQ(w().Single_Dual_Toggle->textActive(), "Dual");
    EXPECT_EQ(w().LED2_Label->text(), "LED 2 Enable:");
    EXPECT_EQ(w().OV_LED->toolTip(), "OVERVOLTAGE");
    EXPECT_EQ(w().ReadFaults->toolTip(),
              "Enable up to 500 mA into 2 LED's.\n LED amount Detection has to be disabled before clicking this button.");
}

TEST_F(WindowShell, SwitchButtonsSlideToTheirPageWhileThePagesAreDisabled)
{
    const struct {
        PyTextPushGroupButton* MainWindow::*button;
        int page;
    } cases[] = {{&MainWindow::CurrentConfButton, 2}, {&MainWindow::OutputControlButton, 5},
                 {&MainWindow::GpioVrefButton, 1},    {&MainWindow::OutConfButton, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        ASSERT_FALSE(w().SlidingFrame->isEnabled());
        click(w().*c.button);
        EXPECT_TRUE((w().*c.button)->isChecked());
        // The stack takes a new page only once the running slide has ended.
        EXPECT_TRUE(waitFor([&] { return w().FnStackedWidget->currentIndex() == c.page; }));
    }
}

TEST_F(WindowShell, ValueListsHoldTheirExactEntries)
{
    const struct {
        const char* name;
        QStringList MainWindow::*list;
        int count;
        std::vector<std::pair<int, const char*>> entries;
    } cases[] = {
        {"FLZ710 flash", &MainWindow::FLZ710_FlashList, 25, {{0, "300mA"}, {14, "1000mA"}, {24, "1500mA"}}},
        {"FLZ710 torch", &MainWindow::FLZ710_TorchAssistList, 8, {{0, "25mA"}, {3, "100mA"}, {7, "200mA"}}},
        {"FLZ710 TxMask", &MainWindow::FLZ710_TxMaskList, 16, {{0, "100mA"}, {6, "400mA"}, {15, "850mA"}}},
        {"FLZ710 timer", &MainWindow::FLZ710_FlashTimerList, 16, {{0, "100ms"}, {15, "1600ms"}}},
        {"FLZ710 VBAT", &MainWindow::FLZ710_VBAT_Curr_SetList, 16, {{0, "300mA"}, {15, "1050mA"}}},
        {"FLZ710 VDD", &MainWindow::FLZ710_VDDLevelList, 8, {{0, "Disabled"}, {1, "3.3V"}, {7, "3.6V"}}},
        {"FLZ710 GPIO2", &MainWindow::FLZ710_Gpio2LedSdList, 4, {{1, "Indicator LED"}, {3, "Analog Input"}}},
        {"FLZ710 ILED", &MainWindow::FLZ710_ILEDCurrList, 4, {{0, "2.75mA"}, {3, "11mA"}}},
        {"FLZ710 ADC", &MainWindow::FLZ710_ADCSelList, 4, {{3, "Ext. Voltage"}}},
        {"FLZ715 modes", &MainWindow::FLZ715_OutputModeList, 3, {{0, "Standby"}, {1, "Assist Light"}, {2, "Flash"}}},
        {"FLZ715 comparator", &MainWindow::FLZ715_Gpio1CmpLvlList, 4,
         {{0, "4.3V"}, {1, "4.6V"}, {2, "4.0V"}, {3, "4.9V"}}},
        {"FLZ715 timer", &MainWindow::FLZ715_FlashTimerList, 16, {{0, "100ms"}, {15, "850ms"}}},
        {"FLZ715 flash", &MainWindow::FLZ715_FlashList, 16, {{0, "200mA"}, {6, "320mA"}, {15, "500mA"}}},
        {"FLZ715 torch", &MainWindow::FLZ715_TorchAssistList, 8, {{0, "20mA"}, {1, "40mA"}, {7, "160mA"}}},
        {"FLZ720 peak", &MainWindow::FLZ720_InductorPeakCurrentList, 4, {{2, "3.25A"}}},
        {"FLZ720 GPIO1", &MainWindow::FLZ720_Gpio1CmpLvlList, 4, {{3, "Torch (No Filter)"}}},
        {"FLZ720 input DC", &MainWindow::FLZ720_InputDCList, 8, {{0, "1.0A"}, {4, "2.0A"}, {7, "2.75A"}}},
        {"FLZ720 window", &MainWindow::FLZ720_WindowList, 4, {{3, "5ms"}}},
        {"FLZ720 timer", &MainWindow::FLZ720_FlashTimerList, 16, {{15, "1600ms"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList& list = w().*c.list;
        ASSERT_EQ(list.size(), c.count);
        for (const auto& [index, text] : c.entries)
            EXPECT_EQ(list.at(index), text) << index;
    }
    EXPECT_EQ(w().FLZ7XX_FlashTimerList.size(), 16);
    EXPECT_EQ(w().FLZ7XX_FlashTimerList.front(), 100);
    EXPECT_EQ(w().FLZ7XX_FlashTimerList.back(), 1600);
}

TEST_F(WindowShell, TwelvePointFiveMilliampListsStopAtTheirCap)
{
    const struct {
        QStringList MainWindow::*list;
        int count;
        std::vector<std::pair<int, const char*>> entries;
    } cases[] = {
        {&MainWindow::FLZ720_LED1FlashList, 64,
         {{0, "0mA"}, {1, "12.5mA"}, {3, "37.5mA"}, {40, "500mA"}, {59, "737.5mA"}, {60, "750mA"}, {63, "750mA"}}},
        {&MainWindow::FLZ720_LED2TxMaskList, 64, {{20, "250mA"}, {60, "750mA"}, {63, "750mA"}}},
        {&MainWindow::FLZ720_VBAT_Curr_SetList, 64, {{40, "500mA"}, {63, "750mA"}}},
        {&MainWindow::FLZ720_LED1TorchAssistList, 32,
         {{0, "0mA"}, {1, "12.5mA"}, {15, "187.5mA"}, {16, "200mA"}, {31, "200mA"}}},
        {&MainWindow::FLZ720_LED2TorchAssistList, 32, {{4, "50mA"}, {16, "200mA"}, {31, "200mA"}}},
    };
    for (const auto& c : cases) {
        const QStringList& list = w().*c.list;
        ASSERT_EQ(list.size(), c.count);
        for (const auto& [index, text] : c.entries)
            EXPECT_EQ(list.at(index), text) << index;
    }
}

TEST(SliderRule, PositionsMapToTheSmallestIndexNotBelowTheirShare)
{
    const struct {
        int count;
        int first;
        int last;
        int index;
    } cases[] = {
        {16, 0, 0, 0},   {16, 1, 6, 1},   {16, 7, 7, 2},   {16, 94, 99, 15}, {25, 55, 55, 14},
        {25, 55, 58, 14}, {25, 59, 59, 15}, {25, 96, 99, 24}, {64, 98, 98, 62}, {64, 99, 99, 63},
        {8, 99, 99, 7},  {32, 49, 49, 16}, {32, 48, 48, 15},
    };
    for (const auto& c : cases) {
        for (int p = c.first; p <= c.last; ++p)
            EXPECT_EQ(ValueLists::sliderIndex(p, c.count), c.index) << "n=" << c.count << " p=" << p;
    }
    // Every index of every list in use is reachable.
    for (int n : {8, 16, 25, 32, 64}) {
        std::vector<bool> reached(n);
        for (int p = 0; p <= 99; ++p)
            reached.at(ValueLists::sliderIndex(p, n)) = true;
        EXPECT_EQ(std::count(reached.begin(), reached.end(), true), n) << n;
    }
}

TEST(SliderRule, AStepWritesOnlyWhenTheShownTextChanges)
{
    const QStringList list = ValueLists::twelvePointFiveMilliamps(32, 200);
    EXPECT_TRUE(sliderStep(49, list, "187.5mA").changed);
    const SliderStep capped = sliderStep(80, list, "200mA");
    EXPECT_FALSE(capped.changed);
    EXPECT_EQ(capped.index, 25);
}

TEST_F(WindowShell, AReconfigurationLeavesEachControlWithOneHandler)
{
    int toggles = 0;
    int slides = 0;
    ChipConfiguration counting;
    counting.settings = {[](MainWindow& m) { m.StrobeModeLabel->setText("Relabelled"); }};
    counting.connections = {
        [&](MainWindow& m) { return QObject::connect(m.StrobeToggle, &QAbstractButton::toggled, [&] { ++toggles; }); },
        [&](MainWindow& m) { return QObject::connect(m.FlashSlider, &QSlider::valueChanged, [&] { ++slides; }); },
    };
    for (int run = 0; run < 2; ++run)
        w().reconfiguration.run(w(), w().construction_state, counting);
    EXPECT_EQ(w().reconfiguration.connectionCount(), 2);
    EXPECT_EQ(w().StrobeModeLabel->text(), "Relabelled");
    w().StrobeToggle->setChecked(true);
    w().FlashSlider->setValue(40);
    EXPECT_EQ(toggles, 1);
    EXPECT_EQ(slides, 1);

    // The next build step removes them and starts from the construction state.
    w().build_710_ui();
    w().StrobeToggle->setChecked(false);
    w().FlashSlider->setValue(10);
    EXPECT_EQ(toggles, 1);
    EXPECT_EQ(slides, 1);
    EXPECT_EQ(w().StrobeModeLabel->text(), "Strobe Mode:");
    EXPECT_EQ(w().reconfiguration.connectionCount(), static_cast<int>(MainWindow::flz710_configuration().connections.size()));
    w().build_710_ui();
    EXPECT_EQ(w().reconfiguration.connectionCount(), static_cast<int>(MainWindow::flz710_configuration().connections.size()));
}

TEST_F(WindowShell, EachBuildStepStartsFromTheConstructionState)
{
    w().build_715_ui();
    EXPECT_EQ(w().StrobeModeLabel->text(), "Torch Enable");
    // The page frame itself stays disabled here: only the controls' own state is looked at.
    EXPECT_FALSE(w().StrobePolarityToggle->isEnabledTo(w().SlidingFrame));
    EXPECT_FALSE(w().OutputModeCbox->isHidden());
    EXPECT_TRUE(w().FLZ710LEDButtonWidget->isHidden());
    EXPECT_EQ(w().Gpio2CBox->currentText(), "");
    EXPECT_EQ(w().Gpio2CBox->placeholderText(), "------");

    w().build_710_ui();
    EXPECT_EQ(w().StrobeModeLabel->text(), "Strobe Mode:");
    EXPECT_TRUE(w().StrobePolarityToggle->isEnabledTo(w().SlidingFrame));
    EXPECT_TRUE(w().StrobePolarityToggle->isChecked());
    EXPECT_TRUE(w().OutputModeCbox->isHidden());
    EXPECT_FALSE(w().FLZ710LEDButtonWidget->isHidden());
    EXPECT_FALSE(w().FlashSlider->isHidden());
    // The GPIO2 list keeps the entries it was built with through every build step.
    ASSERT_EQ(w().Gpio2CBox->count(), 4);
    EXPECT_EQ(w().Gpio2CBox->currentText(), "High Z");
    EXPECT_EQ(w().FlashValue->text(), "1000mA");

    w().build_720_ui();
    EXPECT_TRUE(w().FLZ710LEDButtonWidget->isHidden());
    EXPECT_EQ(w().Gpio2CBox->count(), 4);
    EXPECT_EQ(w().LedSdCBox->count(), 2);
    EXPECT_EQ(w().PwmStrobeFreqSlider->minimum(), 31);
    EXPECT_EQ(w().PwmStrobeFreqValue->text(), "31Hz");
    EXPECT_FALSE(w().DCLabel->isHidden());
}

TEST_F(WindowShell, ControlsCarryTheNamesTheUserSees)
{
    w().build_720_ui();
    EXPECT_EQ(w().LED1TorchAssistSlider->accessibleName(), "LED1 Torch/Assist");
    EXPECT_EQ(w().StrobeModeToggle->accessibleName(), "Strobe Mode");
    EXPECT_EQ(w().VBATValueCbox->accessibleName(), "Low Battery Flash Current");
    EXPECT_EQ(w().OV_LED->accessibleName(), "OVERVOLTAGE");
    EXPECT_EQ(w().OV_LED->accessibleDescription(), "off");
    w().build_710_ui();
    EXPECT_EQ(w().FlashSlider->accessibleName(), "Flash");
    EXPECT_EQ(w().Gpio1Toggle->accessibleName(), "Torch");
    w().build_715_ui();
    EXPECT_EQ(w().StrobeModeToggle->accessibleName(), "Torch Enable");
    EXPECT_EQ(w().OutputModeCbox->accessibleName(), "LED Mode");
    EXPECT_EQ(w().FlashCbox->accessibleName(), "Flash");
    // Every operable control of the pages has a name.
    for (QWidget* page : {w().OutConfFrame, w().GpioVrefFrame, w().CurrentConfFrame, w().AddFeatFrame,
                          w().BattLowFrame, w().OutputControlFrame, static_cast<QWidget*>(w().LEDEnFrame)}) {
        for (QWidget* control : page->findChildren<QWidget*>()) {
            const bool operable = qobject_cast<QAbstractButton*>(control) || qobject_cast<QComboBox*>(control) ||
                                  qobject_cast<QSlider*>(control);
            if (!operable || control->objectName().isEmpty() || control->objectName().startsWith("qt_"))
                continue;
            // Buttons are named by their own text.
            if (!qobject_cast<QAbstractButton*>(control) || qobject_cast<PyToggle*>(control)) {
                EXPECT_FALSE(control->accessibleName().isEmpty()) << control->objectName().toStdString();
            }
        }
    }
}

TEST_F(WindowShell, TheBodyKeepsItsSizeFromPageToPage)
{
    w().build_710_ui();
    QTest::qWait(0);
    const QSize body = w().MainFrame->sizeHint();
    for (int page : {2, 5, 0}) {
        click(w().SwitchButtonGroup->button(page));
        ASSERT_TRUE(waitFor([&] { return w().FnStackedWidget->currentIndex() == page; }));
        EXPECT_EQ(w().MainFrame->sizeHint(), body) << page;
    }
}

TEST_F(WindowShell, TheVersionIsTheFirstLogLineAndTheAboutBoxShowsItWithTheLicences)
{
    ASSERT_TRUE(waitFor([&] { return !w().Main_Logs->toPlainText().isEmpty(); }));
    const QString first = w().Main_Logs->toPlainText().section(QLatin1Char('\n'), 0, 0);
    const QRegularExpression line(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d INFO     ") +
                                  QRegularExpression::escape(QStringLiteral("FLZ7XX evaluation console " FLZ_VERSION_TEXT
                                                                            ", Qt ") +
                                                             QLatin1String(qVersion())) +
                                  QStringLiteral("$"));
    EXPECT_TRUE(line.match(first).hasMatch()) << first.toStdString();

    // F1 and a click on the product logo both open it.
    w().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w()));
    struct Opener {
        const char* how;
        std::function<void()> open;
    };
    const Opener openers[] = {{"F1", [&] { QTest::keyClick(&w(), Qt::Key_F1); }},
                              {"logo", [&] { click(w().FLZ_Logo); }}};
    for (const Opener& opener : openers) {
        SCOPED_TRACE(opener.how);
        opener.open();
        ASSERT_TRUE(waitFor([&] { return w().About_Dialog->isVisible(); }));
        AboutDialog& about = *w().About_Dialog;
        EXPECT_EQ(about.VersionLabel->text(), QStringLiteral("Version " FLZ_VERSION_TEXT));
        EXPECT_TRUE(about.QtVersionLabel->text().startsWith(QStringLiteral("Qt ") + QLatin1String(qVersion())));
        EXPECT_TRUE(about.LicenceLabel->text().contains(QStringLiteral("GPL-3.0-or-later")));
        EXPECT_TRUE(about.FontLicenceLabel->text().contains(QStringLiteral("SIL Open Font License")));
        EXPECT_TRUE(about.FontLicenceLabel->text().contains(QStringLiteral("Barlow")));
        about.reject();
        ASSERT_TRUE(waitFor([&] { return !w().About_Dialog->isVisible(); }));
        w().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w()));
    }
}

TEST(WindowWithoutImages, OpensWithEmptyLogos)
{
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    const QString root = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(elsewhere.path()));
    {
        MainWindow window;
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        EXPECT_TRUE(window.FLZ_Logo->pixmap().isNull());
        EXPECT_TRUE(window.HDivider1->pixmap().isNull());
        EXPECT_TRUE(window.windowIcon().availableSizes().isEmpty());
    }
    QDir::setCurrent(root);
}

}  // namespace

namespace {

// A decoded answer as the reading worker hands it over: fields and the CRC of its frame.
FP_Record answer(int response, int value)
{
    const RecordFields fields{response, 2, 0, value};
    return {fields, Frame_Protocol_Parser::FP_CRC_16bit_to_8_bit(Frame_Protocol_Parser::crc16_mcrf4xx_gen(fields))};
}

class WindowLamps : public WindowTest {};

// Which fault bit lights which lamp, per chip, written down from the chips' fault registers:
// each single bit lights exactly its own lamp and no other, so two swapped rows of the
// window's own table show. The FLZ715 has no bit for three of the lamps.
TEST_F(WindowLamps, EachFaultBitLightsExactlyItsOwnLamp)
{
    const std::vector<std::pair<const char*, PyLedIndicator* MainWindow::*>> lamps{
        {"OV", &MainWindow::OV_LED},   {"SC", &MainWindow::SC_LED},   {"OT", &MainWindow::OT_LED},
        {"TO", &MainWindow::TO_LED},   {"TX1", &MainWindow::TX1_LED}, {"TX2", &MainWindow::TX2_LED},
        {"IPC", &MainWindow::IPC_LED}, {"PDC", &MainWindow::PDC_LED}};
    const struct {
        const char* chip;
        int devid;
        int fault_response;
        const char* lamp_of_bit[8];  // bit 0 .. bit 7; nullptr: no lamp
    } chips[] = {
        {"FLZ710", 0x22, 26, {"PDC", "IPC", "TX2", "TX1", "TO", "OT", "SC", "OV"}},
        {"FLZ715", 0x21, 16, {nullptr, "IPC", nullptr, nullptr, "TO", "OT", "SC", "OV"}},
        {"FLZ720", 0x18, 58, {"PDC", "IPC", "TX2", "TX1", "TO", "OT", "SC", "OV"}},
    };
    for (const auto& chip : chips) {
        SCOPED_TRACE(chip.chip);
        w().process_data(answer(6, chip.devid));
        ASSERT_EQ(w().Registers->DEVID, chip.devid);
        for (int bit = 0; bit < 8; ++bit) {
            SCOPED_TRACE(bit);
            w().process_data(answer(chip.fault_response, 1 << bit));
            for (const auto& [name, lamp] : lamps) {
                const bool own = chip.lamp_of_bit[bit] && std::string(chip.lamp_of_bit[bit]) == name;
                EXPECT_EQ((w().*lamp)->accessibleDescription(), own ? "on" : "off") << name;
            }
            w().process_data(answer(chip.fault_response, 0));
            w().clear_flz_faults();
        }
    }
}

// Every toggle each chip shows: both of its texts show whole beside the knob.
TEST_F(WindowLamps, EveryToggleOfEveryChipShowsItsTextsWhole)
{
    for (void (MainWindow::*build)() : {&MainWindow::build_710_ui, &MainWindow::build_715_ui, &MainWindow::build_720_ui}) {
        (w().*build)();
        w().set_ui_status(true);
        int seen = 0;
        for (PyToggle* toggle : w().findChildren<PyToggle*>()) {
            // Shown on its page (pages not on top are hidden by the stack) and enabled: a
            // disabled toggle shows no state text at all.
            QWidget* page = toggle;
            while (page->parentWidget() && page->parentWidget() != w().FnStackedWidget)
                page = page->parentWidget();
            if (!toggle->isVisibleTo(page) || !toggle->isEnabled())
                continue;
            ++seen;
            SCOPED_TRACE(toggle->objectName().toStdString() + " " + toggle->textActive().toStdString() + "/" +
                         toggle->textInactive().toStdString());
            for (const bool checked : {false, true})
                EXPECT_EQ(toggle_text::problem(*toggle, checked), "") << (checked ? "checked" : "unchecked");
        }
        EXPECT_GE(seen, 8);
    }
}

// Each lamp shows its fault name under it, the tool tip's name, so no hovering is needed.
TEST_F(WindowLamps, EachLampCarriesItsFaultNameAsACaption)
{
    for (PyLedIndicator* lamp : w().FaultFrame->findChildren<PyLedIndicator*>()) {
        SCOPED_TRACE(lamp->objectName().toStdString());
        auto* caption = w().FaultFrame->findChild<QLabel*>(lamp->objectName() + "_Caption");
        ASSERT_NE(caption, nullptr);
        EXPECT_TRUE(caption->isVisibleTo(&w()));
        EXPECT_EQ(caption->text().replace('\n', ' '), lamp->toolTip());
        // Under its lamp, and within the frame.
        const QRect lamp_at(lamp->mapTo(w().FaultFrame, QPoint()), lamp->size());
        const QRect caption_at(caption->mapTo(w().FaultFrame, QPoint()), caption->size());
        EXPECT_GE(caption_at.top(), lamp_at.bottom());
        EXPECT_TRUE(w().FaultFrame->rect().contains(caption_at));
        EXPECT_LE(caption->sizeHint().width(), caption->width());
    }
}

}  // namespace

namespace {

class WindowFit : public WindowTest {
protected:
    // What a user operates or reads: every control and label shown on the window.
    std::vector<QWidget*> controls() const
    {
        std::vector<QWidget*> shown;
        for (QWidget* widget : window_->container->findChildren<QWidget*>()) {
            const bool control = qobject_cast<QAbstractButton*>(widget) || qobject_cast<QComboBox*>(widget) ||
                                 qobject_cast<QAbstractSlider*>(widget) || qobject_cast<QLabel*>(widget) ||
                                 qobject_cast<PyLedIndicator*>(widget) || qobject_cast<QTextEdit*>(widget);
            // A combo box's own parts and a text edit's scroll bars belong to their widget.
            const bool part = qobject_cast<QAbstractSlider*>(widget) && qobject_cast<QAbstractScrollArea*>(
                                                                           widget->parentWidget()->parentWidget());
            if (control && !part && widget->isVisibleTo(window_.get()) && !widget->size().isEmpty())
                shown.push_back(widget);
        }
        return shown;
    }
    // Where a widget shows something: a label only where its text or picture stands.
    QRect inBody(QWidget* widget) const
    {
        QRect area(QPoint(), widget->size());
        if (auto* label = qobject_cast<QLabel*>(widget))
            area = QStyle::alignedRect(Qt::LeftToRight, label->alignment(), label->sizeHint().boundedTo(widget->size()), area);
        return area.translated(widget->mapTo(window_->container, QPoint()));
    }
    // Brings the page to the front of the stack, without the slide.
    void showPage(int page)
    {
        ASSERT_FALSE(w().FnStackedWidget->isSliding());
        w().FnStackedWidget->setCurrentIndex(page);
        QTest::qWait(0);
    }
    // On every page of the chip configured now, at the window's size: every control can be
    // scrolled into view whole, and (with `no_overlaps`) no two of them overlap.
    void expectEveryControlWhole(bool no_overlaps)
    {
        const QSize window = w().size();
        for (int page = 0; page < w().FnStackedWidget->count(); ++page) {
            SCOPED_TRACE(QStringLiteral("page %1").arg(page).toStdString());
            ASSERT_NO_FATAL_FAILURE(showPage(page));
            ASSERT_EQ(w().size(), window);
            const std::vector<QWidget*> shown = controls();
            ASSERT_GT(shown.size(), 20u);
            for (QWidget* control : shown) {
                const std::string name = (control->objectName() + " " + control->metaObject()->className()).toStdString();
                // As a user scrolls it into view (ensureWidgetVisible would aim at a text
                // edit's cursor instead of the whole view).
                const QRect whole(control->mapTo(w().container, QPoint()), control->size());
                w().BodyScroll->ensureVisible(whole.center().x(), whole.center().y(), whole.width() / 2 + 1,
                                              whole.height() / 2 + 1);
                QWidget* viewport = w().BodyScroll->viewport();
                const QRect seen(control->mapTo(viewport, QPoint()), control->size());
                EXPECT_TRUE(viewport->rect().contains(seen))
                    << name << " not in view when scrolled to: " << seen.x() << "," << seen.y() << " "
                    << seen.width() << "x" << seen.height() << " in " << viewport->width() << "x" << viewport->height();
                // Whole inside every frame around it: nothing is cut off.
                for (QWidget* frame = control->parentWidget(); frame != w().container; frame = frame->parentWidget()) {
                    const QRect in_frame(control->mapTo(frame, QPoint()), control->size());
                    EXPECT_TRUE(frame->rect().contains(in_frame))
                        << name << " cut off by " << frame->objectName().toStdString();
                }
            }
            if (!no_overlaps)
                continue;
            for (size_t a = 0; a < shown.size(); ++a) {
                for (size_t b = a + 1; b < shown.size(); ++b) {
                    if (shown[a]->isAncestorOf(shown[b]) || shown[b]->isAncestorOf(shown[a]))
                        continue;
                    EXPECT_FALSE(inBody(shown[a]).intersects(inBody(shown[b])))
                        << shown[a]->objectName().toStdString() << " overlaps " << shown[b]->objectName().toStdString();
                }
            }
        }
    }
};

void (MainWindow::*const kBuilds[])() = {&MainWindow::build_710_ui, &MainWindow::build_715_ui, &MainWindow::build_720_ui};

// A screen's own task bar; the window's title bar is the allowance the window itself makes.
constexpr int kTaskBar = 40;
const QSize kLaptop(1366, 768 - kTaskBar - kTitleBarAllowance);

// On a laptop's 1366 x 768 screen (less a task bar and a title bar), and at 1.5 times the scale
// on a 2560 x 1440 screen: every control of every page can be scrolled into view whole, and no
// two of them overlap.
TEST_F(WindowFit, EveryControlOfEveryPageCanBeScrolledIntoViewOnASmallScreen)
{
    for (const QSize window : {kLaptop, QSize(1706, 1440 * 2 / 3 - kTaskBar - kTitleBarAllowance)}) {
        w().resize(window);
        for (int chip = 0; chip < 3; ++chip) {
            SCOPED_TRACE(QStringLiteral("window %1x%2, chip %3").arg(window.width()).arg(window.height()).arg(chip).toStdString());
            (w().*kBuilds[chip])();
            // A chip with larger pages grows the window as far as the screen allows; this
            // screen stands for the small one.
            w().resize(window);
            ASSERT_EQ(w().size(), window);
            // The layout is the same at both sizes, both wider than the body's own width.
            expectEveryControlWhole(window == kLaptop);
        }
    }
}

// On a real 1920 x 1080 screen at 1.5 times the scale (1280 x 720 of Qt's pixels), with no
// size given by hand: whichever chip it shows, the window stays on the screen and every
// control of every page can be scrolled into view whole.
TEST_F(WindowFit, AtOneAndAHalfTimesTheScaleEveryControlCanBeScrolledIntoView)
{
    if (!runsOnScreen({1920, 1080, 1.5}))
        return;
    ASSERT_EQ(w().screen()->availableGeometry().size(), QSize(1280, 720));
    for (int chip = 0; chip < 3; ++chip) {
        SCOPED_TRACE(chip);
        (w().*kBuilds[chip])();
        QTest::qWait(0);
        EXPECT_TRUE(w().screen()->availableGeometry().contains(w().frameGeometry()));
        expectEveryControlWhole(true);
    }
}

// On a 1920 x 1080 screen with a 40 px task bar and a title bar, the whole window shows
// without scrolling, whichever chip it shows.
TEST_F(WindowFit, TheWholeWindowShowsOnAFullHdScreen)
{
    const QSize full_hd(1920, 1080 - kTaskBar - kTitleBarAllowance);
    w().resize(full_hd);
    for (int chip = 0; chip < 3; ++chip) {
        SCOPED_TRACE(chip);
        (w().*kBuilds[chip])();
        w().resize(full_hd);
        QTest::qWait(0);
        EXPECT_FALSE(w().BodyScroll->verticalScrollBar()->isVisible());
        EXPECT_FALSE(w().BodyScroll->horizontalScrollBar()->isVisible());
        EXPECT_LE(w().container->minimumSizeHint().height(), w().BodyScroll->viewport()->height());
    }
}

// Another chip's pages resize the window to them: a larger chip's grow it as far as the
// screen's free area allows, moving the window back onto the screen where it must, and a
// smaller chip's shrink it back.
TEST_F(WindowFit, AnotherChipResizesTheWindowWithinTheScreen)
{
    const QRect screen = w().screen()->availableGeometry();
    w().build_710_ui();
    QTest::qWait(0);
    const QSize flz710 = w().size();
    EXPECT_EQ(flz710, w().BodyScroll->sizeHint());
    // Near the screen's bottom right corner, as far as the FLZ710's pages leave room.
    const QSize frame = w().frameGeometry().size();
    w().move(screen.right() - frame.width() - 20, screen.bottom() - frame.height() - 20);
    QTest::qWait(0);
    w().build_720_ui();
    QTest::qWait(0);
    EXPECT_EQ(w().size(), w().BodyScroll->sizeHint());
    EXPECT_GT(w().width(), flz710.width());
    EXPECT_TRUE(screen.contains(w().frameGeometry()))
        << w().frameGeometry().x() << "," << w().frameGeometry().y() << " " << w().frameGeometry().width() << "x"
        << w().frameGeometry().height();
    w().build_710_ui();
    QTest::qWait(0);
    EXPECT_EQ(w().size(), flz710);
    // A size the user chose is kept, as far as the chip's pages allow.
    w().resize(flz710 + QSize(100, 50));
    QTest::qWait(0);
    w().build_715_ui();
    QTest::qWait(0);
    EXPECT_EQ(w().size(), w().BodyScroll->sizeHint() + QSize(100, 50));
}

// The switch buttons stand where they stood when the Registers page is chosen, whichever
// chip, at the body's own size and in a window smaller than the body.
TEST_F(WindowFit, TheSwitchButtonsStayPutWhenTheRegistersPageIsChosen)
{
    for (int chip = 0; chip < 3; ++chip) {
        (w().*kBuilds[chip])();
        for (const QSize window : {w().BodyScroll->sizeHint(), QSize(1000, 700)}) {
            SCOPED_TRACE(QStringLiteral("chip %1, window %2x%3").arg(chip).arg(window.width()).arg(window.height()).toStdString());
            w().resize(window);
            // The scroll bars follow the new size once the posted layout requests have run.
            for (int pass = 0; pass < 3; ++pass)
                QTest::qWait(0);
            const auto places = [&] {
                std::vector<QPoint> at;
                for (QAbstractButton* button : w().SwitchButtonGroup->buttons())
                    at.push_back(button->mapTo(w().window(), QPoint()));
                return at;
            };
            click(w().OutConfButton);
            ASSERT_TRUE(waitFor([&] { return !w().FnStackedWidget->isSliding() && w().FnStackedWidget->currentIndex() == 0; }));
            const std::vector<QPoint> before = places();
            click(w().RegistersButton);
            ASSERT_TRUE(waitFor([&] { return !w().FnStackedWidget->isSliding() && w().FnStackedWidget->currentIndex() == 6; }));
            QTest::qWait(0);
            EXPECT_EQ(places(), before);
            click(w().OutConfButton);
            ASSERT_TRUE(waitFor([&] { return !w().FnStackedWidget->isSliding() && w().FnStackedWidget->currentIndex() == 0; }));
        }
    }
}

}  // namespace

// The window without a mouse, on the real window connected to the simulated board: the
// accessible actions of its switches and buttons write what a click writes, Tab walks each page
// from the top left with a visible ring on the focused control, sliders step with the arrow and
// page keys and write as a release does, the shortcuts, and a slider's value typed into its label.
#include "AboutDialog.h"
#include "LogBox.h"
#include "ChipWindowTest.h"
#include "MainWindow.h"
#include "PyStyledWidgets.h"
#include "PyTextPushButton.h"
#include "PyToggle.h"
#include "RegisterClass.h"
#include "RegistersPage.h"
#include "ShellWidgets.h"
#include "SlidingStackedWidget.h"
#include "TimelineWindow.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QScrollBar>
#include <QShortcut>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <optional>

using namespace window_test;

namespace {

using MW = MainWindow;

void accessibleAction(QWidget* control, const QString& action)
{
    // The interface and its action interface are both checked before use, because each is
    // dereferenced next; the failure message lists the actions the control does offer, so a
    // misnamed action shows what to ask for instead.
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(control);
    ASSERT_NE(face, nullptr);
    ASSERT_NE(face->actionInterface(), nullptr);
    ASSERT_TRUE(face->actionInterface()->actionNames().contains(action))
        << control->objectName().toStdString() << " offers " << face->actionInterface()->actionNames().join(", ").toStdString();
    face->actionInterface()->doAction(action);
}

// Builds a reusable step that fires the accessible toggle action on a MainWindow member chosen by
// pointer to member, so one template serves any control type W.
template <class W>
std::function<void(MainWindow&)> toggleThrough(W* MainWindow::*control)
{
    return [control](MainWindow& m) { accessibleAction(m.*control, QAccessibleActionInterface::toggleAction()); };
}

// Builds a step that sends one press and release of the key to the member control; the int is cast
// back to Qt::Key, and the modifiers default to none.
template <class W>
std::function<void(MainWindow&)> key(W* MainWindow::*control, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    return [control, key, modifiers](MainWindow& m) { QTest::keyClick(m.*control, Qt::Key(key), modifiers); };
}

// Gives a name for traces and messages, and "nothing" for a null pointer, since the focus widget
// met during a Tab walk can be null.
std::string name(const QWidget* widget)
{
    return widget ? widget->objectName().toStdString() : std::string("nothing");
}

// Key events reach the focus widget of the active window, so the tests that press keys call
// activate first, and the tests that step through pages call showPage and wait for it.
class WindowKeyboard : public ChipWindowTest {
protected:
    // Activation goes through the window system and can lag, so the helper waits until Qt reports
    // the window active; the ASSERT returns from this helper, and callers wrap it in
    // ASSERT_NO_FATAL_FAILURE to stop the test as well.
    void activate()
    {
        w().activateWindow();
        ASSERT_TRUE(waitFor([&] { return QApplication::activeWindow() == &w(); }));
    }

    void showPage(PyTextPushGroupButton* MainWindow::*button)
    {
        // The expected page index is the button's id in SwitchButtonGroup; waiting for both the
        // index and the end of the slide keeps later focus and geometry checks off a page still
        // moving in.
        const int page = w().SwitchButtonGroup->id(w().*button);
        click(w().*button);
        ASSERT_TRUE(waitFor([&] { return w().FnStackedWidget->currentIndex() == page && !w().FnStackedWidget->isSliding(); }));
    }

    // The controls Tab visits from the Connect button on, until it comes back to it.
    std::vector<QWidget*> tabStops()
    {
        // Starting from ConnectButton gives the walk a fixed origin and its end mark; the i > 0
        // test stops the first pass, where focus is already there, from ending the walk at once.
        w().ConnectButton->setFocus(Qt::TabFocusReason);
        std::vector<QWidget*> stops;
        // The walk also stops when nothing holds focus, and the cap of 200 presses bounds it if
        // the focus chain never comes back to the Connect button.
        for (int i = 0; i < 200; ++i) {
            QWidget* focus = QApplication::focusWidget();
            if (!focus || (i > 0 && focus == w().ConnectButton))
                break;
            stops.push_back(focus);
            QTest::keyClick(focus, Qt::Key_Tab);
        }
        return stops;
    }

    // The editor that a double-click on a slider's value label opens.
    QLineEdit* openEntry(PyLabel* label)
    {
        // The double-click lands on the label's centre; the editor is then found as whatever line
        // edit took focus and became visible.
        QTest::mouseDClick(label, Qt::LeftButton, Qt::NoModifier, label->rect().center());
        QLineEdit* editor = nullptr;
        // The result of waitFor is not checked here: if no editor appears within 5000 ms the
        // helper returns null, and every caller asserts on that.
        waitFor([&] {
            editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
            return editor && editor->isVisible();
        }, 5000);
        return editor;
    }

    void type(QLineEdit* editor, const QString& text)
    {
        // Selecting everything first makes the typed text replace the editor's contents rather
        // than join them; Return then submits it.
        editor->selectAll();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
    }
};

// ---- accessible actions and boxes ----

struct ClickPair {
    // Label for SCOPED_TRACE, so a failing pair names itself.
    const char* what;
    std::function<QAbstractButton*(MainWindow&)> first;
    std::function<QAbstractButton*(MainWindow&)> second;  // the click that undoes the first
    // The frames expected for each click are compared whole with EXPECT_EQ, so their count and
    // order both matter.
    std::vector<WireFrame> first_frames;
    std::vector<WireFrame> second_frames;
};

// Wraps a pointer to member as a getter, so the table can name buttons before the window exists;
// each getter is called on w() inside the loop.
template <class W>
std::function<QAbstractButton*(MainWindow&)> member(W* MainWindow::*control)
{
    return [control](MainWindow& m) -> QAbstractButton* { return m.*control; };
}

TEST_F(WindowKeyboard, AccessibleActionsWriteWhatClicksWriteAndTheSwitchShowsWhatTheChipHolds)
{
    ASSERT_NO_FATAL_FAILURE(connect("720", "FLZ720 Connected"));
    // For a switch, the first and second entries are the same control clicked twice; for the LED
    // mode group the second is another button of the exclusive group, whose click unchecks the
    // first.
    const ClickPair pairs[] = {
        // Connected through `toggled`.
        {"soft inductor peak limit", member(&MW::SoftInductorPeakLimit_Toggle), member(&MW::SoftInductorPeakLimit_Toggle),
         {write(39, 0x08)}, {write(39, 0x88)}},
        {"GPIO line", member(&MW::Gpio1Toggle), member(&MW::Gpio1Toggle), {line(86, 1)}, {line(86, 2)}},
        // Connected through `clicked`: the user's action alone writes.
        {"LED 1 enable", member(&MW::LED1_Toggle), member(&MW::LED1_Toggle), {write(63, 0x01)}, {write(63, 0x00)}},
        {"strobe PWM", member(&MW::Strobe2Toggle), member(&MW::Strobe2Toggle), {pwm(71, 0, 1), pwm(69, 31, 2)},
         {pwm(71, 0, 2)}},
        // A mode group reports the button clicked.
        {"LED mode", member(&MW::FLZ720AssistLightButton), member(&MW::FLZ720StandbyButton), {write(35, 0xBA)},
         {write(35, 0xB8)}},
    };
    for (const ClickPair& pair : pairs) {
        SCOPED_TRACE(pair.what);
        QAbstractButton* first = pair.first(w());
        QAbstractButton* second = pair.second(w());
        // The starting state is recorded rather than assumed, and both mouse clicks must change
        // and then restore it before the accessible path is compared.
        const bool before = first->isChecked();
        EXPECT_EQ(framesOf([&](MainWindow&) { click(first); }), pair.first_frames);
        const bool clicked_state = first->isChecked();
        ASSERT_NE(clicked_state, before);
        EXPECT_EQ(framesOf([&](MainWindow&) { click(second); }), pair.second_frames);
        ASSERT_EQ(first->isChecked(), before);

        // The accessible path repeats the sequence, toggle for the first control and press for the
        // second, and must send exactly the frames and reach exactly the checked states the clicks
        // did.
        auto frames = framesOf([&](MainWindow&) { accessibleAction(first, QAccessibleActionInterface::toggleAction()); });
        EXPECT_EQ(frames, pair.first_frames) << "received " << describe(frames);
        EXPECT_EQ(first->isChecked(), clicked_state);
        frames = framesOf([&](MainWindow&) { accessibleAction(second, QAccessibleActionInterface::pressAction()); });
        EXPECT_EQ(frames, pair.second_frames) << "received " << describe(frames);
        EXPECT_EQ(first->isChecked(), before);
    }
}

TEST_F(WindowKeyboard, TheAccessibleToggleOfASwitchButtonShowsItsPage)
{
    for (PyTextPushGroupButton* MW::*button : {&MW::CurrentConfButton, &MW::OutputControlButton, &MW::RegistersButton,
                                                &MW::OutConfButton}) {
        // The page expected is the button's id in SwitchButtonGroup, the same id showPage uses.
        const int page = w().SwitchButtonGroup->id(w().*button);
        SCOPED_TRACE(page);
        accessibleAction(w().*button, QAccessibleActionInterface::toggleAction());
        EXPECT_TRUE((w().*button)->isChecked());
        EXPECT_TRUE(waitFor([&] { return w().FnStackedWidget->currentIndex() == page; }));
    }
}

TEST_F(WindowKeyboard, TheAccessibleBoxOfEverySwitchAndButtonIsTheWholeControl)
{
    int seen = 0;
    // findChildren searches the whole widget tree; only visible toggles and text push buttons are
    // checked, so a hidden page's controls do not count.
    for (QAbstractButton* control : w().findChildren<QAbstractButton*>()) {
        if (!qobject_cast<PyToggle*>(control) && !qobject_cast<PyTextPushButton*>(control))
            continue;
        if (!control->isVisible())
            continue;
        SCOPED_TRACE(name(control));
        ++seen;
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(control);
        ASSERT_NE(face, nullptr);
        // The accessible rect is in screen coordinates, so the control's top left corner is mapped
        // to global before comparing it with the control's full size.
        EXPECT_EQ(face->rect(), QRect(control->mapToGlobal(QPoint(0, 0)), control->size()));
    }
    // Requiring at least 20 controls keeps the test from passing when the filter lets almost
    // nothing through.
    EXPECT_GE(seen, 20);
}

// ---- Tab, the focus ring, keys ----

TEST_F(WindowKeyboard, TabWalksTheWindowFromTheTopLeft)
{
    ASSERT_NO_FATAL_FAILURE(connect("720", "FLZ720 Connected"));
    ASSERT_NO_FATAL_FAILURE(activate());
    // Of an exclusive group (the section switches, the LED modes) Tab visits the checked button;
    // the arrow keys move within the group.
    const std::vector<QWidget*> head = {w().ConnectButton, w().ResetButton};
    const std::vector<QWidget*> tail = {w().Single_Dual_Toggle, w().LED1_Toggle, w().LED2_Toggle,
                                        w().ReadFaults,         w().ReadLED1,    w().ReadLED2};
    const struct {
        PyTextPushGroupButton* MW::*button;
        std::vector<QWidget*> page;
    } pages[] = {
        {&MW::OutConfButton,
         {w().FLZ720StandbyButton, w().SoftInductorPeakLimit_Toggle, w().InductorPeakCurrCbox, w().StrobeModeToggle,
          w().StrobeTriggerToggle, w().StrobePolarityToggle}},
        {&MW::GpioVrefButton, {w().FlashTimerSlider, w().Gpio1_CmpLvlCBox, w().LedSdCBox}},
        {&MW::CurrentConfButton,
         {w().LED1FlashSlider, w().LED1TorchAssistSlider, w().LED1TxmaskSlider, w().LED2FlashSlider,
          w().LED2TorchAssistSlider, w().LED2TxmaskSlider}},
        {&MW::OutputControlButton,
         {w().StrobeToggle, w().StrobeDurationSlider, w().Gpio1Toggle, w().Strobe2Toggle, w().PwmStrobeFreqSlider,
          w().PwmStrobeDutyCycleSlider, w().Gpio2Toggle, w().PwmGpioFreqSlider, w().PwmGpioDutyCycleSlider}},
    };
    for (const auto& p : pages) {
        ASSERT_NO_FATAL_FAILURE(showPage(p.button));
        SCOPED_TRACE(name(w().*p.button));
        std::vector<QWidget*> expected = head;
        expected.push_back(w().*p.button);
        expected.insert(expected.end(), p.page.begin(), p.page.end());
        expected.insert(expected.end(), tail.begin(), tail.end());
        const std::vector<QWidget*> stops = tabStops();
        std::string visited;
        for (QWidget* stop : stops)
            visited += name(stop) + " ";
        // Strictly greater, because the logs frame stops must follow the expected ones; on the
        // OutConf page that is 2 + 1 + 6 + 6 = 15 expected stops, so at least 16 are needed.
        ASSERT_GT(stops.size(), expected.size()) << visited;
        // std::equal over the expected range compares only the prefix of the walk; the rest is
        // checked against the logs frame below.
        EXPECT_TRUE(std::equal(expected.begin(), expected.end(), stops.begin())) << visited;
        // Then the logs frame, its header left to right, then the log view.
        int last_x = -1;
        for (auto stop = stops.begin() + long(expected.size()); stop != stops.end(); ++stop) {
            if (!w().LogsFrame->isAncestorOf(*stop)) {
                ADD_FAILURE() << name(*stop) << " is not in the logs frame";
                continue;
            }
            // Main_Logs has to be the last stop, and it is left out of the left to right check.
            if (*stop == w().Main_Logs) {
                EXPECT_EQ(stop + 1, stops.end()) << visited;
                continue;
            }
            const int x = (*stop)->mapTo(w().LogsFrame, QPoint(0, 0)).x();
            EXPECT_GT(x, last_x) << name(*stop);
            last_x = x;
        }
        EXPECT_EQ(stops.back(), w().Main_Logs) << visited;
    }
}

// A 2 px ring in the accent colour, a pixel clear of the control's edge, on all four sides.
::testing::AssertionResult ringAround(MainWindow& window, QWidget* control)
{
    // The window is grabbed as rendered, and the control's box is mapped into the window's
    // coordinates so it lines up with the grabbed image.
    const QImage image = window.grab().toImage();
    const QRect box(control->mapTo(&window, QPoint(0, 0)), control->size());
    const QColor accent("#1A69B3");
    // Each side is sampled once, at the midpoint of that edge.
    const QPoint c = box.center();
    const struct {
        const char* side;
        QPoint inner;
        QPoint outer;
    } sides[] = {{"left", {box.left() - 2, c.y()}, {box.left() - 3, c.y()}},
                 {"right", {box.right() + 2, c.y()}, {box.right() + 3, c.y()}},
                 {"top", {c.x(), box.top() - 2}, {c.x(), box.top() - 3}},
                 {"bottom", {c.x(), box.bottom() + 2}, {c.x(), box.bottom() + 3}}};
    for (const auto& side : sides) {
        for (const QPoint& at : {side.inner, side.outer}) {
            const QColor seen = image.pixelColor(at);
            // The summed difference of the three channels must stay within 12, which tolerates
            // rounding from antialiasing; a pixel off by 5, 5 and 3 sums to 13 and fails.
            if (std::abs(seen.red() - accent.red()) + std::abs(seen.green() - accent.green()) +
                    std::abs(seen.blue() - accent.blue()) > 12)
                return ::testing::AssertionFailure() << side.side << " at " << at.x() << "," << at.y() << " is "
                                                     << seen.name().toStdString();
        }
    }
    return ::testing::AssertionSuccess();
}

TEST_F(WindowKeyboard, TheFocusedControlShowsAnAccentRing)
{
    ASSERT_NO_FATAL_FAILURE(connect("720", "FLZ720 Connected"));
    ASSERT_NO_FATAL_FAILURE(activate());
    const struct {
        PyTextPushGroupButton* MW::*page;
        std::function<QWidget*(MainWindow&)> control;
    } cases[] = {
        {&MW::OutConfButton, [](MW& m) -> QWidget* { return m.ConnectButton; }},
        {&MW::OutConfButton, [](MW& m) -> QWidget* { return m.OutConfButton; }},
        {&MW::OutConfButton, [](MW& m) -> QWidget* { return m.FLZ720StandbyButton; }},
        {&MW::OutConfButton, [](MW& m) -> QWidget* { return m.StrobeModeToggle; }},
        {&MW::OutConfButton, [](MW& m) -> QWidget* { return m.InductorPeakCurrCbox; }},
        {&MW::OutConfButton, [](MW& m) -> QWidget* { return m.LED1_Toggle; }},
        {&MW::OutConfButton, [](MW& m) -> QWidget* { return m.Main_Logs; }},
        {&MW::CurrentConfButton, [](MW& m) -> QWidget* { return m.LED1FlashSlider; }},
        {&MW::OutputControlButton, [](MW& m) -> QWidget* { return m.PwmStrobeFreqSlider; }},
        {&MW::OutputControlButton, [](MW& m) -> QWidget* { return m.Strobe2Toggle; }},
    };
    for (const auto& c : cases) {
        QWidget* control = c.control(w());
        SCOPED_TRACE(name(control));
        ASSERT_NO_FATAL_FAILURE(showPage(c.page));
        // Unfocused first: no ring.
        w().ResetButton->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        EXPECT_FALSE(ringAround(w(), control));
        control->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(waitFor([&] { return control->hasFocus(); }, 5000));
        // Painting can lag behind the focus change, so the ring is polled; the message comes from
        // a fresh check once the wait has failed.
        EXPECT_TRUE(waitFor([&] { return bool(ringAround(w(), control)); }, 5000)) << ringAround(w(), control).message();
    }
}

TEST_F(WindowKeyboard, ArrowAndPageKeysStepASliderAndWriteAsAReleaseDoes)
{
    ASSERT_NO_FATAL_FAILURE(connect("720", "FLZ720 Connected"));
    // Each step gives a label, an action and the frames it must send. Strobe PWM is switched on
    // first, and the frequency then moves 31, 32, 42 (ten steps), 41.
    run({
        {"strobe PWM on", clickOn(&MW::Strobe2Toggle), {pwm(71, 0, 1), pwm(69, 31, 2)}},
        {"frequency one step up", key(&MW::PwmStrobeFreqSlider, Qt::Key_Right), {pwm(69, 32, 2)}},
        {"frequency ten steps up", key(&MW::PwmStrobeFreqSlider, Qt::Key_PageUp), {pwm(69, 42, 2)}},
        {"frequency one step down", key(&MW::PwmStrobeFreqSlider, Qt::Key_Left), {pwm(69, 41, 2)}},
        {"duty one step up", key(&MW::PwmStrobeDutyCycleSlider, Qt::Key_Up), {pwm(69, 41, 5)}},
        {"duty ten steps down stops at its minimum", key(&MW::PwmStrobeDutyCycleSlider, Qt::Key_PageDown), {pwm(69, 41, 2)}},
        {"duty below its minimum", key(&MW::PwmStrobeDutyCycleSlider, Qt::Key_Down), {}},
        // The slider-to-code rule holds: a step that keeps the shown current writes nothing.
        {"LED1 flash one step, still 500mA", key(&MW::LED1FlashSlider, Qt::Key_Up), {}},
        {"LED1 flash one step", key(&MW::LED1FlashSlider, Qt::Key_Up), {write(45, 41)}},
        {"LED1 flash ten steps", key(&MW::LED1FlashSlider, Qt::Key_PageUp), {write(45, 47)}},
        {"LED1 flash ten back", key(&MW::LED1FlashSlider, Qt::Key_PageDown), {write(45, 41)}},
        {"strobe duration one step down", key(&MW::StrobeDurationSlider, Qt::Key_Left), {}},
    });
    EXPECT_EQ(w().PwmStrobeFreqValue->text(), "41Hz");
    EXPECT_EQ(w().PwmStrobeDutyCycleValue->text(), "1%");
    // 41 × 12.5 mA is 512.5 mA, matching the last code written.
    EXPECT_EQ(w().LED1FlashValue->text(), "512.5mA");
    EXPECT_EQ(w().StrobeDurationSlider->value(), 1599);
    // Moved in code (a value shown from the chip, a restore), a slider writes nothing.
    const auto silent = framesOf([](MainWindow& m) { m.PwmStrobeFreqSlider->setValue(150); });
    EXPECT_TRUE(silent.empty()) << describe(silent);
}

TEST_F(WindowKeyboard, SpaceClicksTheFocusedSwitch)
{
    ASSERT_NO_FATAL_FAILURE(connect("720", "FLZ720 Connected"));
    ASSERT_NO_FATAL_FAILURE(activate());
    // The generic lambda takes any pointer to member; focus is set first because Space acts on the
    // focused button.
    const auto space = [](auto control) {
        return [control](MainWindow& m) {
            (m.*control)->setFocus(Qt::TabFocusReason);
            QTest::keyClick(m.*control, Qt::Key_Space);
        };
    };
    run({
        {"LED 1 enable on", space(&MW::LED1_Toggle), {write(63, 0x01)}},
        {"strobe PWM on", space(&MW::Strobe2Toggle), {pwm(71, 0, 1), pwm(69, 31, 2)}},
        {"section switch", space(&MW::CurrentConfButton), {}},
    });
    EXPECT_TRUE(w().LED1_Toggle->isChecked());
    EXPECT_TRUE(w().Strobe2Toggle->isChecked());
    // Page index 2 is the one the test expects the Current Conf switch to show; a section switch
    // sends no frame of its own.
    EXPECT_TRUE(waitFor([&] { return w().FnStackedWidget->currentIndex() == 2; }));
}

// ---- shortcuts ----

TEST_F(WindowKeyboard, CtrlQAsksTheExitQuestion)
{
    ASSERT_NO_FATAL_FAILURE(activate());
    // The answerer replies No to the box, so the window must still be visible afterwards; the text
    // checked is the first box it met.
    MessageBoxAnswerer no(QMessageBox::No);
    QTest::keyClick(&w(), Qt::Key_Q, Qt::ControlModifier);
    ASSERT_TRUE(waitFor([&] { return !no.seen().empty(); }));
    EXPECT_EQ(no.seen().front().text, "Are you sure you want to exit ?");
    EXPECT_TRUE(w().isVisible());
}

TEST_F(WindowKeyboard, CtrlSAndCtrlOAreSaveAndLoadOfTheRegistersPage)
{
    ASSERT_NO_FATAL_FAILURE(connect("720", "FLZ720 Connected"));
    ASSERT_NO_FATAL_FAILURE(activate());
    // Every file dialog is named and closed unanswered.
    QStringList titles;
    // Every 20 ms the timer looks for a visible modal file dialog, records its title and rejects
    // it, so the dialog's modal loop ends and the keys that follow are processed.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget()); dialog && dialog->isVisible()) {
            titles << dialog->windowTitle();
            dialog->reject();
        }
    });
    closer.start(20);
    // Elsewhere they do nothing.
    QTest::keyClick(&w(), Qt::Key_S, Qt::ControlModifier);
    QTest::keyClick(&w(), Qt::Key_O, Qt::ControlModifier);
    EXPECT_TRUE(titles.isEmpty()) << titles.join(", ").toStdString();

    ASSERT_NO_FATAL_FAILURE(showPage(&MW::RegistersButton));
    QTest::keyClick(&w(), Qt::Key_S, Qt::ControlModifier);
    // The window is active again once the dialog has gone.
    ASSERT_NO_FATAL_FAILURE(activate());
    QTest::keyClick(&w(), Qt::Key_O, Qt::ControlModifier);
    // The titles must appear in this order: the save dialog from Ctrl+S, then the load dialog from
    // Ctrl+O.
    EXPECT_EQ(titles, (QStringList{"Save a snapshot of the chip", "Load a snapshot into the chip"}));
}

TEST_F(WindowKeyboard, EscapeAndCtrlWCloseTheTimeline)
{
    ASSERT_NO_FATAL_FAILURE(activate());
    // Each key combination gets a full round: Ctrl+T opens the timeline, the test waits for it to
    // be the active window so the closing key reaches it, and activate returns focus to the main
    // window for the next Ctrl+T.
    for (const QKeyCombination keys : {QKeyCombination(Qt::Key_Escape), QKeyCombination(Qt::ControlModifier, Qt::Key_W)}) {
        SCOPED_TRACE(QKeySequence(keys).toString().toStdString());
        QTest::keyClick(&w(), Qt::Key_T, Qt::ControlModifier);
        ASSERT_TRUE(waitFor([&] { return w().Timeline_Window && w().Timeline_Window->isVisible(); }));
        ASSERT_TRUE(waitFor([&] { return QApplication::activeWindow() == w().Timeline_Window; }));
        QTest::keyClick(w().Timeline_Window, keys.key(), keys.keyboardModifiers());
        EXPECT_TRUE(waitFor([&] { return !w().Timeline_Window->isVisible(); }));
        ASSERT_NO_FATAL_FAILURE(activate());
    }
}

TEST_F(WindowKeyboard, TheAboutBoxListsEveryShortcut)
{
    // The timeline is opened first so that Timeline_Window is non-null and its shortcuts can be
    // collected with the main window's.
    w().show_timeline();
    ASSERT_TRUE(waitFor([&] { return w().Timeline_Window && w().Timeline_Window->isVisible(); }));
    auto* list = w().About_Dialog->findChild<QLabel*>(QStringLiteral("AboutShortcuts"));
    ASSERT_NE(list, nullptr);
    QList<QShortcut*> shortcuts = w().findChildren<QShortcut*>();
    shortcuts += w().Timeline_Window->findChildren<QShortcut*>();
    // At least 7 shortcuts are required, so an empty search cannot pass the loop vacuously.
    EXPECT_GE(shortcuts.size(), 7);
    for (const QShortcut* shortcut : shortcuts) {
        // NativeText gives the platform's spelling of the keys, which is what the label must
        // contain.
        const QString keys = shortcut->key().toString(QKeySequence::NativeText);
        EXPECT_TRUE(list->text().contains(keys)) << keys.toStdString() << " not in " << list->text().toStdString();
    }
}

// ---- typed values ----

TEST_F(WindowKeyboard, ATypedStrobeDurationStartsAPulseOfThatLength)
{
    // The extra argument is passed to the simulated board when connecting; its log lines are
    // parsed below for a time in the last field.
    ASSERT_NO_FATAL_FAILURE(connect("710", "FLZ710 Connected", {"--log-times"}));
    ASSERT_NO_FATAL_FAILURE(activate());
    ASSERT_NO_FATAL_FAILURE(showPage(&MW::OutputControlButton));
    EXPECT_EQ(w().StrobeDurationValue->text(), "1600ms");
    QLineEdit* editor = openEntry(w().StrobeDurationValue);
    ASSERT_NE(editor, nullptr);
    run({{"typed 250", [&](MainWindow&) { type(editor, "250"); }, {}}});
    EXPECT_EQ(w().StrobeDurationValue->text(), "250ms");
    EXPECT_EQ(w().StrobeDurationSlider->value(), 250);
    EXPECT_TRUE(waitFor([&] { return !editor->isVisible(); }));

    // The log's current length marks where this pulse's entries begin, so older entries are not
    // read.
    const int from = static_cast<int>(sim_->logLines().size());
    run({{"strobe on", clickOn(&MW::StrobeToggle), {line(88, 1)}}});
    // The interval of strobe_timer follows the typed 250, not the 1600 shown before.
    EXPECT_EQ(w().strobe_timer->interval(), 250);
    ASSERT_TRUE(waitFor([&] {
        const auto frames = userFrames(*sim_, from);
        return !frames.empty() && frames.back() == line(88, 2);
    }));
    // The board's own clock: from the strobe on to the strobe off.
    std::optional<double> on;
    std::optional<double> off;
    for (const QString& entry : sim_->logLines().mid(from)) {
        const QStringList parts = entry.split(' ', Qt::SkipEmptyParts);
        // A line counts only if it has 12 fields, starts with RX and has hex 88 in its fourth
        // field; a seventh field of 1 marks the pulse start and anything else its end, and the
        // last field, in seconds, is scaled to ms. A later match overwrites an earlier one.
        if (parts.size() != 12 || parts.at(0) != "RX" || parts.at(3).toInt(nullptr, 16) != 88)
            continue;
        (parts.at(6).toInt(nullptr, 16) == 1 ? on : off) = parts.at(11).toDouble() * 1000;
    }
    ASSERT_TRUE(on && off);
    // The pulse must last at least 240 ms; this lower bound sits 10 ms below the typed 250.
    EXPECT_GE(*off - *on, 240);
    // Well short of the 1600 ms it stood at before.
    EXPECT_LT(*off - *on, 1200);
}

TEST_F(WindowKeyboard, ATypedValueGoesThroughTheSlidersHandlerAndOneOutOfRangeIsRefused)
{
    ASSERT_NO_FATAL_FAILURE(connect("720", "FLZ720 Connected"));
    ASSERT_NO_FATAL_FAILURE(activate());
    ASSERT_NO_FATAL_FAILURE(showPage(&MW::OutputControlButton));
    run({{"strobe PWM on", clickOn(&MW::Strobe2Toggle), {pwm(71, 0, 1), pwm(69, 31, 2)}}});

    QLineEdit* editor = openEntry(w().PwmStrobeFreqValue);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), "31");
    // Each is refused: 300 is above 255, 30 is below 31, abc is not a number and 50.5 is not
    // whole; the editor stays open with the range in its tooltip and the slider and label keep 31.
    for (const char* refused : {"300", "30", "abc", "50.5"}) {
        SCOPED_TRACE(refused);
        run({{"refused", [&](MainWindow&) { type(editor, refused); }, {}}});
        EXPECT_TRUE(editor->isVisible());
        EXPECT_EQ(editor->toolTip(), "Type a whole number from 31Hz to 255Hz");
        EXPECT_EQ(w().PwmStrobeFreqSlider->value(), 31);
        EXPECT_EQ(w().PwmStrobeFreqValue->text(), "31Hz");
    }
    // The unit may follow the number after a space, and the accepted value is written once and
    // closes the editor.
    run({{"typed 100", [&](MainWindow&) { type(editor, "100 Hz"); }, {pwm(69, 100, 2)}}});
    EXPECT_EQ(w().PwmStrobeFreqValue->text(), "100Hz");
    EXPECT_TRUE(waitFor([&] { return !editor->isVisible(); }));

    // Escape leaves everything as it was.
    editor = openEntry(w().PwmStrobeDutyCycleValue);
    ASSERT_NE(editor, nullptr);
    // Escape after typing 50 sends nothing and closes the editor, and the label keeps its earlier
    // 1%.
    run({{"escape", [&](MainWindow&) {
              QTest::keyClicks(editor, "50");
              QTest::keyClick(editor, Qt::Key_Escape);
          }, {}}});
    EXPECT_TRUE(waitFor([&] { return !editor->isVisible(); }));
    EXPECT_EQ(w().PwmStrobeDutyCycleValue->text(), "1%");

    // A value of a list: one of its entries, with or without the unit.
    ASSERT_NO_FATAL_FAILURE(showPage(&MW::CurrentConfButton));
    editor = openEntry(w().LED1FlashValue);
    ASSERT_NE(editor, nullptr);
    // 20 is refused because it is not a multiple of 12.5, and 762.5 because it lies beyond 750.
    run({{"not an entry", [&](MainWindow&) { type(editor, "20"); }, {}}});
    EXPECT_EQ(editor->toolTip(), "Type one of 0mA to 750mA in steps of 12.5mA");
    run({{"beyond the list", [&](MainWindow&) { type(editor, "762.5mA"); }, {}}});
    // 237.5 mA is 19 × 12.5 mA, so code 19 is written and held in the Registers field.
    run({{"typed 237.5", [&](MainWindow&) { type(editor, "237.5"); }, {write(45, 19)}}});
    EXPECT_EQ(w().LED1FlashValue->text(), "237.5mA");
    EXPECT_EQ(w().Registers->FLZ720_LED1_FL_I_FL1, 19);
}

}  // namespace

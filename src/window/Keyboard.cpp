// The window without a mouse: a ring around the focused control, Tab through each page from the
// top left, a slider's value typed into its label, the window's shortcuts, and the list of keys
// the About box shows.

#include "MainWindow.h"

#include "AboutDialog.h"
#include "FocusRing.h"
#include "PyStyledWidgets.h"
#include "PyTextPushButton.h"
#include "RegistersPage.h"
#include "ShellWidgets.h"
#include "SlidingStackedWidget.h"
#include "ValueEntry.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QKeySequence>
#include <QLineEdit>
#include <QShortcut>

#include <algorithm>
#include <vector>

namespace {

using MW = MainWindow;

// A slider whose value label takes a typed value: its unit, or the value list it shows.
struct TypedValue {
    PyLabel* MW::*label;
    PySlider* MW::*slider;
    const char* unit;
    QStringList MW::*list;
};
const TypedValue kTypedValues[] = {
    {&MW::FlashTimerValue, &MW::FlashTimerSlider, nullptr, &MW::FLZ710_FlashTimerList},
    {&MW::FlashValue, &MW::FlashSlider, nullptr, &MW::FLZ710_FlashList},
    {&MW::Torch_AssistValue, &MW::Torch_AssistSlider, nullptr, &MW::FLZ710_TorchAssistList},
    {&MW::TxMask1Value, &MW::TxMask1Slider, nullptr, &MW::FLZ710_TxMaskList},
    {&MW::TxMask2Value, &MW::TxMask2Slider, nullptr, &MW::FLZ710_TxMaskList},
    {&MW::LED1FlashValue, &MW::LED1FlashSlider, nullptr, &MW::FLZ720_LED1FlashList},
    {&MW::LED1TorchAssistValue, &MW::LED1TorchAssistSlider, nullptr, &MW::FLZ720_LED1TorchAssistList},
    {&MW::LED1TxmaskValue, &MW::LED1TxmaskSlider, nullptr, &MW::FLZ720_LED1TxMaskList},
    {&MW::LED2FlashValue, &MW::LED2FlashSlider, nullptr, &MW::FLZ720_LED2FlashList},
    {&MW::LED2TorchAssistValue, &MW::LED2TorchAssistSlider, nullptr, &MW::FLZ720_LED2TorchAssistList},
    {&MW::LED2TxmaskValue, &MW::LED2TxmaskSlider, nullptr, &MW::FLZ720_LED2TxMaskList},
    {&MW::StrobeDurationValue, &MW::StrobeDurationSlider, "ms", nullptr},
    {&MW::PwmStrobeFreqValue, &MW::PwmStrobeFreqSlider, "Hz", nullptr},
    {&MW::PwmStrobeDutyCycleValue, &MW::PwmStrobeDutyCycleSlider, "%", nullptr},
    {&MW::PwmGpioFreqValue, &MW::PwmGpioFreqSlider, "Hz", nullptr},
    {&MW::PwmGpioDutyCycleValue, &MW::PwmGpioDutyCycleSlider, "%", nullptr},
};

// The keys that work everywhere, for the About box.
const std::pair<const char*, const char*> kEverywhere[] = {
    {"Tab, Shift+Tab", "Next or previous control"},
    {"Space", "Switch a toggle, press a button"},
    {"Arrow keys", "Another button of a row of choices; a slider one step"},
    {"PgUp, PgDown", "A slider ten steps"},
    {"F2, Enter", "Type a slider's value (or double-click the value)"},
};

void readingOrder(QLayout* layout, std::vector<QWidget*>& stops);

void readingOrder(QWidget* widget, std::vector<QWidget*>& stops)
{
    if (widget->focusPolicy() & Qt::TabFocus)
        stops.push_back(widget);
    if (QLayout* inner = widget->layout())
        readingOrder(inner, stops);
}

// A layout's widgets as they read on screen: a grid row by row, each row left to right; a box
// in its direction.
void readingOrder(QLayout* layout, std::vector<QWidget*>& stops)
{
    struct Cell {
        int row;
        int column;
        QLayoutItem* item;
    };
    std::vector<Cell> cells;
    auto* grid = qobject_cast<QGridLayout*>(layout);
    for (int i = 0; i < layout->count(); ++i) {
        int row = 0, column = 0, rows = 0, columns = 0;
        if (grid)
            grid->getItemPosition(i, &row, &column, &rows, &columns);
        cells.push_back({row, column, layout->itemAt(i)});
    }
    std::stable_sort(cells.begin(), cells.end(),
                     [](const Cell& a, const Cell& b) { return a.row != b.row ? a.row < b.row : a.column < b.column; });
    if (auto* box = qobject_cast<QBoxLayout*>(layout);
        box && (box->direction() == QBoxLayout::RightToLeft || box->direction() == QBoxLayout::BottomToTop))
        std::reverse(cells.begin(), cells.end());
    for (const Cell& cell : cells) {
        if (QWidget* widget = cell.item->widget())
            readingOrder(widget, stops);
        else if (QLayout* inner = cell.item->layout())
            readingOrder(inner, stops);
    }
}

}  // namespace

QList<QKeySequence> MainWindow::timeline_close_keys()
{
    return {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)};
}

void MainWindow::build_keyboard()
{
    FocusRing::install(QColor(QStringLiteral("#1A69B3")));

    for (const TypedValue& v : kTypedValues) {
        ValueEntry* entry = v.list ? new ValueEntry(this->*v.label, this->*v.slider, &(this->*v.list))
                                   : new ValueEntry(this->*v.label, this->*v.slider, QString::fromLatin1(v.unit));
        Value_Entries.append(entry);
    }

    const struct {
        QShortcut* MW::*member;
        QKeySequence keys;
        const char* what;
        void (MW::*action)();
    } shortcuts[] = {
        {&MW::QuitShortcut, QKeySequence(Qt::CTRL | Qt::Key_Q), "Exit (asks first)", &MW::ask_to_exit},
        {&MW::SaveShortcut, QKeySequence(Qt::CTRL | Qt::Key_S), "Save… a snapshot, on the Registers page",
         &MW::save_snapshot_from_keyboard},
        {&MW::LoadShortcut, QKeySequence(Qt::CTRL | Qt::Key_O), "Load… a snapshot, on the Registers page",
         &MW::load_snapshot_from_keyboard},
    };
    for (const auto& s : shortcuts) {
        auto* shortcut = new QShortcut(s.keys, this);
        shortcut->setWhatsThis(QString::fromUtf8(s.what));
        connect(shortcut, &QShortcut::activated, this, s.action);
        this->*s.member = shortcut;
    }

    order_tab_stops();

    // What the About box lists: the window's shortcuts, the timeline's, the keys everywhere.
    QList<QPair<QString, QString>> keys;
    for (const QShortcut* shortcut : findChildren<QShortcut*>(Qt::FindDirectChildrenOnly))
        keys.append({shortcut->key().toString(QKeySequence::NativeText), shortcut->whatsThis()});
    QStringList close_keys;
    for (const QKeySequence& k : timeline_close_keys())
        close_keys << k.toString(QKeySequence::NativeText);
    keys.append({close_keys.join(QStringLiteral(", ")), QStringLiteral("Close the timeline (in its window)")});
    for (const auto& [k, what] : kEverywhere)
        keys.append({QString::fromLatin1(k), QString::fromLatin1(what)});
    About_Dialog->set_shortcuts(keys);
}

void MainWindow::order_tab_stops()
{
    // The body scrolls to the focused control by itself; as a stop of its own it would only
    // take the arrow keys from the controls.
    BodyScroll->setFocusPolicy(Qt::NoFocus);
    std::vector<QWidget*> stops;
    readingOrder(container->layout(), stops);
    for (std::size_t i = 1; i < stops.size(); ++i)
        setTabOrder(stops[i - 1], stops[i]);
    // A value typed in comes right after its slider.
    for (ValueEntry* entry : std::as_const(Value_Entries))
        setTabOrder(entry->slider(), entry->editor());
}

void MainWindow::ask_to_exit()
{
    // The close asks the exit question.
    close();
}

void MainWindow::save_snapshot_from_keyboard()
{
    if (FnStackedWidget->currentWidget() == RegistersFrame)
        RegistersFrame->SaveButton->click();
}

void MainWindow::load_snapshot_from_keyboard()
{
    if (FnStackedWidget->currentWidget() == RegistersFrame)
        RegistersFrame->LoadButton->click();
}

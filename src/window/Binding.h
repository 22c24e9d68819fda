#pragma once
// One row of a chip's binding table: a section-page control, the signal that runs its handler,
// the register field it sets and shows, its value list and what else follows the field on the
// page. The build step's connection, the handler's write and the showing of a field read from
// the chip are all generated from the row, so a control's tie to its field is written once.

#include "RegisterMaps.h"

#include <QMetaObject>
#include <QStringList>
#include <Qt>

#include <vector>

class MainWindow;
class PyCombobox;
class PyLabel;
class PySlider;
class PyToggle;
class QButtonGroup;
class QObject;

struct Binding {
    // The signal that runs the handler: a toggle's `toggled` or `clicked` (the user's click
    // only), a selector's `activated` (the user's choice only), a slider's `valueChanged`, a
    // mode-button group's `idClicked`; none for a control that only shows its field.
    enum class Signal { None, Toggled, Clicked, Activated, ValueChanged, IdClicked };

    // The control: exactly one of these is set.
    PyToggle* MainWindow::*toggle = nullptr;
    PyCombobox* MainWindow::*selector = nullptr;
    PySlider* MainWindow::*slider = nullptr;
    QButtonGroup* MainWindow::*modes = nullptr;

    Signal signal = Signal::None;
    Qt::ConnectionType connection = Qt::AutoConnection;
    // The handler the window names: a toggle's takes its checked state, the others a value.
    void (MainWindow::*on_state)(bool) = nullptr;
    void (MainWindow::*on_value)(int) = nullptr;

    int RegisterValues::*field = nullptr;
    // A toggle that shows the field's opposite (a bit that disables what the toggle enables).
    bool inverted = false;
    // A slider's entries (the window's copy of the field's list) and the label that reads one.
    QStringList MainWindow::*entries = nullptr;
    PyLabel* MainWindow::*label = nullptr;
    // The code each selector entry stands for, where the list skips codes; empty: its position.
    std::vector<int> codes;
    // What else on the page follows the field's value, whether the user set it or the chip.
    void (*effect)(MainWindow&, int value) = nullptr;

    // The control as the window holds it now.
    QObject* control(MainWindow& window) const;
    // The build step's connection of the control's signal to the handler; none without one.
    QMetaObject::Connection connect(MainWindow& window) const;
    // Shows `value` on the control and applies the effect; no handler runs, nothing is written.
    void show(MainWindow& window, int value) const;
    // The field value the control shows now.
    int shown(MainWindow& window) const;
    // Whether the control shows `value` now: a slider's list repeats its capped entry, so two
    // codes may read the same on the page.
    bool shows(MainWindow& window, int value) const;
    // What the handler does with its signal's value: sets the field (a slider only when the entry
    // under its new position reads differently), applies the effect, and says whether the field's
    // register must be written.
    bool take(MainWindow& window, int signal_value) const;
    // The field's values as the page lists them, entry by entry.
    QStringList values() const;
};

// The rows' vocabulary, as the chips' tables write them.
namespace Bindings {
struct Handler {
    Binding::Signal signal = Binding::Signal::None;
    Qt::ConnectionType connection = Qt::AutoConnection;
    void (MainWindow::*on_state)(bool) = nullptr;
    void (MainWindow::*on_value)(int) = nullptr;
};

// Toggles and selectors are queued, so their handlers run after the current event; sliders and
// mode-button groups call their handlers directly.
inline Handler toggled(void (MainWindow::*handler)(bool)) { return {Binding::Signal::Toggled, Qt::QueuedConnection, handler, nullptr}; }
inline Handler clicked(void (MainWindow::*handler)(bool)) { return {Binding::Signal::Clicked, Qt::QueuedConnection, handler, nullptr}; }
inline Handler activated(void (MainWindow::*handler)(int)) { return {Binding::Signal::Activated, Qt::QueuedConnection, nullptr, handler}; }
inline Handler valueChanged(void (MainWindow::*handler)(int)) { return {Binding::Signal::ValueChanged, Qt::DirectConnection, nullptr, handler}; }
inline Handler idClicked(void (MainWindow::*handler)(int)) { return {Binding::Signal::IdClicked, Qt::DirectConnection, nullptr, handler}; }
// A control that shows its field and writes nothing.
inline Handler shown_only() { return {}; }

// A toggle whose checked state is the field, or its opposite.
Binding toggle(PyToggle* MainWindow::*control, int RegisterValues::*field, Handler handler, bool inverted = false);
// A selector whose entry index is the field's value.
Binding selector(PyCombobox* MainWindow::*control, int RegisterValues::*field, Handler handler);
// A selector whose entries stand for the codes the register tables give them.
Binding coded_selector(PyCombobox* MainWindow::*control, int RegisterValues::*field, Handler handler);
// A slider over a value list, with the label that reads its entry.
Binding slider(PySlider* MainWindow::*control, QStringList MainWindow::*entries, PyLabel* MainWindow::*label, int RegisterValues::*field,
               Handler handler);
// Mode buttons whose group id is the field.
Binding modes(QButtonGroup* MainWindow::*group, int RegisterValues::*field, Handler handler);
// The row with what else follows its field on the page.
Binding also(Binding row, void (*effect)(MainWindow&, int value));
}  // namespace Bindings

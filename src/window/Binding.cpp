/*
 * Implements the binding rows and the Bindings builders that make them. Every method branches on
 * which control member is set, checking toggle, selector, slider and then modes, so a row with
 * more than one set behaves as the first. connect ties the control's signal to the handler at
 * build time. show, shown and shows move values between a field and its control without running a
 * handler. take turns a signal's value into the field in the window's Registers and says whether a
 * write is due. The effect attached by also runs both when a value is shown and when it is taken.
 */
#include "Binding.h"

#include "FieldControls.h"
#include "FieldTexts.h"
#include "MainWindow.h"
#include "PyStyledWidgets.h"
#include "PyToggle.h"
#include "RegisterClass.h"
#include "ValueLists.h"

#include <QButtonGroup>
#include <QSignalBlocker>

#include <algorithm>

// Returns the first control member that is set, in the same order every method checks; returns
// null for a row with none.
QObject* Binding::control(MainWindow& w) const
{
    if (toggle)
        return w.*toggle;
    if (selector)
        return w.*selector;
    if (slider)
        return w.*slider;
    if (modes)
        return w.*modes;
    return nullptr;
}

QMetaObject::Connection Binding::connect(MainWindow& w) const
{
    // The signal must match the member that is set: Toggled and Clicked use toggle, Activated uses
    // selector, ValueChanged uses slider and IdClicked uses modes.
    switch (signal) {
    case Signal::Toggled: return QObject::connect(w.*toggle, &QAbstractButton::toggled, &w, on_state, connection);
    case Signal::Clicked: return QObject::connect(w.*toggle, &QAbstractButton::clicked, &w, on_state, connection);
    case Signal::Activated: return QObject::connect(w.*selector, &QComboBox::activated, &w, on_value, connection);
    case Signal::ValueChanged: return QObject::connect(w.*slider, &QSlider::valueChanged, &w, on_value, connection);
    case Signal::IdClicked: return QObject::connect(w.*modes, &QButtonGroup::idClicked, &w, on_value, connection);
    case Signal::None: break;
    }
    // A row with no signal gets a default Connection, which tests false.
    return {};
}

void Binding::show(MainWindow& w, int value) const
{
    if (toggle) {
        // Its handler may hang on `toggled`: the change is made silently and the knob slid by hand.
        PyToggle* t = w.*toggle;
        // The blocker lasts to the end of this block. start_transition then moves the knob to
        // match, since the blocked change announces nothing.
        const QSignalBlocker quiet(t);
        // An inverted toggle shows the opposite, so a value of 1 leaves it unchecked.
        t->setChecked((value != 0) != inverted);
        t->start_transition(t->checkState());
    } else if (selector && codes.empty()) {
        // Handlers run on `activated` only, which setting an index never raises.
        (w.*selector)->setCurrentIndex(value);
    } else if (selector) {
        // Finds the entry whose code is the value: with codes {0,2,5}, value 5 picks index 2. A
        // value not in the list leaves the selection as it was.
        const auto at = std::find(codes.begin(), codes.end(), value);
        if (at != codes.end())
            (w.*selector)->setCurrentIndex(static_cast<int>(at - codes.begin()));
    } else if (slider) {
        const QStringList& list = w.*entries;
        // An out-of-range value changes nothing and returns early, so the effect below is skipped
        // as well.
        if (value < 0 || value >= list.size())
            return;
        // The slider's handler is directly connected to valueChanged, so the blocker keeps it from
        // running while the position is set.
        const QSignalBlocker quiet(w.*slider);
        (w.*slider)->setValue(FieldControls::slider_position(value, int(list.size())));
        (w.*label)->setText(list.at(value));
    } else if (modes) {
        // Handlers run on the group's `idClicked` only.
        if (QAbstractButton* button = (w.*modes)->button(value))
            button->setChecked(true);
    }
    // The effect follows the value even when a selector or mode group found no matching entry.
    if (effect)
        effect(w, value);
}

// The reverse of show. An inverted toggle reads 1 when unchecked.
int Binding::shown(MainWindow& w) const
{
    if (toggle)
        return int((w.*toggle)->isChecked() != inverted);
    if (selector) {
        const int index = (w.*selector)->currentIndex();
        if (codes.empty())
            return index;
        // With no current entry (index -1), or an index past the codes, the result is -1.
        return index >= 0 && index < int(codes.size()) ? codes[std::size_t(index)] : -1;
    }
    if (slider)
        return ValueLists::sliderIndex((w.*slider)->value(), int((w.*entries).size()));
    // checkedId is -1 when no button in the group is checked.
    if (modes)
        return (w.*modes)->checkedId();
    return -1;
}

bool Binding::shows(MainWindow& w, int value) const
{
    if (slider) {
        // What the label reads: the codes behind a repeated capped entry all show as it.
        const QStringList& list = w.*entries;
        // If the list repeats a capped entry, say "1.5 A" for codes 6 and 7, both codes count as
        // shown while the label reads it.
        return value >= 0 && value < list.size() && (w.*label)->text() == list.at(value);
    }
    if (toggle)
        return ((w.*toggle)->isChecked() != inverted) == (value != 0);
    return shown(w) == value;
}

bool Binding::take(MainWindow& w, int signal_value) const
{
    // Writes straight into the field of the window's register values; a rejected slider step
    // leaves it as applySliderStep left it.
    int& value = (*w.Registers).*field;
    if (slider) {
        // When applySliderStep rejects the step, the method returns false: the effect does not run
        // and no write is due.
        if (!w.applySliderStep(signal_value, w.*entries, w.*label, value))
            return false;
    } else if (toggle) {
        // The toggle's checked state arrives as 0 or 1; an inverted toggle stores the opposite
        // bit.
        value = int((signal_value != 0) != inverted);
    } else if (!codes.empty()) {
        // The signal gives an entry index, which is stored as that entry's code: with codes
        // {0,2,5}, index 1 stores 2. An index outside the codes is refused.
        if (signal_value < 0 || signal_value >= int(codes.size()))
            return false;
        value = codes[std::size_t(signal_value)];
    } else {
        value = signal_value;
    }
    if (effect)
        effect(w, value);
    return true;
}

QStringList Binding::values() const { return field_value_list(field); }

namespace Bindings {

namespace {
// Copies only the handler's signal, connection and handler functions; the builder that calls this
// sets the control members.
Binding bound(int RegisterValues::*field, const Handler& handler)
{
    Binding row;
    row.field = field;
    row.signal = handler.signal;
    row.connection = handler.connection;
    row.on_state = handler.on_state;
    row.on_value = handler.on_value;
    return row;
}
}  // namespace

Binding toggle(PyToggle* MainWindow::*control, int RegisterValues::*field, Handler handler, bool inverted)
{
    Binding row = bound(field, handler);
    row.toggle = control;
    row.inverted = inverted;
    return row;
}

Binding selector(PyCombobox* MainWindow::*control, int RegisterValues::*field, Handler handler)
{
    Binding row = bound(field, handler);
    row.selector = control;
    return row;
}

Binding coded_selector(PyCombobox* MainWindow::*control, int RegisterValues::*field, Handler handler)
{
    Binding row = selector(control, field, handler);
    // If place_of finds no field place, codes stays empty and the row acts as a plain selector
    // whose index is the value.
    const RegisterMaps::FieldPlace place = RegisterMaps::place_of(field);
    if (place.field)
        row.codes = field_value_codes(*place.chip, *place.reg, *place.field);
    return row;
}

Binding slider(PySlider* MainWindow::*control, QStringList MainWindow::*entries, PyLabel* MainWindow::*label,
               int RegisterValues::*field, Handler handler)
{
    Binding row = bound(field, handler);
    row.slider = control;
    row.entries = entries;
    row.label = label;
    return row;
}

Binding modes(QButtonGroup* MainWindow::*group, int RegisterValues::*field, Handler handler)
{
    Binding row = bound(field, handler);
    row.modes = group;
    return row;
}

// Replaces any effect the row already had.
Binding also(Binding row, void (*effect)(MainWindow&, int value))
{
    row.effect = effect;
    return row;
}

}  // namespace Bindings

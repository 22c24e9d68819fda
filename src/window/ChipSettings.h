#pragma once
// The vocabulary of the chip configuration tables: settings applied to the page controls and
// handler connections, each naming its control by the window member that holds it.

#include "MainWindow.h"
#include "PyStyledWidgets.h"
#include "PyTextPushButton.h"
#include "PyToggle.h"
#include "ShellWidgets.h"

#include <QButtonGroup>

namespace ChipSettings {

using MW = MainWindow;

template <class W>
Setting shown(W* MW::*control)
{
    return [control](MW& w) { (w.*control)->setVisible(true); };
}

template <class W>
Setting hidden(W* MW::*control)
{
    return [control](MW& w) { (w.*control)->setVisible(false); };
}

template <class W>
Setting enable(W* MW::*control)
{
    return [control](MW& w) { (w.*control)->setEnabled(true); };
}

template <class W>
Setting disable(W* MW::*control)
{
    return [control](MW& w) { (w.*control)->setEnabled(false); };
}

template <class W>
Setting check(W* MW::*control)
{
    return [control](MW& w) { (w.*control)->setChecked(true); };
}

template <class W>
Setting uncheck(W* MW::*control)
{
    return [control](MW& w) { (w.*control)->setChecked(false); };
}

inline Setting caption(PyLabel* MW::*label, const char* text)
{
    return [label, text](MW& w) { (w.*label)->setText(QString::fromUtf8(text)); };
}

// Refills a selector with one of the window's value lists and picks an entry.
inline Setting fill(PyCombobox* MW::*list, QStringList MW::*entries, int index)
{
    return [list, entries, index](MW& w) {
        (w.*list)->clear();
        (w.*list)->addItems(w.*entries);
        (w.*list)->setCurrentIndex(index);
    };
}

// Picks an entry of a selector without changing its list.
inline Setting choose(PyCombobox* MW::*list, int index)
{
    return [list, index](MW& w) { (w.*list)->setCurrentIndex(index); };
}

// Shows a text in place of an entry, keeping the list as it is.
inline Setting showing(PyCombobox* MW::*list, const char* text)
{
    return [list, text](MW& w) {
        (w.*list)->setPlaceholderText(QString::fromUtf8(text));
        (w.*list)->setCurrentIndex(-1);
    };
}

// Replaces the entries of a selector by one entry.
inline Setting holding(PyCombobox* MW::*list, const char* text)
{
    return [list, text](MW& w) {
        (w.*list)->clear();
        (w.*list)->addItem(QString::fromUtf8(text));
    };
}

inline Setting position(PySlider* MW::*slider, int value, PyLabel* MW::*label, const char* text)
{
    return [slider, value, label, text](MW& w) {
        (w.*slider)->setValue(value);
        (w.*label)->setText(QString::fromUtf8(text));
    };
}

inline Setting range(PySlider* MW::*slider, int minimum, int maximum, int value)
{
    return [slider, minimum, maximum, value](MW& w) {
        (w.*slider)->setRange(minimum, maximum);
        (w.*slider)->setValue(value);
    };
}

// Connections. Toggles, selectors and push buttons are queued, so their handlers run after the
// current event; sliders and mode-button groups call their handlers directly.

template <class W>
Connector toggled(W* MW::*control, void (MW::*handler)(bool))
{
    return [control, handler](MW& w) {
        return QObject::connect(w.*control, &QAbstractButton::toggled, &w, handler, Qt::QueuedConnection);
    };
}

// Runs only on the user's click, with the new checked state; the window's own changes stay silent.
template <class W>
Connector clicked(W* MW::*control, void (MW::*handler)(bool))
{
    return [control, handler](MW& w) {
        return QObject::connect(w.*control, &QAbstractButton::clicked, &w, handler, Qt::QueuedConnection);
    };
}

inline Connector clicked(PyTextPushButton* MW::*button, void (MW::*handler)())
{
    return [button, handler](MW& w) {
        return QObject::connect(w.*button, &QAbstractButton::clicked, &w, handler, Qt::QueuedConnection);
    };
}

// Raised only by the user's choice, never by the window setting an index.
inline Connector activated(PyCombobox* MW::*list, void (MW::*handler)(int))
{
    return [list, handler](MW& w) {
        return QObject::connect(w.*list, &QComboBox::activated, &w, handler, Qt::QueuedConnection);
    };
}

inline Connector valueChanged(PySlider* MW::*slider, void (MW::*handler)(int))
{
    return [slider, handler](MW& w) {
        return QObject::connect(w.*slider, &QSlider::valueChanged, &w, handler, Qt::DirectConnection);
    };
}

// Called with the slider's position when the user settles on one: lets go of the handle, steps
// it with a key, or types a value; not while the handle is dragged.
inline Connector released(PySlider* MW::*slider, void (MW::*handler)(int))
{
    return [slider, handler](MW& w) {
        return QObject::connect(w.*slider, &PySlider::positionChosen, &w, handler, Qt::DirectConnection);
    };
}

inline Connector idClicked(QButtonGroup* MW::*group, void (MW::*handler)(int))
{
    return [group, handler](MW& w) {
        return QObject::connect(w.*group, &QButtonGroup::idClicked, &w, handler, Qt::DirectConnection);
    };
}

}  // namespace ChipSettings

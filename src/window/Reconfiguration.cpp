/*
 * Records how the page controls look and restores them, then reruns a chip's configuration on top
 * of that. Each tracked control keeps its visibility, enablement and tool tip, plus content that
 * depends on its kind: a label's text, a button's check, a list's entries, or a slider's range and
 * position. Reconfigurator::run disconnects the earlier handlers before restoring, then applies
 * the settings and makes the new connections. Because of that order, the signals raised by clear,
 * setChecked or setValue during a restore reach no handler from a build step.
 */
#include "Reconfiguration.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QSlider>

void ControlSnapshot::track(QWidget* control)
{
    State s;
    s.control = control;
    // Only an explicit hide counts: before the window is shown every widget reports hidden.
    s.hidden = control->testAttribute(Qt::WA_WState_ExplicitShowHide) && control->isHidden();
    // WA_ForceDisabled is set only by an explicit setEnabled(false) on the control itself, so a
    // control greyed out only through a disabled parent is recorded as enabled.
    s.enabled = !control->testAttribute(Qt::WA_ForceDisabled);
    s.tool_tip = control->toolTip();
    // The first kind that matches wins; a control of none of these kinds keeps only the common
    // fields.
    if (auto* label = qobject_cast<QLabel*>(control)) {
        s.text = label->text();
    } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        s.checked = button->isChecked();
    } else if (auto* list = qobject_cast<QComboBox*>(control)) {
        for (int i = 0; i < list->count(); ++i)
            s.items.append(list->itemText(i));
        s.index = list->currentIndex();
        s.placeholder = list->placeholderText();
    } else if (auto* slider = qobject_cast<QSlider*>(control)) {
        s.minimum = slider->minimum();
        s.maximum = slider->maximum();
        s.value = slider->value();
    }
    states_.push_back(s);
}

void ControlSnapshot::restore() const
{
    for (const State& s : states_) {
        QWidget* control = s.control.data();
        // The QPointer reads null once its control has been destroyed, so a deleted control is
        // skipped instead of dereferenced.
        if (!control)
            continue;
        control->setHidden(s.hidden);
        control->setEnabled(s.enabled);
        control->setToolTip(s.tool_tip);
        if (auto* label = qobject_cast<QLabel*>(control)) {
            label->setText(s.text);
        } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
            button->setChecked(s.checked);
        } else if (auto* list = qobject_cast<QComboBox*>(control)) {
            list->clear();
            list->addItems(s.items);
            // An index of -1 leaves no entry current, so the placeholder text shows again.
            list->setCurrentIndex(s.index);
            list->setPlaceholderText(s.placeholder);
        } else if (auto* slider = qobject_cast<QSlider*>(control)) {
            // The range is set before the value, so the old range cannot clamp the saved position.
            slider->setRange(s.minimum, s.maximum);
            slider->setValue(s.value);
        }
    }
}

void Reconfigurator::disconnectAll()
{
    for (const QMetaObject::Connection& c : std::as_const(connections_))
        QObject::disconnect(c);
    // Cleared after disconnecting, so connectionCount counts only the connections of the last run.
    connections_.clear();
}

void Reconfigurator::run(MainWindow& window, const ControlSnapshot& construction, const ChipConfiguration& chip)
{
    disconnectAll();
    construction.restore();
    for (const Setting& setting : chip.settings)
        setting(window);
    // Each connection is kept so that the next run's disconnectAll can remove it.
    for (const Connector& connector : chip.connections)
        connections_.append(connector(window));
}

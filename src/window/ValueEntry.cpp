/*
 * Turns text typed over a slider's value label into a slider position. number() strips an optional
 * unit and parses with the C locale; position_of() checks the result against the slider's range or
 * its value list; apply() either moves the slider through choose() or turns the editor red with
 * the refusal. One event filter, installed on the label, the slider and the editor, opens the
 * editor and cancels it. The editor is parented to the label's parent widget, so it can sit over
 * the label.
 */
#include "ValueEntry.h"

#include "FieldControls.h"
#include "PyStyledWidgets.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QToolTip>

#include <cmath>

namespace {

const QString kEditorStyle = QStringLiteral("QLineEdit { color: #1A69B3; background: white; border: 1px solid %1; "
                                            "border-radius: 3px; padding: 0px 2px; }");
const QString kCalm = QStringLiteral("#1A69B3");
const QString kRefused = QStringLiteral("#C0392B");

// 'g' with 12 significant digits in the C locale drops trailing zeros and always uses '.', so
// 812.5 gives "812.5" and 25.0 gives "25".
QString shortest(double value)
{
    return QLocale::c().toString(value, 'g', 12);
}

}  // namespace

ValueEntry::ValueEntry(PyLabel* label, PySlider* slider, const QString& unit)
    : ValueEntry(label, slider, unit, nullptr)
{
}

ValueEntry::ValueEntry(PyLabel* label, PySlider* slider, const QStringList* entries)
    : ValueEntry(label, slider, QString(), entries)
{
}

// The label is the QObject parent, so this object goes away with the label.
ValueEntry::ValueEntry(PyLabel* label, PySlider* slider, const QString& unit, const QStringList* entries)
    : QObject(label), label_(label), slider_(slider), unit_(unit), entries_(entries), editor_(new QLineEdit)
{
    editor_->setObjectName(label->objectName() + QStringLiteral("Entry"));
    editor_->setParent(label->parentWidget());
    editor_->setFont(label->font());
    editor_->setStyleSheet(kEditorStyle.arg(kCalm));
    editor_->hide();
    editor_->installEventFilter(this);
    label->installEventFilter(this);
    slider->installEventFilter(this);
    label->setToolTip(QStringLiteral("Double-click to type a value"));
    connect(editor_, &QLineEdit::returnPressed, this, &ValueEntry::apply);
}

QString ValueEntry::unit() const
{
    // With no list, or an empty one, the unit is the one passed in.
    if (!entries_ || entries_->isEmpty())
        return unit_;
    // The entries' unit: what follows the number of the first one.
    const QString& first = entries_->first();
    qsizetype at = 0;
    // For "12.5mA" the scan stops at index 4, so the unit is "mA".
    while (at < first.size() && (first.at(at).isDigit() || first.at(at) == QLatin1Char('.')))
        ++at;
    return first.mid(at);
}

std::optional<double> ValueEntry::number(QString text) const
{
    text = text.trimmed();
    const QString u = unit();
    // The unit match ignores case, so "500ma" is taken as well as "500mA".
    if (!u.isEmpty() && text.endsWith(u, Qt::CaseInsensitive))
        text.chop(u.size());
    bool ok = false;
    // The text is trimmed again after the unit is chopped, so "500 mA" parses as 500.
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    // Parsing can yield inf or nan; neither is a slider value.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

ValueEntry::Typed ValueEntry::position_of(const QString& typed) const
{
    const std::optional<double> value = number(typed);
    if (!entries_) {
        const int low = slider_->minimum();
        const int high = slider_->maximum();
        // A plain slider takes only a whole number inside its range: with 1..100, "31Hz" gives
        // position 31, while "31.5" and "0" are refused.
        if (value && *value == std::floor(*value) && *value >= low && *value <= high)
            return {int(*value), {}};
        return {std::nullopt, QStringLiteral("Type a whole number from %1%3 to %2%3").arg(low).arg(high).arg(unit_)};
    }
    const QStringList& list = *entries_;
    // Entries are compared as numbers within 1e-9, so "500" matches "500mA". The first match wins,
    // and its index is handed to FieldControls::slider_position.
    for (qsizetype i = 0; value && i < list.size(); ++i) {
        const std::optional<double> entry = number(list.at(i));
        if (entry && std::abs(*entry - *value) < 1e-9)
            return {FieldControls::slider_position(int(i), int(list.size())), {}};
    }
    // The lists run in even steps from their first entry to their largest.
    double first = 0, largest = 0, step = 0;
    // With fewer than two entries, first, largest and step all stay 0. An entry that does not
    // parse counts as 0.
    if (list.size() >= 2) {
        first = number(list.at(0)).value_or(0);
        step = number(list.at(1)).value_or(0) - first;
        for (const QString& entry : list)
            largest = std::max(largest, number(entry).value_or(0));
    }
    // For the list 0mA, 12.5mA, … 1600mA this reads "Type one of 0mA to 1600mA in steps of
    // 12.5mA".
    return {std::nullopt, QStringLiteral("Type one of %1%4 to %2%4 in steps of %3%4")
                              .arg(shortest(first), shortest(largest), shortest(step), unit())};
}

void ValueEntry::open()
{
    // A disabled or hidden control never gets the editor.
    if (!label_->isEnabled() || !slider_->isEnabled() || !label_->isVisible())
        return;
    QString shown = label_->text();
    // A label such as "812.5mA" opens as "812.5", so only the number needs retyping; text that
    // does not parse is kept as shown.
    if (const std::optional<double> value = number(shown))
        shown = shortest(*value);
    editor_->setText(shown);
    editor_->setToolTip(QString());
    editor_->setStyleSheet(kEditorStyle.arg(kCalm));
    editor_->setAccessibleName(slider_->accessibleName());
    editor_->setAccessibleDescription(QString());
    // Over the label, wide enough for the longest value, kept inside the row.
    QRect box = label_->geometry();
    // The editor is the label's width plus 12, or wide enough for "1600.5mA" plus 10, whichever is
    // more. Its right edge stays at the label's right edge, its left edge is clamped at 0, and it
    // grows 2 px up and down.
    const int width = std::max(box.width() + 12, editor_->fontMetrics().horizontalAdvance(QStringLiteral("1600.5mA")) + 10);
    box.setLeft(std::max(0, box.right() - width));
    box.adjust(0, -2, 0, 2);
    editor_->setGeometry(box);
    editor_->show();
    editor_->raise();
    editor_->selectAll();
    editor_->setFocus(Qt::OtherFocusReason);
}

void ValueEntry::apply()
{
    const Typed typed = position_of(editor_->text());
    // On a refusal the editor stays open: red border, the refusal as tooltip and accessible
    // description, and the text selected so typing replaces it.
    if (!typed.position) {
        editor_->setStyleSheet(kEditorStyle.arg(kRefused));
        editor_->setToolTip(typed.refusal);
        editor_->setAccessibleDescription(typed.refusal);
        QToolTip::showText(editor_->mapToGlobal(QPoint(0, editor_->height())), typed.refusal, editor_);
        editor_->selectAll();
        return;
    }
    // The editor is hidden, and focus goes back to the slider, before choose() runs the slider's
    // own handling.
    close();
    slider_->choose(*typed.position);
}

void ValueEntry::close()
{
    if (!editor_->isVisible())
        return;
    // Focus moves to the slider only if the editor held it, so closing never takes focus from
    // another widget.
    const bool had_focus = editor_->hasFocus();
    editor_->hide();
    QToolTip::hideText();
    if (had_focus)
        slider_->setFocus(Qt::OtherFocusReason);
}

bool ValueEntry::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == label_ && event->type() == QEvent::MouseButtonDblClick) {
        open();
        return true;
    }
    if (watched == slider_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // F2, Return and Enter are consumed here, so the slider never sees them.
        if (key == Qt::Key_F2 || key == Qt::Key_Return || key == Qt::Key_Enter) {
            open();
            return true;
        }
    }
    if (watched == editor_) {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            close();
            return true;
        }
        // A click elsewhere cancels; so does a build step hiding the page.
        if (event->type() == QEvent::FocusOut && editor_->isVisible()) {
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            // A popup or a window switch leaves the editor open; any other focus loss hides it
            // without applying the text.
            if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
                editor_->hide();
        }
    }
    return QObject::eventFilter(watched, event);
}

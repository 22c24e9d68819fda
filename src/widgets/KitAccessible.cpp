#include "KitAccessible.h"

#include "PyToggle.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QButtonGroup>

namespace {

QAccessibleInterface* kitFactory(const QString& class_name, QObject* object)
{
    // Qt asks for each class of the object's lineage, most derived first: the group button is
    // served under its base's name.
    if (class_name == QLatin1String("PyToggle") || class_name == QLatin1String("PyTextPushButton"))
        return new KitButtonAccessible(static_cast<QAbstractButton*>(object));
    return nullptr;
}

}  // namespace

KitButtonAccessible::KitButtonAccessible(QAbstractButton* button) : QAccessibleWidget(button, QAccessible::Button)
{
    addControllingSignal(QStringLiteral("clicked(bool)"));
}

void KitButtonAccessible::install()
{
    static const bool installed = [] {
        QAccessible::installFactory(&kitFactory);
        return true;
    }();
    (void)installed;
}

void KitButtonAccessible::adopt(QAbstractButton* button)
{
    install();
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(button);
    if (face && !dynamic_cast<KitButtonAccessible*>(face))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(face));
}

QAbstractButton* KitButtonAccessible::button() const
{
    return static_cast<QAbstractButton*>(widget());
}

QAccessible::Role KitButtonAccessible::role() const
{
    if (qobject_cast<const PyToggle*>(button()))
        return QAccessible::CheckBox;
    if (!button()->isCheckable())
        return QAccessible::Button;
    // One of an exclusive set (the section switches, the LED modes) reads as a radio button.
    const QButtonGroup* group = button()->group();
    return (group && group->exclusive()) || button()->autoExclusive() ? QAccessible::RadioButton
                                                                      : QAccessible::CheckBox;
}

QAccessible::State KitButtonAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.checkable = button()->isCheckable();
    state.checked = button()->isChecked();
    state.pressed = button()->isDown();
    return state;
}

QString KitButtonAccessible::text(QAccessible::Text t) const
{
    QString text = QAccessibleWidget::text(t);
    if (t == QAccessible::Name && text.isEmpty()) {
        text = button()->text();
        text.remove(QLatin1Char('&'));
    } else if (t == QAccessible::Value) {
        // A switch's state words ("ON", "Level", "1.5MHz") say more than checked or not.
        if (const auto* toggle = qobject_cast<const PyToggle*>(button()))
            text = toggle->isChecked() ? toggle->textActive() : toggle->textInactive();
    }
    return text;
}

QStringList KitButtonAccessible::actionNames() const
{
    QStringList names;
    if (button()->isEnabled()) {
        if (button()->isCheckable())
            names << toggleAction() << pressAction();
        else
            names << pressAction();
    }
    return names + QAccessibleWidget::actionNames();
}

void KitButtonAccessible::doAction(const QString& action)
{
    if (action == pressAction() || action == toggleAction()) {
        // What a click does, no more: pressed, the new state, released, clicked, at once.
        if (button()->isEnabled())
            button()->click();
        return;
    }
    QAccessibleWidget::doAction(action);
}

QStringList KitButtonAccessible::keyBindingsForAction(const QString& action) const
{
    if (action == pressAction() || action == toggleAction())
        return {QStringLiteral("Space")};
    return QAccessibleWidget::keyBindingsForAction(action);
}

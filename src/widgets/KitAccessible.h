#pragma once
// What screen readers and GUI drivers see of the kit's buttons through Qt's accessibility
// interface. Qt's own view of a check box is its 14 px indicator, which a painted switch does not
// have, and its Toggle action flips the state without the click that the window's handlers
// listen to. Here the box is the whole control, and every action is a click.

#include <QAccessibleWidget>

class QAbstractButton;

class KitButtonAccessible : public QAccessibleWidget
{
public:
    explicit KitButtonAccessible(QAbstractButton* button);

    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    QString text(QAccessible::Text t) const override;
    QStringList actionNames() const override;
    void doAction(const QString& action) override;
    QStringList keyBindingsForAction(const QString& action) const override;

    // Makes Qt build this view for every PyToggle and PyTextPushButton; the kit's buttons call it
    // when they are made.
    static void install();

private:
    QAbstractButton* button() const;
};

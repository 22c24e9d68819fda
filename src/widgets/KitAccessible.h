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

    // Makes Qt build this view for every PyToggle and PyTextPushButton.
    static void install();
    // Gives a kit button this view; its constructor calls it last. Qt may have made its own view
    // while the base class was being built (a screen reader listening then), and keeps what it
    // made: that one is replaced.
    static void adopt(QAbstractButton* button);

private:
    QAbstractButton* button() const;
};

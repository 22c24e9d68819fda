// The kit's buttons as assistive technology and GUI drivers see them through Qt's accessibility
// interface: their actions do exactly what a click does, and their box is the whole control.
#include "KitAccessible.h"
#include "KitTestSupport.h"
#include "PyTextPushButton.h"
#include "PyToggle.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleWidget>
#include <QButtonGroup>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>
#include <memory>

using namespace kit_test;

namespace {

// The signals a user's click raises on a button, in the order they came, while it lives.
class Clicks
{
public:
    // Every connection uses alive as its context object. When a Clicks object is destroyed, its
    // lambdas are disconnected and never write into a Clicks that is gone, so each check sees only
    // its own signals.
    explicit Clicks(QAbstractButton& button)
    {
        QObject::connect(&button, &QAbstractButton::pressed, &alive, [this] { seen << "pressed"; });
        QObject::connect(&button, &QAbstractButton::released, &alive, [this] { seen << "released"; });
        QObject::connect(&button, &QAbstractButton::toggled, &alive,
                         [this](bool on) { seen << (on ? "toggled on" : "toggled off"); });
        QObject::connect(&button, &QAbstractButton::clicked, &alive,
                         [this](bool on) { seen << (on ? "clicked on" : "clicked off"); });
    }
    // Joins the signals in arrival order. For example, a plain push button gives "pressed,
    // released, clicked off".
    std::string text() const { return seen.join(", ").toStdString(); }
    QObject alive;
    QStringList seen;
};

// make receives the page so that it can parent any extra objects it needs. checkable is what the
// accessible state and first action must report.
struct Control {
    const char* what;
    std::function<QAbstractButton*(QWidget& page)> make;
    bool checkable;
};

class KitAccessible : public ::testing::TestWithParam<Control>
{
protected:
    // The layout reparents the button to page, so it is deleted with the fixture.
    void SetUp() override
    {
        kitFontsRegistered();
        auto* layout = new QVBoxLayout(&page);
        layout->setContentsMargins(30, 30, 30, 30);
        button = GetParam().make(page);
        layout->addWidget(button);
        page.show();
        // Geometry is final only once the window is exposed, and the box tests rely on it through
        // mapToGlobal.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
        // The interface belongs to Qt's accessibility registry, not to the test.
        face = QAccessible::queryAccessibleInterface(button);
        ASSERT_NE(face, nullptr);
        ASSERT_NE(face->actionInterface(), nullptr);
    }

    // What a user's click on the middle of the control raises.
    std::string clickSignals()
    {
        // This Clicks object is local, so its connections end when the method returns.
        Clicks clicks(*button);
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
        // Delivers any queued signal emissions before the text is read.
        drainPostedEvents();
        return clicks.text();
    }

    // Back to the checked state before a click; in an exclusive group that is another's check.
    void restore(bool checked)
    {
        // Qt refuses to uncheck the checked button of an exclusive group. When the button must go
        // back to unchecked in such a group, checking another member does it instead.
        QButtonGroup* group = button->group();
        if (checked || !group || !group->exclusive()) {
            button->setChecked(checked);
            return;
        }
        for (QAbstractButton* other : group->buttons()) {
            if (other != button) {
                other->setChecked(true);
                return;
            }
        }
    }

    QWidget page;
    QAbstractButton* button = nullptr;
    QAccessibleInterface* face = nullptr;
};

TEST_P(KitAccessible, TheBoxIsTheWholeControl)
{
    // Both sides are in global coordinates: the accessible box must equal the widget's full
    // rectangle.
    EXPECT_EQ(face->rect(), QRect(button->mapToGlobal(QPoint(0, 0)), button->size()));
    // What a screen reader's pointer finds there is the control.
    const QAccessibleInterface* window = QAccessible::queryAccessibleInterface(&page);
    // This point is 3 px in from the right edge, at mid-height, so it checks that the box covers
    // the far end of the control and not just its middle.
    const QPoint right_end = button->mapToGlobal(QPoint(button->width() - 3, button->height() / 2));
    EXPECT_EQ(window->childAt(right_end.x(), right_end.y()), face);
}

TEST_P(KitAccessible, EveryActionDoesWhatAClickDoes)
{
    const QStringList actions = face->actionInterface()->actionNames();
    ASSERT_FALSE(actions.isEmpty());
    EXPECT_EQ(actions.first(), GetParam().checkable ? QAccessibleActionInterface::toggleAction()
                                                     : QAccessibleActionInterface::pressAction());
    // Both actions are tried on every control, including a toggle on a plain push button. Each
    // must raise the same signals and leave the same checked state as a click made from the same
    // starting state.
    for (const QString& action : {QAccessibleActionInterface::pressAction(), QAccessibleActionInterface::toggleAction()}) {
        SCOPED_TRACE(action.toStdString());
        const bool was_checked = button->isChecked();
        const std::string by_click = clickSignals();
        const bool after_click = button->isChecked();
        // Resets the state so that the action starts where the click started.
        restore(was_checked);

        Clicks by_action(*button);
        face->actionInterface()->doAction(action);
        drainPostedEvents();
        EXPECT_EQ(by_action.text(), by_click);
        EXPECT_EQ(button->isChecked(), after_click);
    }
}

// After setEnabled(false), neither action is listed, and calling either one raises no signal at
// all.
TEST_P(KitAccessible, ADisabledControlOffersNoActionAndIgnoresOne)
{
    button->setEnabled(false);
    EXPECT_TRUE(face->state().disabled);
    for (const QString& action : {QAccessibleActionInterface::pressAction(), QAccessibleActionInterface::toggleAction()}) {
        EXPECT_FALSE(face->actionInterface()->actionNames().contains(action));
        Clicks clicks(*button);
        face->actionInterface()->doAction(action);
        drainPostedEvents();
        EXPECT_EQ(clicks.text(), "");
    }
}

TEST_P(KitAccessible, StateAndNameFollowTheControl)
{
    button->setAccessibleName("Strobe");
    EXPECT_EQ(face->text(QAccessible::Name), "Strobe");
    EXPECT_EQ(bool(face->state().checkable), GetParam().checkable);
    // Every control in kControls starts unchecked. The group button starts that way because its
    // partner is the checked one.
    EXPECT_FALSE(face->state().checked);
    if (GetParam().checkable) {
        button->click();
        EXPECT_TRUE(face->state().checked);
    }
}

const Control kControls[] = {
    {"toggle", [](QWidget&) -> QAbstractButton* {
         return new PyToggle(70, 35, QColor("#F0EFFF"), QColor("#FFF"), QColor("#1A69B3"));
     }, true},
    {"wide toggle", [](QWidget&) -> QAbstractButton* {
         return new PyToggle(90, 35, QColor("#F0EFFF"), QColor("#FFF"), QColor("#1A69B3"), "Dual", "Single");
     }, true},
    {"push button", [](QWidget&) -> QAbstractButton* { return new PyTextPushButton("Reset", 100, 50); }, false},
    {"checkable push button", [](QWidget&) -> QAbstractButton* {
         return new PyTextPushButton("Connect", 120, 50, QColor("#000"), QColor("#E3E6F1"), QColor("#1A69B3"),
                                     QEasingCurve::OutQuint, true, "Disconnect");
     }, true},
    {"group button", [](QWidget& page) -> QAbstractButton* {
         // An exclusive group with another button checked: a click checks this one.
         auto* group = new QButtonGroup(&page);
         // other is never added to a layout, so it is parented to the page by hand. The returned
         // button is parented later, when SetUp adds it to the layout.
         auto* other = new PyTextPushGroupButton("Other", 200, 40, QColor("#000"), QColor("#E3E6F1"),
                                                 QColor("#00BCFF"), QEasingCurve::OutQuint, true);
         auto* button = new PyTextPushGroupButton("Current Configuration", 200, 40, QColor("#000"),
                                                  QColor("#E3E6F1"), QColor("#00BCFF"), QEasingCurve::OutQuint, true);
         group->addButton(other, 0);
         group->addButton(button, 1);
         // Checking other first leaves this button unchecked, so a click on it has a state to
         // change.
         other->setChecked(true);
         other->setParent(&page);
         return button;
     }, true},
};

// gtest test names allow only letters, digits and underscores, so "wide toggle" becomes
// "wide_toggle".
INSTANTIATE_TEST_SUITE_P(Kit, KitAccessible, ::testing::ValuesIn(kControls),
                         [](const ::testing::TestParamInfo<Control>& info) {
                             QString name = QString::fromLatin1(info.param.what);
                             name.replace(' ', '_');
                             return name.toStdString();
                         });

// A click in an exclusive group checks the button and reports its id; so does its action.
TEST(KitAccessibleGroup, TheActionOfAGroupButtonReportsItsId)
{
    QWidget page;
    auto* layout = new QVBoxLayout(&page);
    // group is declared after page, so it is destroyed first. The buttons themselves belong to
    // page through the layout.
    QButtonGroup group;
    PyTextPushGroupButton* buttons[3];
    for (int id = 0; id < 3; ++id) {
        buttons[id] = new PyTextPushGroupButton(QString::number(id), 200, 40, QColor("#000"), QColor("#E3E6F1"),
                                                QColor("#00BCFF"), QEasingCurve::OutQuint, true);
        group.addButton(buttons[id], id);
        layout->addWidget(buttons[id]);
    }
    buttons[0]->setChecked(true);
    page.show();
    QSignalSpy ids(&group, &QButtonGroup::idClicked);
    // A toggle on button 2 in the exclusive group checks it and emits idClicked(2), just as a
    // click would.
    QAccessible::queryAccessibleInterface(buttons[2])->actionInterface()->doAction(
        QAccessibleActionInterface::toggleAction());
    ASSERT_EQ(ids.count(), 1);
    EXPECT_EQ(ids.at(0).at(0).toInt(), 2);
    EXPECT_TRUE(buttons[2]->isChecked());
    // The checked button of an exclusive group stays checked, as under a click.
    QAccessible::queryAccessibleInterface(buttons[2])->actionInterface()->doAction(
        QAccessibleActionInterface::toggleAction());
    EXPECT_TRUE(buttons[2]->isChecked());
    EXPECT_EQ(ids.count(), 2);
}

// With a screen reader listening, Qt makes its own view of a check box while the base class is
// built, and would keep it: the kit's replaces it.
TEST(KitAccessibleAdoption, AViewQtMadeBeforeTheKitsIsReplaced)
{
    PyToggle toggle(70, 35, QColor("#F0EFFF"), QColor("#FFF"), QColor("#1A69B3"));
    // Drops the interface that the query created, so that a plain CheckBox view can stand in for
    // the one Qt builds on its own.
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(QAccessible::queryAccessibleInterface(&toggle)));
    auto* qts = new QAccessibleWidget(&toggle, QAccessible::CheckBox);
    QAccessible::registerAccessibleInterface(qts);
    ASSERT_EQ(QAccessible::queryAccessibleInterface(&toggle), qts);

    // adopt swaps in the kit's interface. The second call shows that adopting again keeps the
    // kit's view in place.
    KitButtonAccessible::adopt(&toggle);
    EXPECT_NE(dynamic_cast<KitButtonAccessible*>(QAccessible::queryAccessibleInterface(&toggle)), nullptr);
    KitButtonAccessible::adopt(&toggle);
    EXPECT_NE(dynamic_cast<KitButtonAccessible*>(QAccessible::queryAccessibleInterface(&toggle)), nullptr);
}

}  // namespace

/*
 * Checks the text push buttons, the group variant, the lamp and the toggle by grabbing each into
 * an image and probing pixels, by stepping their fade animations and by clicking them. Each test
 * walks a table of cases under SCOPED_TRACE so a failure names its case, and two factories supply
 * checkable 120 by 40 buttons of either kind.
 */
#include "KitTestSupport.h"
#include "PyLedIndicator.h"
#include "PyTextPushButton.h"
#include "PyToggle.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QPropertyAnimation>
#include <QSignalSpy>

#include <functional>
#include <memory>

using namespace kit_test;

namespace {

class ButtonTest : public ::testing::Test
{
protected:
    // Every test draws with the console's fonts; those that measure text require them.
    void SetUp() override { kitFontsRegistered(); }
};

// Checkable Connect button; the table below expects Disconnect on #1A69B3 when checked and Connect
// in black on #E3E6F1 when not.
std::unique_ptr<PyTextPushButton> connectButton()
{
    return std::make_unique<PyTextPushButton>("Connect", 120, 40, QColor("#000"), QColor("#E3E6F1"),
                                              QColor("#1A69B3"), QEasingCurve::OutQuint, true,
                                              "Disconnect");
}

// Built as the group subclass but returned through the base pointer, so one table holds both
// kinds; the checked case expects the caption to stay Sections, so the last argument never reaches
// the screen.
std::unique_ptr<PyTextPushButton> groupButton()
{
    return std::make_unique<PyTextPushGroupButton>("Sections", 120, 40, QColor("#000"),
                                                   QColor("#E3E6F1"), QColor("#00BCFF"),
                                                   QEasingCurve::OutQuint, true, "Ignored");
}

TEST_F(ButtonTest, CaptionTextAndColoursFollowTheCheckedState)
{
    ASSERT_TRUE(kitFontsRegistered());
    struct Case
    {
        const char* name;
        std::function<std::unique_ptr<PyTextPushButton>()> make;
        bool checked;
        QString caption;
        QColor background;
        QColor ink;
    };
    const Case cases[] = {
        {"connect unchecked", connectButton, false, "Connect", QColor("#E3E6F1"), QColor("#000")},
        {"connect checked", connectButton, true, "Disconnect", QColor("#1A69B3"), QColor("#FFF")},
        {"group unchecked", groupButton, false, "Sections", QColor(211, 211, 211, 32), QColor("#1A69B3")},
        {"group checked keeps its own text", groupButton, true, "Sections", QColor("#1A69B3"), QColor("#FFF")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto button = c.make();
        button->setChecked(c.checked);
        const QImage image = button->grab().toImage();
        // Column 12 at the vertical middle lies left of the caption, so it shows plain background.
        const QColor background = expectedOnScreen(c.background, *button);

        EXPECT_TRUE(near(image.pixelColor(12, 20), background))
            << image.pixelColor(12, 20).name().toStdString();

        QFont font(QStringLiteral("Barlow SemiBold"));
        font.setPixelSize(12); // 0.3 x 40
        const int expected_width = QFontMetrics(font).boundingRect(c.caption).width();
        // The search box, x 20 to 100 and y 3 to 37, keeps clear of that sample column and the
        // edges, and findInk is given the background so the caption can be told from it.
        const Ink ink = findInk(image, QRect(20, 3, 80, 34), background);
        // Within 3 px of the font's bounding width, so a wrong caption or size fails while
        // antialiased edges do not.
        EXPECT_NEAR(ink.width(), expected_width, 3);
        EXPECT_TRUE(near(ink.strongest, c.ink, 60)) << ink.strongest.name().toStdString();
    }
}

TEST_F(ButtonTest, ClickFadesFromActiveBackToInactive)
{
    struct Case
    {
        const char* name;
        std::unique_ptr<PyTextPushButton> button;
        QColor active;
        QColor inactive;
        int duration;
    };
    // Cases own their buttons through unique_ptr, so the array cannot be const and the loop takes
    // each case by reference.
    Case cases[] = {
        {"button", std::make_unique<PyTextPushButton>("Reset"), QColor("#00BCFF"), QColor("#E3E6F1"), 150},
        {"group button", std::make_unique<PyTextPushGroupButton>("Page"), QColor("#1A69B3"),
         QColor(211, 211, 211, 32), 250},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* fade = onlyAnimation<QPropertyAnimation>(*c.button);
        c.button->click();
        ASSERT_TRUE(isRunning(fade));
        // Pausing freezes the fade so its duration and start colour can be read without racing the
        // clock.
        fade->pause();
        EXPECT_EQ(fade->duration(), c.duration);
        // Time zero writes the start value into the animated color property, which must be the
        // active colour.
        fade->setCurrentTime(0);
        EXPECT_EQ(c.button->color(), c.active);
        fade->resume();
        ASSERT_TRUE(waitFor([&] { return fade->state() == QAbstractAnimation::Stopped; }));
        EXPECT_EQ(c.button->color(), c.inactive);
    }
}

TEST_F(ButtonTest, DisabledButtonOrLampPaintsTranslucentGrey)
{
    struct Case
    {
        const char* name;
        std::function<QWidget*(QWidget*)> make;
        QPoint sample;
        QColor grey;
    };
    // Each factory parents its widget to the frame it is given, so disabling the frame disables
    // the widget; buttons expect grey at alpha 50, the lamp and toggle at alpha 128.
    const Case cases[] = {
        {"button", [](QWidget* p) { auto* b = new PyTextPushButton("Reset"); b->setParent(p); return b; },
         {10, 25}, QColor(128, 128, 128, 50)},
        {"checked connect button", [](QWidget* p) { auto* b = connectButton().release(); b->setParent(p); b->setChecked(true); return b; },
         {10, 20}, QColor(128, 128, 128, 50)},
        {"checked group button", [](QWidget* p) { auto* b = groupButton().release(); b->setParent(p); b->setChecked(true); return b; },
         {10, 20}, QColor(128, 128, 128, 50)},
        {"lamp", [](QWidget* p) { return new PyLedIndicator(p, "OV"); }, {15, 15}, QColor(128, 128, 128, 128)},
        {"toggle", [](QWidget* p) { auto* t = new PyToggle(70, 35); t->setParent(p); return t; },
         {60, 17}, QColor(128, 128, 128, 128)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget frame;
        QWidget* widget = c.make(&frame);
        // The frame, not the widget, is disabled, so each widget must follow the inherited state.
        frame.setEnabled(false);
        const QColor expected = expectedOnScreen(c.grey, *widget);
        const QColor seen = widget->grab().toImage().pixelColor(c.sample);
        EXPECT_TRUE(near(seen, expected)) << seen.name().toStdString() << " vs " << expected.name().toStdString();

        // qobject_cast returns null for the lamp and toggle, so only the three text buttons get
        // the caption check.
        if (auto* button = qobject_cast<PyTextPushButton*>(widget)) {
            const Ink ink = findInk(button->grab().toImage(), QRect(25, 3, 70, button->height() - 6), expected);
            EXPECT_TRUE(near(ink.strongest, QColor("gray"), 60)) << ink.strongest.name().toStdString();
        }
    }
}

TEST_F(ButtonTest, OnlyPressesInsideTheContentsRectangleClick)
{
    struct Case
    {
        const char* name;
        QPoint pos;
        int clicks;
    };
    // With 6 px margins, x 3 falls in the left margin and y 2 in the top one; only the centre lies
    // inside the contents rectangle.
    const Case cases[] = {{"centre", {50, 25}, 1}, {"inside the margin", {3, 25}, 0}, {"top margin", {50, 2}, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PyTextPushButton button;
        PyToggle toggle;
        for (QAbstractButton* b : {static_cast<QAbstractButton*>(&button), static_cast<QAbstractButton*>(&toggle)}) {
            b->setContentsMargins(6, 6, 6, 6);
            QSignalSpy clicked(b, &QAbstractButton::clicked);
            QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, c.pos);
            EXPECT_EQ(clicked.count(), c.clicks) << b->metaObject()->className();
        }
    }
}

} // namespace

/*
 * Tests the lamp through a fixture that builds one inside a frame and holds its single property
 * animation, the colour fade. The tests read the circle colour property and the pixel at the
 * lamp's centre, step the fade by hand with setCurrentTime, and check the off state, disabled
 * grey, reversal mid-fade, which values switch it on and the ring's contrast on white.
 */
#include "KitTestSupport.h"
#include "PyLedIndicator.h"

#include <gtest/gtest.h>

#include <QPropertyAnimation>

using namespace kit_test;

namespace {

const QColor kOff("#F0EFFF");
const QColor kFill("#1A69B3");

class LedTest : public ::testing::Test
{
protected:
    QWidget frame;
    // Members start in declaration order: the frame exists before the lamp is parented to it, and
    // the lamp before its animation is looked up.
    PyLedIndicator* led = new PyLedIndicator(&frame, "OV");
    QPropertyAnimation* fade = onlyAnimation<QPropertyAnimation>(*led);

    // Pixel 15,15 is the middle of the 30 by 30 lamp.
    QColor centre() const { return led->grab().toImage().pixelColor(15, 15); }
    void settle()
    {
        ASSERT_TRUE(waitFor([&] { return fade->state() == QAbstractAnimation::Stopped; }));
    }
};

TEST_F(LedTest, NewLampShowsOffColourAndLabelAsTooltip)
{
    EXPECT_EQ(led->toolTip(), QStringLiteral("OV"));
    EXPECT_EQ(led->size(), QSize(30, 30));
    EXPECT_EQ(led->circleColor(), kOff);
    EXPECT_TRUE(near(centre(), kOff));

    frame.setEnabled(false);
    EXPECT_TRUE(near(centre(), expectedOnScreen(QColor(128, 128, 128, 128), *led)));
    frame.setEnabled(true);
    EXPECT_TRUE(near(centre(), kOff)) << "its own colour returns once enabled";
}

TEST_F(LedTest, OnThenOffWithinTheFadeEndsAtOffColour)
{
    led->_toggle_led(1);
    ASSERT_TRUE(isRunning(fade));
    fade->pause();
    EXPECT_EQ(fade->duration(), 250);
    EXPECT_EQ(fade->easingCurve().type(), QEasingCurve::InOutQuint);
    // Half of the 250 ms fade, so the colour lies strictly between off and fill.
    fade->setCurrentTime(125);
    const QColor middle = led->circleColor();
    ASSERT_NE(middle, kOff);
    ASSERT_NE(middle, kFill);

    led->_toggle_led(0);
    ASSERT_TRUE(isRunning(fade));
    fade->pause();
    // Time zero of the reversed fade shows its start value, the colour frozen mid-way, not the
    // fill.
    fade->setCurrentTime(0);
    EXPECT_EQ(led->circleColor(), middle) << "the second fade starts from the colour shown";
    fade->resume();
    settle();
    EXPECT_EQ(led->circleColor(), kOff);
    EXPECT_TRUE(near(centre(), kOff));
}

TEST_F(LedTest, AnyNonZeroValueSwitchesOn)
{
    for (const int value : {1, 2, 255, -1}) {
        SCOPED_TRACE(value);
        led->_toggle_led(0);
        // Jumping to the end finishes a fade at once, without waiting.
        fade->setCurrentTime(fade->duration());
        led->_toggle_led(value);
        fade->setCurrentTime(fade->duration());
        EXPECT_EQ(led->circleColor(), kFill);
        EXPECT_TRUE(near(centre(), kFill));
    }
}

TEST_F(LedTest, SwitchingToTheShownStateStartsNoFade)
{
    // A new lamp is already off, so switching it off starts nothing.
    led->_toggle_led(0);
    EXPECT_FALSE(isRunning(fade));
    EXPECT_EQ(led->circleColor(), kOff);
    led->_toggle_led(1);
    fade->setCurrentTime(fade->duration());
    ASSERT_EQ(led->circleColor(), kFill);
    led->_toggle_led(3);
    EXPECT_FALSE(isRunning(fade));
    EXPECT_EQ(led->accessibleDescription(), QStringLiteral("on"));
}

// An off lamp's fill is nearly the page's white; its ring must show against the page at 3 : 1 at
// least (non-text contrast), so each of the eight lamps can be found without hovering.
TEST(LedOutline, AnOffLampShowsItsRingAgainstTheWhitePage)
{
    // Rendered unparented onto a white image of its own size, so the page behind the ring is plain
    // white.
    PyLedIndicator lamp;
    QImage page(lamp.size(), QImage::Format_ARGB32);
    page.fill(Qt::white);
    lamp.render(&page);
    // The disc's top edge, where the ring is and the off fill is not.
    EXPECT_GE(strongestContrast(page, QRect(10, 1, 10, 4), Qt::white), 3.0);
    // Inside, the fill keeps its colour.
    EXPECT_TRUE(near(page.pixelColor(15, 15), QColor("#F0EFFF")));
}

} // namespace

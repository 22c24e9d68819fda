#include "KitTestSupport.h"
#include "PyToggle.h"
#include "ToggleText.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QPropertyAnimation>
#include <QSignalSpy>

using namespace kit_test;

namespace {

constexpr qreal kLeft = 3.5;   // 0.1 x 35
constexpr qreal kRight = 39.0; // 70 - 35 + 4

class ToggleTest : public ::testing::Test
{
protected:
    // Every test draws with the console's fonts; those that measure text require them.
    void SetUp() override { kitFontsRegistered(); }

    PyToggle toggle{70, 35, QColor("#F0EFFF"), QColor("#FFF"), QColor("#1A69B3")};
    QPropertyAnimation* knob = onlyAnimation<QPropertyAnimation>(toggle);

    // Waits until the queued transition toward `end` is running, then freezes it.
    void freezeRunTowards(qreal end)
    {
        ASSERT_TRUE(waitFor([&] { return isRunning(knob) && knob->endValue().toReal() == end; }));
        knob->pause();
    }

    void settle()
    {
        ASSERT_TRUE(waitFor([&] {
            drainPostedEvents();
            return knob->state() == QAbstractAnimation::Stopped;
        }));
    }
};

TEST_F(ToggleTest, CheckedInCodeSlidesKnobFromLeftToRightEnd)
{
    toggle.setChecked(true);
    EXPECT_DOUBLE_EQ(toggle.circlePosition(), kLeft) << "the knob moves only once the loop runs";

    freezeRunTowards(kRight);
    EXPECT_EQ(knob->duration(), 500);
    knob->setCurrentTime(0);
    EXPECT_DOUBLE_EQ(toggle.circlePosition(), kLeft);
    knob->setCurrentTime(100);
    EXPECT_GT(toggle.circlePosition(), kLeft);
    EXPECT_LT(toggle.circlePosition(), kRight);

    knob->resume();
    settle();
    EXPECT_DOUBLE_EQ(toggle.circlePosition(), kRight);
}

TEST_F(ToggleTest, ReversalMidSlideTurnsBackFromWhereTheKnobIs)
{
    toggle.setChecked(true);
    freezeRunTowards(kRight);
    knob->setCurrentTime(150);
    const qreal middle = toggle.circlePosition();
    ASSERT_GT(middle, kLeft + 1);
    ASSERT_LT(middle, kRight - 1);

    toggle.setChecked(false);
    freezeRunTowards(kLeft);
    knob->setCurrentTime(0);
    EXPECT_DOUBLE_EQ(toggle.circlePosition(), middle);

    knob->resume();
    settle();
    EXPECT_DOUBLE_EQ(toggle.circlePosition(), kLeft);
}

TEST_F(ToggleTest, SettingTheSameStateMovesNothing)
{
    for (const bool state : {false, true}) {
        SCOPED_TRACE(state);
        toggle.setChecked(state);
        settle();
        const qreal before = toggle.circlePosition();
        QSignalSpy changes(&toggle, &QCheckBox::stateChanged);

        toggle.setChecked(state);
        drainPostedEvents();

        EXPECT_EQ(changes.count(), 0);
        EXPECT_EQ(knob->state(), QAbstractAnimation::Stopped);
        EXPECT_DOUBLE_EQ(toggle.circlePosition(), before);
    }
}

TEST_F(ToggleTest, PaintsTrackAndKnobForEachState)
{
    struct Case
    {
        bool checked;
        QPoint left_sample;
        QColor left;
        QPoint right_sample;
        QColor right;
    };
    // Samples avoid the state text: left of it when checked, right of it when not.
    const Case cases[] = {
        {false, {8, 17}, QColor("#FFFFFF"), {65, 17}, QColor("#F0EFFF")},
        {true, {6, 17}, QColor("#1A69B3"), {53, 17}, QColor("#FFFFFF")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.checked);
        toggle.setChecked(c.checked);
        settle();
        const QImage image = toggle.grab().toImage();
        EXPECT_TRUE(near(image.pixelColor(c.left_sample), c.left)) << image.pixelColor(c.left_sample).name().toStdString();
        EXPECT_TRUE(near(image.pixelColor(c.right_sample), c.right)) << image.pixelColor(c.right_sample).name().toStdString();
    }
}

TEST_F(ToggleTest, TextsSetAfterConstructionShowAtNextRepaint)
{
    ASSERT_TRUE(kitFontsRegistered());
    toggle.setProperty("text_inactive", QStringLiteral("1.5MHz"));
    toggle.setProperty("text_active", QStringLiteral("3MHz"));
    EXPECT_EQ(toggle.textInactive(), QStringLiteral("1.5MHz"));
    EXPECT_EQ(toggle.textActive(), QStringLiteral("3MHz"));

    // The unchecked text starts at 1.1 x height, right of the knob, in "Barlow" 8 pt.
    const QImage image = toggle.grab().toImage();
    const Ink ink = findInk(image, QRect(36, 4, 34, 27), QColor("#F0EFFF"));
    const QRect expected = QFontMetrics(QFont("Barlow", 8)).boundingRect(QStringLiteral("1.5MHz"));
    EXPECT_NEAR(ink.left, 38 + expected.left(), 2);
    EXPECT_NEAR(ink.width(), expected.width(), 3);
    EXPECT_TRUE(near(ink.strongest, QColor("#1A69B3"), 60)) << ink.strongest.name().toStdString();
}

// Every size and pair of texts the console's pages use: each text shows whole beside its knob,
// in both states. A pill too short for its texts grows; one long enough keeps its size.
TEST(ToggleTexts, EachStateTextShowsWholeBesideItsKnob)
{
    ASSERT_TRUE(kitFontsRegistered());
    const struct {
        int width;
        int height;
        const char* on;
        const char* off;
    } cases[] = {{70, 35, "ON", "OFF"},    {75, 35, "ON", "OFF"},       {75, 35, "HW", "SW"},
                 {75, 35, "Level", "Edge"}, {75, 35, "High", "Low"},    {60, 30, "ON", "OFF"},
                 {60, 30, "1.5MHz", "3MHz"}, {90, 35, "Dual", "Single"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.on) + "/" + c.off);
        PyToggle toggle(c.width, c.height, QColor("#F0EFFF"), QColor("#FFF"), QColor("#1A69B3"), c.on, c.off);
        for (const bool checked : {false, true})
            EXPECT_EQ(toggle_text::problem(toggle, checked), "") << (checked ? "checked" : "unchecked");
        EXPECT_GE(toggle.width(), c.width);
        EXPECT_EQ(toggle.height(), c.height);
    }
    // Texts set after construction are fitted too.
    PyToggle late(60, 30, QColor("#F0EFFF"), QColor("#FFF"), QColor("#1A69B3"));
    EXPECT_EQ(late.width(), 60);
    late.setTextActive(QStringLiteral("1.5MHz"));
    late.setTextInactive(QStringLiteral("3MHz"));
    for (const bool checked : {false, true})
        EXPECT_EQ(toggle_text::problem(late, checked), "") << (checked ? "checked" : "unchecked");
    late.setTextActive(QStringLiteral("ON"));
    late.setTextInactive(QStringLiteral("OFF"));
    EXPECT_EQ(late.width(), 60);
}

// The unchecked track is nearly the page's white: the switch's outline must show against the
// page at 3 : 1 at least. Its top edge, left of the text, carries it.
TEST(ToggleOutline, AnUncheckedSwitchShowsItsShapeAgainstTheWhitePage)
{
    PyToggle toggle(70, 35, QColor("#F0EFFF"), QColor("#FFF"), QColor("#1A69B3"));
    const QImage page = toggle_text::picture(toggle);
    EXPECT_GE(strongestContrast(page, QRect(20, 0, 30, 2), Qt::white), 3.0);
    EXPECT_TRUE(near(page.pixelColor(60, 17), QColor("#F0EFFF")));
}

} // namespace

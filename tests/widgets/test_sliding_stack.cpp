/*
 * Tests the sliding stack with six labelled pages at 300 by 200. slide() returns the stack's
 * running animation group, or null when none runs, and slideEndsOn waits until that group is gone
 * and the index is the one wanted, so each test can request slides and then await their end.
 */
#include "KitTestSupport.h"
#include "SlidingStackedWidget.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QParallelAnimationGroup>
#include <QSignalSpy>

using namespace kit_test;

namespace {

constexpr int kWidth = 300;
constexpr int kHeight = 200;

class SlidingStackTest : public ::testing::Test
{
protected:
    SlidingStackTest()
    {
        for (int i = 0; i < 6; ++i)
            stack.addWidget(new QLabel(QStringLiteral("page %1").arg(i)));
        stack.resize(kWidth, kHeight);
        stack.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&stack));
    }

    QParallelAnimationGroup* slide() { return onlyAnimation<QParallelAnimationGroup>(stack); }

    // Lets the running slide end; true when the stack settled on `index`.
    bool slideEndsOn(int index)
    {
        return waitFor([&] { return !slide() && stack.currentIndex() == index; });
    }

    SlidingStackedWidget stack;
};

TEST_F(SlidingStackTest, IndexWrapsAroundBothEnds)
{
    struct Case
    {
        int request;
        int shown;
    };
    // Each case starts from page 2: 6 wraps to 0, -1 to 5, 7 to 1 and -7 to 5, while 4 is in range
    // and shown as asked.
    const Case cases[] = {{6, 0}, {-1, 5}, {7, 1}, {-7, 5}, {4, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        stack.setCurrentIndex(2);
        stack.slideInIdx(c.request);
        EXPECT_TRUE(slideEndsOn(c.shown));
    }
}

TEST_F(SlidingStackTest, SlideToThePageShownDoesNothing)
{
    QSignalSpy changed(&stack, &QStackedWidget::currentChanged);
    stack.slideInIdx(0);
    EXPECT_EQ(slide(), nullptr);
    drainPostedEvents();
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(stack.currentIndex(), 0);

    // A slide must still start, showing the ignored request left nothing marked as running.
    stack.slideInIdx(3);
    EXPECT_NE(slide(), nullptr) << "the ignored request must leave the stack idle";
    EXPECT_TRUE(slideEndsOn(3));
}

TEST_F(SlidingStackTest, RequestDuringSlideIsDropped)
{
    QSignalSpy changed(&stack, &QStackedWidget::currentChanged);
    stack.slideInIdx(1);
    // Both requests arrive while the slide to 1 runs, so neither is queued and only one
    // currentChanged fires.
    stack.slideInIdx(4);
    stack.slideInNext();
    EXPECT_TRUE(slideEndsOn(1));
    drainPostedEvents();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(slide(), nullptr);
}

TEST_F(SlidingStackTest, NewPageEntersFromTheFarSideAndOldPageIsPutBack)
{
    struct Case
    {
        Qt::Orientation direction;
        int from;
        int to;
        QPoint entry;
    };
    // A higher index enters from the right or bottom, one stack width or height away, a lower one
    // from the left or top.
    const Case cases[] = {
        {Qt::Horizontal, 0, 5, {kWidth, 0}},
        {Qt::Horizontal, 5, 1, {-kWidth, 0}},
        {Qt::Vertical, 1, 2, {0, kHeight}},
        {Qt::Vertical, 2, 0, {0, -kHeight}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        stack.setDirection(c.direction);
        stack.setCurrentIndex(c.from);
        QWidget* leaving = stack.widget(c.from);
        QWidget* arriving = stack.widget(c.to);
        // Saved so the test can check the leaving page is moved back once hidden.
        const QPoint home = leaving->pos();

        stack.slideInIdx(c.to);
        EXPECT_EQ(arriving->pos(), c.entry);
        EXPECT_TRUE(arriving->isVisible());
        EXPECT_EQ(stack.currentIndex(), c.from) << "the index changes when the slide ends";

        ASSERT_TRUE(slideEndsOn(c.to));
        EXPECT_TRUE(leaving->isHidden());
        EXPECT_EQ(leaving->pos(), home);
        EXPECT_EQ(arriving->pos(), QPoint(0, 0));
    }
}

TEST_F(SlidingStackTest, PrevAndNextStopAtTheEndsUnlessWrapping)
{
    // At page 0 without wrapping, prev starts no slide; with wrapping it reaches 5 and next
    // returns to 0.
    stack.slideInPrev();
    EXPECT_EQ(slide(), nullptr);

    stack.setWrap(true);
    stack.slideInPrev();
    EXPECT_TRUE(slideEndsOn(5));
    stack.slideInNext();
    EXPECT_TRUE(slideEndsOn(0));
}

} // namespace

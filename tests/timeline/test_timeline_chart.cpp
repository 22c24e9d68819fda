// The timeline's chart and window on their own, with records fed straight into the model:
// following the newest five minutes, zoom by wheel and by range box, pan, one click back to
// following, what the pointer names, a day shown at once, no work while hidden, the picture.
#include "PyTextPushButton.h"
#include "FaultRowLabels.h"
#include "RunUntil.h"
#include "TimelineChart.h"
#include "TimelineModel.h"
#include "TimelineWindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontDatabase>
#include <QImage>
#include <QLabel>
#include <QLineSeries>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>

#include <memory>

using namespace timeline;

namespace {

constexpr Millis kMinute = 60 * 1000;

class TimelineView : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The console's own fonts, as the window shows the chart (from the project root).
        static const bool fonts = [] {
            QFontDatabase::addApplicationFont(QStringLiteral("fonts/Barlow-SemiBold.ttf"));
            QFontDatabase::addApplicationFont(QStringLiteral("fonts/BarlowSemiCondensed-SemiBold.ttf"));
            return true;
        }();
        (void)fonts;
        now_ = TimelineModel::now();
        window_ = std::make_unique<TimelineWindow>(model_);
        window_->resize(1200, 760);
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    }
    TimelineChart& chart() { return *window_->Chart; }
    // A few minutes of an FLZ710 run and of output control, ending now, in the order it happened.
    void feed_run()
    {
        for (int s = 240; s > 0; --s) {
            const Millis t = now_ - s * 1000;
            if (s == 102) {
                model_.add_event(now_ - 102000, Lane::Strobe, Edge::On, 1600);
            } else if (s == 100) {
                model_.add_event(now_ - 100400, Lane::Strobe, Edge::Off);
            } else if (s == 60) {
                model_.add_event(now_ - 60000, Lane::Writes, Edge::Mark, 21, 0x7B, 1);
            }
            model_.add_fault_read(t, s == 100 ? 0x80 : 0, 0xFF);
            model_.add_sample(t + 5, Reading::Flz710Adc, 8 + s % 3);
            model_.add_sample(t + 6, Reading::Flz710LowBattery, 800);
        }
        chart().refresh();
    }
    QPoint at(Millis time) { return QPoint(chart().lane_position(Lane::Strobe, time).x(), chart().viewport()->height() / 2); }

    TimelineModel model_;
    Millis now_ = 0;
    std::unique_ptr<TimelineWindow> window_;
};

TEST_F(TimelineView, FollowsTheNewestFiveMinutesUntilTheUserZoomsOrPans)
{
    EXPECT_EQ(window_->windowTitle(), "FLZ7XX Timeline");
    EXPECT_TRUE(chart().following());
    EXPECT_TRUE(window_->FollowButton->isChecked());
    EXPECT_EQ(chart().range_to() - chart().range_from(), 5 * kMinute);
    EXPECT_LE(std::llabs(chart().range_to() - TimelineModel::now()), 2000);
    // New records move a following view along, a little later.
    const int before = chart().refresh_count();
    model_.add_sample(TimelineModel::now() + 3000, Reading::Flz710Adc, 9);
    ASSERT_TRUE(runUntil([&] { return chart().refresh_count() > before; }, 5000));
    EXPECT_GE(chart().range_to(), model_.newest());

    // The wheel narrows the span around the time under the pointer and stops following.
    const Millis under = chart().time_at(at(now_ - 2 * kMinute).x());
    QWheelEvent up(at(now_ - 2 * kMinute), chart().viewport()->mapToGlobal(at(now_ - 2 * kMinute)), QPoint(),
                   QPoint(0, 240), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(chart().viewport(), &up);
    EXPECT_FALSE(chart().following());
    EXPECT_FALSE(window_->FollowButton->isChecked());
    const Millis span = chart().range_to() - chart().range_from();
    EXPECT_NEAR(double(span), 5.0 * kMinute / 1.5625, 1000.0);
    EXPECT_NEAR(double(chart().time_at(at(now_ - 2 * kMinute).x())), double(under), double(span) / 200);

    // One click goes back to following the last five minutes.
    QTest::mouseClick(window_->FollowButton, Qt::LeftButton);
    EXPECT_TRUE(chart().following());
    EXPECT_EQ(chart().range_to() - chart().range_from(), 5 * kMinute);
    // A second click pauses where it is.
    QTest::mouseClick(window_->FollowButton, Qt::LeftButton);
    EXPECT_FALSE(chart().following());
    EXPECT_EQ(chart().range_to() - chart().range_from(), 5 * kMinute);
}

TEST_F(TimelineView, DragPansAndShiftDragZoomsToTheRangeBox)
{
    feed_run();
    QWidget* area = chart().viewport();
    const int y = area->height() / 2;
    const Millis from = chart().range_from();
    const Millis to = chart().range_to();
    // Dragging to the right shows earlier times by as much as the pointer moved.
    const QPoint start = at(now_ - 3 * kMinute);
    const QPoint end = at(now_ - 2 * kMinute);
    QTest::mousePress(area, Qt::LeftButton, Qt::NoModifier, start);
    QMouseEvent move(QEvent::MouseMove, QPointF(end.x(), y), area->mapToGlobal(QPointF(end.x(), y)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(area, &move);
    QTest::mouseRelease(area, Qt::LeftButton, Qt::NoModifier, end);
    EXPECT_FALSE(chart().following());
    EXPECT_NEAR(double(chart().range_from()), double(from - kMinute), 2000.0);
    EXPECT_NEAR(double(chart().range_to()), double(to - kMinute), 2000.0);

    // Shift and drag: the box's edges become the span.
    const Millis a = chart().time_at(at(now_ - 4 * kMinute).x());
    const Millis b = chart().time_at(at(now_ - 3 * kMinute - 30000).x());
    QTest::mousePress(area, Qt::LeftButton, Qt::ShiftModifier, at(now_ - 4 * kMinute));
    QMouseEvent box(QEvent::MouseMove, QPointF(at(b).x(), y), area->mapToGlobal(QPointF(at(b).x(), y)), Qt::NoButton,
                    Qt::LeftButton, Qt::ShiftModifier);
    QApplication::sendEvent(area, &box);
    QTest::mouseRelease(area, Qt::LeftButton, Qt::ShiftModifier, at(b));
    EXPECT_NEAR(double(chart().range_from()), double(a), 1000.0);
    EXPECT_NEAR(double(chart().range_to()), double(b), 1000.0);

    // The keys pan and zoom too; End follows again.
    const Millis left = chart().range_from();
    QTest::keyClick(&chart(), Qt::Key_Right);
    EXPECT_GT(chart().range_from(), left);
    QTest::keyClick(&chart(), Qt::Key_End);
    EXPECT_TRUE(chart().following());
}

TEST_F(TimelineView, WhatIsUnderThePointerNamesItself)
{
    feed_run();
    const struct {
        const char* what;
        QPoint where;
        const char* says;
    } cases[] = {
        {"strobe start marker", chart().lane_position(Lane::Strobe, now_ - 102000), "Strobe pulse start: 1600 ms set"},
        {"strobe end marker", chart().lane_position(Lane::Strobe, now_ - 100400), "Strobe pulse end: 1600 ms"},
        {"write tick", chart().lane_position(Lane::Writes, now_ - 60000), "FLZ710_MOD_CURSET: 0x7b"},
        {"over-voltage bar", chart().fault_position(0, now_ - 99500), "OVERVOLTAGE from "},
        {"low-battery reading", chart().reading_position(Reading::Flz710LowBattery, 800, now_ - 50000 + 6),
         "FLZ710 low-battery current (mA): 800"},
        {"an empty fault row", chart().fault_position(3, now_ - 99500), ""},
        {"an empty lane", chart().lane_position(Lane::Torch, now_ - 60000), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString text = chart().item_at(c.where);
        if (*c.says) {
            EXPECT_TRUE(text.contains(QLatin1String(c.says))) << text.toStdString();
        } else {
            EXPECT_TRUE(text.isEmpty()) << text.toStdString();
        }
    }
    // The bar's text says when it was set and how it ended.
    EXPECT_TRUE(chart().item_at(chart().fault_position(0, now_ - 99500)).contains("cleared: read as 0"));
    // The pointer itself: moving onto the marker names it under the chart.
    QTest::mouseMove(chart().viewport(), cases[0].where);
    EXPECT_TRUE(runUntil([&] { return window_->HoverLabel->text().contains("Strobe pulse start"); }, 5000))
        << window_->HoverLabel->text().toStdString();
}

// In Follow mode the view moves along under a pointer that rests on a fault bar still set: the
// bar keeps its tool tip, which keeps counting how long it has been set.
TEST_F(TimelineView, InFollowModeTheItemUnderAStillPointerKeepsItsToolTip)
{
    for (int s = 60; s > 0; --s)
        model_.add_fault_read(now_ - s * 1000, 0x80, 0xFF);
    chart().refresh();
    QTest::mouseMove(chart().viewport(), chart().fault_position(0, now_ - 30000));
    ASSERT_TRUE(runUntil([&] { return QToolTip::isVisible() && QToolTip::text().startsWith("OVERVOLTAGE since"); }, 5000));
    // The pointer rests (Qt asks for its tool tip after a while) and the view moves along.
    const int refreshed = chart().refresh_count();
    ASSERT_TRUE(runUntil([&] { return chart().refresh_count() >= refreshed + 3; }, 10000));
    EXPECT_TRUE(chart().following());
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_TRUE(QToolTip::text().startsWith("OVERVOLTAGE since")) << QToolTip::text().toStdString();
    EXPECT_EQ(QToolTip::text(), window_->HoverLabel->text());
    EXPECT_EQ(QToolTip::text(), chart().item_at(chart().viewport()->mapFromGlobal(QCursor::pos())))
        << "the tool tip names what is under the pointer now";
}

// A reading's line stops at a connection's end and starts again after it; the end is marked
// across the chart and names itself under the pointer.
TEST_F(TimelineView, AConnectionsEndBreaksEveryReadingAndIsMarked)
{
    const Millis disconnect = now_ - 120000;
    const Millis lost = now_ - 60000;
    for (Millis t = now_ - 180000; t < now_; t += 1000) {
        if (t == disconnect)
            model_.end_connection(t, ConnectionEnd::Disconnect);
        else if (t == lost)
            model_.end_connection(t, ConnectionEnd::Lost);
        else
            model_.add_sample(t, Reading::Flz710Adc, 9);
    }
    chart().refresh();
    int pieces = 0;
    for (QAbstractSeries* series : chart().chart()->series()) {
        auto* line = qobject_cast<QLineSeries*>(series);
        if (!line || !line->name().startsWith("FLZ710 ADC") || line->count() == 0)
            continue;
        ++pieces;
        const QList<QPointF> points = line->points();
        for (qsizetype i = 1; i < points.size(); ++i)
            for (Millis end : {disconnect, lost})
                EXPECT_FALSE(points[i - 1].x() < double(end) && points[i].x() > double(end))
                    << "a line drawn across the end at " << (now_ - end) << " ms ago";
    }
    EXPECT_EQ(pieces, 3);
    const int y = chart().viewport()->height() / 2;
    EXPECT_TRUE(chart().item_at(QPoint(chart().lane_position(Lane::Torch, disconnect).x(), y)).endsWith("Disconnected"));
    EXPECT_TRUE(chart().item_at(QPoint(chart().lane_position(Lane::Torch, lost).x(), y)).endsWith("Board lost"));
}

TEST_F(TimelineView, ADayShownAtOnceKeepsAFewPointsAPixel)
{
    const Millis start = now_ - 24 * 3600 * 1000LL;
    for (Millis t = start; t < now_; t += 500)
        model_.add_sample(t, Reading::Flz710Adc, double((t / 500) % 16));
    chart().set_range(start, now_);
    const double width = chart().chart()->plotArea().width();
    int points = 0;
    for (QAbstractSeries* series : chart().chart()->series()) {
        if (auto* line = qobject_cast<QLineSeries*>(series); line && line->name().startsWith("FLZ710 ADC"))
            points = static_cast<int>(line->count());
    }
    EXPECT_GT(points, width);
    EXPECT_LE(points, 2 * width + 4);  // the lowest and highest of each column, partial columns at the ends
}

TEST_F(TimelineView, AHiddenViewDoesNoWorkForNewRecords)
{
    window_->hide();
    const int before = chart().refresh_count();
    for (int i = 0; i < 50; ++i)
        model_.add_sample(now_ + i, Reading::Flz710Adc, 9);
    QTest::qWait(600);  // longer than the redraw throttle: a scheduled redraw would have run
    EXPECT_EQ(chart().refresh_count(), before);
    window_->show();
    EXPECT_GT(chart().refresh_count(), before);
}

// Each of the eight fault rows carries its name, whole, beside the row, whatever the window's
// size: from the smallest the chart allows to a large screen's.
TEST_F(TimelineView, EveryFaultRowIsLabelledWholeAtEverySize)
{
    for (const QSize size : {QSize(100, 100), QSize(1180, 688), QSize(1180, 728), QSize(1180, 760), QSize(1366, 728),
                             QSize(1920, 1040)}) {
        // The smallest is as small as the window may be made.
        window_->resize(size);
        // The chart lays itself out again from posted layout requests.
        for (int pass = 0; pass < 3; ++pass)
            QTest::qWait(0);
        SCOPED_TRACE(QStringLiteral("window %1x%2").arg(window_->width()).arg(window_->height()).toStdString());
        expectFaultRowsLabelled(chart());
    }
}

TEST_F(TimelineView, SavePictureWritesTheViewAsShownAndAFailureIsSaid)
{
    feed_run();
    QTemporaryDir folder;
    const QString path = folder.filePath("view.png");
    ASSERT_TRUE(window_->save_picture(path));
    const QImage picture(path);
    EXPECT_EQ(picture.size(), chart().size() * chart().devicePixelRatio());
    EXPECT_TRUE(window_->StatusLabel->text().startsWith("Saved "));
    EXPECT_FALSE(window_->export_csv(folder.filePath("no/such/folder/run.csv")));
    EXPECT_TRUE(window_->StatusLabel->text().startsWith("Could not write ")) << window_->StatusLabel->text().toStdString();
}

}  // namespace

// The chart's pointer and keys: what is under the pointer, the wheel's zoom, the drag's pan,
// the range box, the arrow keys.

#include "TimelineChart.h"

#include "TimelineLayout.h"
#include "TimelineModel.h"

#include <QChart>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRubberBand>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstdlib>

using namespace timeline;
using namespace timeline::layout;

namespace {

// The tolerance is this many pixels in time: at 500 ms per pixel, events within 3000 ms either
// side of the pointer are considered.
constexpr int kPickPixels = 6;  // how near a marker the pointer must be to name it
// This bounds both the time window and the squared pixel distance: `best` starts at 65, so a
// sample counts only within 8 pixels.
constexpr int kPickReadingPixels = 8;
constexpr int kPickBreakPixels = 2;

QString item_text(const Description& d)
{
    QString text = clock_text(d.time) + QStringLiteral("  ") + d.name;
    if (!d.value.isEmpty())
        text += QStringLiteral(": ") + d.value;
    return text;
}

// An open span is measured up to the current wall-clock time, clamped at zero if its start lies
// ahead of the clock.
QString span_text(const QString& name, Millis start, Millis end)
{
    if (end == kOpen)
        return QStringLiteral("%1 since %2 (%3 so far)")
            .arg(name, clock_text(start), duration_text(std::max<Millis>(0, TimelineModel::now() - start)));
    return QStringLiteral("%1 from %2 to %3 (%4)").arg(name, clock_text(start), clock_text(end), duration_text(end - start));
}

}  // namespace

// Returns the text for what lies under `pos`, or an empty string. A break spanning every row is
// checked first; then the y value picks lanes, fault rows or the reading bands. Each search starts
// at a partition_point bound, which relies on the model's buffers being sorted by time.
QString TimelineChart::item_at(const QPoint& pos) const
{
    const QRectF plot = chart()->plotArea();
    // The position goes from viewport to scene to chart coordinates, because plotArea is in chart
    // coordinates.
    const QPointF in_chart = chart()->mapFromScene(mapToScene(pos));
    if (!plot.contains(in_chart))
        return QString();
    const QPointF value = to_value(pos);
    const auto t = static_cast<Millis>(value.x());
    const double y = value.y();
    // The floor keeps a zero or negative scale from producing the pick windows below.
    const double per_px = std::max(1e-3, ms_per_pixel());

    // A connection's end, marked across every row.
    const auto& breaks = model_.breaks();
    const auto near_break = static_cast<Millis>(per_px * kPickBreakPixels);
    // The loop returns on its first pass, so the earliest break inside the window wins, not the
    // nearest one.
    for (std::size_t i = breaks.partition_point([&](const ConnectionBreak& b) { return b.time < t - near_break; });
         i < breaks.size() && breaks[i].time <= t + near_break; ++i)
        return item_text(describe(breaks[i]));

    if (y < kLaneCount) {
        // Lanes are one unit each, with lane 0 on top, so floor(y) = k maps to lane
        // kLaneCount-1-k. The clamp keeps a y below 0 inside the lanes.
        const auto lane = static_cast<Lane>(std::clamp(kLaneCount - 1 - static_cast<int>(std::floor(y)), 0, kLaneCount - 1));
        const auto tolerance = static_cast<Millis>(per_px * kPickPixels);
        const auto& events = model_.events();
        const Event* nearest = nullptr;
        for (std::size_t i = events.partition_point([&](const Event& e) { return e.time < t - tolerance; });
             i < events.size() && events[i].time <= t + tolerance; ++i) {
            // The strict comparison lets the earlier of two equally near events keep the pick.
            if (events[i].lane == lane && (!nearest || std::llabs(events[i].time - t) < std::llabs(nearest->time - t)))
                nearest = &events[i];
        }
        if (nearest)
            return item_text(describe(*nearest));
        const auto& spans = model_.lane_spans();
        // With no event near, the spans are scanned newest first, so the latest span of the lane
        // covering t wins. A miss scans the whole buffer.
        for (std::size_t i = spans.size(); i-- > 0;) {
            const LaneSpan& s = spans[i];
            if (s.lane == lane && s.start <= t && t <= s.end)
                return span_text(QLatin1String(lane_name(lane)), s.start, s.end);
        }
        return QString();
    }
    if (y >= kFaultBase && y < kFaultBase + kFaultRows) {
        // This maps rows the same way as the lanes: the top unit of the fault block is row 0.
        const int row = kFaultRows - 1 - static_cast<int>(std::floor(y - kFaultBase));
        const auto& spans = model_.fault_spans();
        for (std::size_t i = spans.size(); i-- > 0;) {
            const FaultSpan& s = spans[i];
            if (s.row != row || s.start > t || t > s.end)
                continue;
            QString text = span_text(QLatin1String(fault_span_name(s)), s.start, s.end);
            // A closed bar also gets how it ended, taken from its end description.
            if (s.end != kOpen)
                text += QStringLiteral(", ") + describe_end(s).value;
            return text;
        }
        return QString();
    }
    // kAdcBase - 0.5 is exactly where the fault rows end, so every y above them, the current band
    // included, is picked among readings. The time window narrows the candidates; then pixel
    // distance in both axes chooses the nearest reading of any kind.
    if (y >= kAdcBase - 0.5) {
        const auto tolerance = static_cast<Millis>(per_px * kPickReadingPixels);
        const auto& samples = model_.samples();
        const Sample* nearest = nullptr;
        double best = kPickReadingPixels * kPickReadingPixels + 1;
        for (std::size_t i = samples.partition_point([&](const Sample& s) { return s.time < t - tolerance; });
             i < samples.size() && samples[i].time <= t + tolerance; ++i) {
            const QPoint at = reading_position(samples[i].reading, samples[i].value, samples[i].time);
            const double dx = at.x() - pos.x();
            const double dy = at.y() - pos.y();
            if (dx * dx + dy * dy < best) {
                best = dx * dx + dy * dy;
                nearest = &samples[i];
            }
        }
        if (nearest) {
            const Description d = describe(*nearest);
            return item_text(d);
        }
    }
    return QString();
}

void TimelineChart::wheelEvent(QWheelEvent* event)
{
    const int steps = event->angleDelta().y();
    if (steps == 0)
        return;
    // Up narrows the span around the time under the pointer.
    zoom(std::pow(1.25, -steps / 120.0), time_at(static_cast<int>(event->position().x())));
    // Something else may be under the pointer now.
    update_hover(event->position().toPoint());
    event->accept();
}

void TimelineChart::mousePressEvent(QMouseEvent* event)
{
    // A right press, or a left press with Shift, draws a range; a plain left press pans; any other
    // button goes to the base view.
    const bool range = event->button() == Qt::RightButton ||
                       (event->button() == Qt::LeftButton && (event->modifiers() & Qt::ShiftModifier));
    if (!range && event->button() != Qt::LeftButton) {
        QChartView::mousePressEvent(event);
        return;
    }
    drag_ = range ? Drag::Range : Drag::Pan;
    drag_start_ = event->position().toPoint();
    // The span at the press is kept so that each move pans from it, not from the last move.
    drag_from_ = from_;
    drag_to_ = to_;
    if (range) {
        // The band starts at zero size at the press point.
        band_->setGeometry(QRect(drag_start_, QSize()));
        band_->show();
    } else {
        viewport()->setCursor(Qt::ClosedHandCursor);
    }
    event->accept();
}

void TimelineChart::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    pointer_ = pos;
    if (drag_ == Drag::Pan) {
        // A drag right moves the view earlier so the content follows the pointer. With a 60000 ms
        // span, a 600 px plot and a 100 px drag, by = -10000. The max() keeps a zero-width plot
        // from dividing by zero.
        const auto by = static_cast<Millis>(-(pos.x() - drag_start_.x()) * static_cast<double>(drag_to_ - drag_from_) /
                                            std::max(1.0, chart()->plotArea().width()));
        set_range(drag_from_ + by, drag_to_ + by);
        return;
    }
    if (drag_ == Drag::Range) {
        const QRectF plot = chart()->plotArea();
        const QPoint top = mapFromScene(chart()->mapToScene(plot.topLeft()));
        const QPoint bottom = mapFromScene(chart()->mapToScene(plot.bottomLeft()));
        // The band always covers the plot's full height; only its horizontal extent follows the
        // pointer.
        band_->setGeometry(QRect(QPoint(std::min(pos.x(), drag_start_.x()), top.y()),
                                 QPoint(std::max(pos.x(), drag_start_.x()), bottom.y())));
        return;
    }
    // Hover text is updated only while no drag is in progress.
    update_hover(pos);
    QChartView::mouseMoveEvent(event);
}

// A tip that is already showing is not shown again on every move. The hovered signal fires only
// when the text changes.
void TimelineChart::update_hover(const QPoint& pos)
{
    const QString text = item_at(pos);
    // A tool tip that went (it expires) comes back while its item is still under the pointer.
    if (text == hovered_ && (text.isEmpty() || QToolTip::isVisible()))
        return;
    const bool changed = text != hovered_;
    hovered_ = text;
    if (text.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(mapToGlobal(pos), text, this);
    if (changed)
        emit hovered(text);
}

bool TimelineChart::viewportEvent(QEvent* event)
{
    if (event->type() != QEvent::ToolTip)
        return QChartView::viewportEvent(event);
    // The scene's items carry no tool tips of their own: left to the view, this would hide the
    // one the pointer's item showed.
    const QPoint pos = static_cast<QHelpEvent*>(event)->pos();
    pointer_ = pos;
    const QString text = item_at(pos);
    if (text.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(mapToGlobal(pos), text, this);
    if (text != hovered_) {
        hovered_ = text;
        emit hovered(text);
    }
    return true;
}

// The drag ends before anything else, so a failed range still leaves the view out of drag mode.
void TimelineChart::mouseReleaseEvent(QMouseEvent* event)
{
    const Drag was = drag_;
    drag_ = Drag::None;
    viewport()->unsetCursor();
    if (was == Drag::Range) {
        band_->hide();
        const int x0 = std::min(drag_start_.x(), static_cast<int>(event->position().x()));
        const int x1 = std::max(drag_start_.x(), static_cast<int>(event->position().x()));
        // A click without a drag is not a range.
        if (x1 - x0 > 3)
            set_range(time_at(x0), time_at(x1));
    }
    // A press that started a drag owns its release, which is not passed to the base view.
    if (was != Drag::None) {
        event->accept();
        return;
    }
    QChartView::mouseReleaseEvent(event);
}

void TimelineChart::keyPressEvent(QKeyEvent* event)
{
    const Millis span = to_ - from_;
    switch (event->key()) {
    // The arrow keys pan a tenth of the span. The zoom keys scale around the middle of the span,
    // 0.8 to narrow and 1.25 to widen. Equal is accepted for Plus.
    case Qt::Key_Left: pan(-span / 10); break;
    case Qt::Key_Right: pan(span / 10); break;
    case Qt::Key_Plus:
    case Qt::Key_Equal: zoom(0.8, from_ + span / 2); break;
    case Qt::Key_Minus: zoom(1.25, from_ + span / 2); break;
    case Qt::Key_End: follow(); break;
    // Unhandled keys go to the base view and are not accepted here.
    default: QChartView::keyPressEvent(event); return;
    }
    event->accept();
}

void TimelineChart::leaveEvent(QEvent* event)
{
    pointer_.reset();
    // A signal is emitted only when something was hovered.
    if (!hovered_.isEmpty()) {
        hovered_.clear();
        emit hovered(QString());
    }
    QChartView::leaveEvent(event);
}

// The chart's drawing: what the model holds around the shown span, as the series' points.

#include "TimelineChart.h"

#include "TimelineLayout.h"
#include "TimelineModel.h"

#include <QAreaSeries>
#include <QCategoryAxis>
#include <QChart>
#include <QGraphicsLayout>
#include <QLegendMarker>
#include <QLineSeries>
#include <QScatterSeries>

#include <algorithm>
#include <limits>
#include <optional>

using namespace timeline;
using namespace timeline::layout;

namespace {

// Keeps at most the lowest and the highest point of each pixel column, in time order, so a
// day shown at once costs what its width costs.
class Thinner
{
public:
    Thinner(QList<QPointF>& out, Millis from, double ms_per_px) : out_(out), from_(from), per_px_(ms_per_px) {}
    ~Thinner() { flush(); }
    void add(double t, double y)
    {
        const auto column = static_cast<long long>((t - static_cast<double>(from_)) / per_px_);
        if (column != column_) {
            flush();
            column_ = column;
            low_ = high_ = QPointF(t, y);
            count_ = 1;
            return;
        }
        ++count_;
        if (y < low_.y())
            low_ = QPointF(t, y);
        if (y > high_.y())
            high_ = QPointF(t, y);
    }

private:
    void flush()
    {
        if (count_ == 0)
            return;
        if (count_ == 1 || low_ == high_) {
            out_.append(low_);
        } else if (low_.x() <= high_.x()) {
            out_.append(low_);
            out_.append(high_);
        } else {
            out_.append(high_);
            out_.append(low_);
        }
        count_ = 0;
    }

    QList<QPointF>& out_;
    Millis from_;
    double per_px_;
    long long column_ = std::numeric_limits<long long>::min();
    QPointF low_;
    QPointF high_;
    int count_ = 0;
};

}  // namespace

namespace {

constexpr int kDotPixels = 8;  // readings closer together than this are drawn without dots

// Replaces a series' points only when they differ: every replacement makes the chart lay the
// series out again, and a following view redraws four times a second.
void put_points(QXYSeries* series, const QList<QPointF>& points)
{
    if (series->points() != points)
        series->replace(points);
}

}  // namespace

void TimelineChart::fill_readings()
{
    const auto& samples = model_.samples();
    // The current band's scale fits what is on screen.
    double largest = 0;
    const std::size_t shown = samples.partition_point([&](const Sample& s) { return s.time < from_; });
    for (std::size_t i = shown; i < samples.size() && samples[i].time <= to_; ++i) {
        if (reading_info(samples[i].reading).milliamps)
            largest = std::max(largest, static_cast<double>(samples[i].value));
    }
    update_current_scale(largest > 0 ? largest : 1000);

    // Each reading's points in pieces: a connection's end breaks every series.
    std::vector<Millis> ends;
    const auto& breaks = model_.breaks();
    for (std::size_t i = breaks.partition_point([&](const ConnectionBreak& b) { return b.time < data_from_; });
         i < breaks.size() && breaks[i].time <= data_to_; ++i)
        ends.push_back(breaks[i].time);
    std::array<std::vector<QList<QPointF>>, kReadingCount> pieces;
    for (auto& reading : pieces)
        reading.resize(ends.size() + 1);
    {
        std::array<std::optional<Thinner>, kReadingCount> thinners;
        std::array<std::size_t, kReadingCount> piece_of{};
        std::size_t piece = 0;
        for (std::size_t i = samples.partition_point([&](const Sample& s) { return s.time < data_from_; });
             i < samples.size() && samples[i].time <= data_to_; ++i) {
            const Sample& s = samples[i];
            // A sample at a connection's end still belongs to the connection that ended.
            while (piece < ends.size() && ends[piece] < s.time)
                ++piece;
            const auto r = static_cast<std::size_t>(s.reading);
            if (!thinners[r] || piece_of[r] != piece) {
                thinners[r].reset();
                piece_of[r] = piece;
                thinners[r].emplace(pieces[r][piece], data_from_, data_per_px_);
            }
            thinners[r]->add(static_cast<double>(s.time), reading_y(s.reading, s.value));
        }
    }
    bool relist = false;
    for (int r = 0; r < kReadingCount; ++r) {
        const std::vector<QList<QPointF>>& reading = pieces[static_cast<std::size_t>(r)];
        int on_screen = 0;
        for (const QList<QPointF>& piece_points : reading)
            for (const QPointF& p : piece_points)
                on_screen += p.x() >= double(from_) && p.x() <= double(to_) ? 1 : 0;
        // Dots while they stand apart; a dense series is a line.
        const bool dots = on_screen * kDotPixels < chart()->plotArea().width();
        // Series left from more pieces are emptied, not removed: a later view may need them.
        const std::size_t existing = reading_pieces_[static_cast<std::size_t>(r)].size() + 1;
        const QList<QPointF> none;
        for (std::size_t k = 0; k < std::max(reading.size(), existing); ++k) {
            const QList<QPointF>& points = k < reading.size() ? reading[k] : none;
            if (points.isEmpty() && k >= existing)
                continue;
            QLineSeries* line = reading_piece(r, k);
            put_points(line, points);
            if (line->pointsVisible() != dots)
                line->setPointsVisible(dots);
        }
        QLineSeries* line = readings_[static_cast<std::size_t>(r)];
        // The legend names what is on screen.
        const bool listed = on_screen > 0;
        for (QLegendMarker* marker : chart()->legend()->markers(line)) {
            if (marker->isVisible() != listed) {
                marker->setVisible(listed);
                relist = true;
            }
        }
    }
    // A marker shown or hidden does not move the others by itself.
    if (relist)
        chart()->legend()->layout()->invalidate();
}

namespace {

// The step outline of the spans on one row: zero height between them, `low` to `high` within.
struct SpanOutline {
    QList<QPointF> upper;
    double low = 0;
    double high = 0;
    void add(double start, double end)
    {
        upper.append({start, low});
        upper.append({start, high});
        upper.append({end, high});
        upper.append({end, low});
    }
};

void show_outline(QAreaSeries* area, SpanOutline& outline, Millis from, Millis to)
{
    const QList<QPointF> base{{double(from), outline.low}, {double(to), outline.low}};
    if (outline.upper.isEmpty())
        outline.upper = base;
    put_points(area->upperSeries(), outline.upper);
    put_points(area->lowerSeries(), base);
}

// Adds every span that reaches into [from, to], cut to it; a span still open runs to `to`.
template <class Span, class Row>
void add_spans(const RingBuffer<Span>& spans, Millis from, Millis to, Row row_of)
{
    for (std::size_t i = 0; i < spans.size(); ++i) {
        const Span& s = spans[i];
        if (s.start > to)
            break;
        if (s.end < from)
            continue;
        row_of(s).add(double(std::max(s.start, from)), double(std::min(s.end, to)));
    }
}

}  // namespace

void TimelineChart::fill_faults()
{
    // Each row is named as the chip read last names its bit.
    bool renamed = false;
    for (int row = 0; row < kFaultRows; ++row) {
        const auto index = static_cast<std::size_t>(row);
        const QString name = QLatin1String(model_.fault_row_label(row));
        if (name != fault_labels_[index]) {
            names_axis_->replaceLabel(fault_labels_[index], name);
            faults_[index]->setName(name);
            fault_labels_[index] = name;
            names_[static_cast<std::size_t>(kLaneCount) + index].item->setText(name);
            renamed = true;
        }
    }
    if (renamed)
        place_names();
    std::array<SpanOutline, kFaultRows> rows;
    for (int row = 0; row < kFaultRows; ++row) {
        rows[static_cast<std::size_t>(row)].low = fault_centre(row) - 0.34;
        rows[static_cast<std::size_t>(row)].high = fault_centre(row) + 0.34;
    }
    add_spans(model_.fault_spans(), data_from_, data_to_,
              [&](const FaultSpan& s) -> SpanOutline& { return rows[s.row]; });
    for (int row = 0; row < kFaultRows; ++row)
        show_outline(faults_[static_cast<std::size_t>(row)], rows[static_cast<std::size_t>(row)], data_from_, data_to_);
}

void TimelineChart::fill_breaks()
{
    // A mark two pixels wide across every row, at each connection's end.
    std::array<SpanOutline, 2> marks;
    for (SpanOutline& mark : marks) {
        mark.low = 0;
        mark.high = kTop;
    }
    const double width = 2 * data_per_px_;
    const auto& breaks = model_.breaks();
    for (std::size_t i = breaks.partition_point([&](const ConnectionBreak& b) { return b.time < data_from_; });
         i < breaks.size() && breaks[i].time <= data_to_; ++i) {
        const double t = double(breaks[i].time);
        marks[breaks[i].how == ConnectionEnd::Lost ? 1 : 0].add(t - width / 2, t + width / 2);
    }
    for (std::size_t how = 0; how < marks.size(); ++how)
        show_outline(breaks_[how], marks[how], data_from_, data_to_);
}

void TimelineChart::fill_lanes()
{
    std::array<SpanOutline, kLaneCount> outlines;
    for (int lane = 0; lane < kLaneCount; ++lane) {
        outlines[static_cast<std::size_t>(lane)].low = lane_centre(static_cast<Lane>(lane)) - 0.2;
        outlines[static_cast<std::size_t>(lane)].high = lane_centre(static_cast<Lane>(lane)) + 0.2;
    }
    add_spans(model_.lane_spans(), data_from_, data_to_,
              [&](const LaneSpan& s) -> SpanOutline& { return outlines[static_cast<std::size_t>(s.lane)]; });

    // Markers one per pixel column and kind at most: a slider drag writes many times a second.
    std::array<QList<QPointF>, kLaneCount> on;
    std::array<QList<QPointF>, kLaneCount> off;
    std::array<long long, kLaneCount * 2> last_column;
    last_column.fill(std::numeric_limits<long long>::min());
    const auto& events = model_.events();
    for (std::size_t i = events.partition_point([&](const Event& e) { return e.time < data_from_; });
         i < events.size() && events[i].time <= data_to_; ++i) {
        const Event& e = events[i];
        const auto lane = static_cast<std::size_t>(e.lane);
        const bool ending = e.edge == Edge::Off;
        const auto column = static_cast<long long>(static_cast<double>(e.time - data_from_) / data_per_px_);
        long long& last = last_column[lane * 2 + (ending ? 1 : 0)];
        if (column == last)
            continue;
        last = column;
        (ending ? off : on)[lane].append({double(e.time), lane_centre(e.lane)});
    }
    for (int lane = 0; lane < kLaneCount; ++lane) {
        LaneSeries& s = lanes_[static_cast<std::size_t>(lane)];
        if (s.spans)
            show_outline(s.spans, outlines[static_cast<std::size_t>(lane)], data_from_, data_to_);
        put_points(s.on, on[static_cast<std::size_t>(lane)]);
        if (s.off)
            put_points(s.off, off[static_cast<std::size_t>(lane)]);
    }
}

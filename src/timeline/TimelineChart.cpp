#include "TimelineChart.h"

#include "TimelineModel.h"

#include <QAreaSeries>
#include <QCategoryAxis>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QKeyEvent>
#include <QLegendMarker>
#include <QLineSeries>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRubberBand>
#include <QScatterSeries>
#include <QTimer>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace timeline;

namespace {

// The vertical layout, in the chart's value units: the lanes at the bottom (one unit each,
// the strobe on top), the fault rows above them, the ADC band, the current band on top.
constexpr double kFaultBase = kLaneCount + 0.5;
constexpr double kAdcBase = kFaultBase + kFaultRows + 0.5;
constexpr double kAdcHeight = 4.0;
constexpr double kAdcLargest = 15.0;  // the converter's four bits
constexpr double kCurrentBase = kAdcBase + kAdcHeight + 0.5;
constexpr double kCurrentHeight = 7.0;
constexpr double kTop = kCurrentBase + kCurrentHeight + 0.4;
constexpr double kCurrentStep = 250.0;  // mA between the current band's ticks

constexpr int kPickPixels = 6;      // how near a marker the pointer must be to name it
constexpr int kPickReadingPixels = 8;
constexpr int kRedrawMs = 250;      // at most four redraws a second after new records

double lane_centre(Lane lane) { return kLaneCount - 1 - static_cast<int>(lane) + 0.5; }
double fault_centre(int row) { return kFaultBase + (kFaultRows - 1 - row) + 0.5; }

const QColor kFaultColor(0xD6, 0x45, 0x41);
struct LaneStyle {
    QColor span;
    QColor marker;
};
const LaneStyle kLaneStyles[kLaneCount] = {
    {QColor(0xF5, 0xA6, 0x23, 150), QColor(0xC0, 0x6A, 0x00)},  // strobe
    {QColor(0x7F, 0xB3, 0xE6, 150), QColor(0x1A, 0x69, 0xB3)},  // torch
    {QColor(0x8C, 0xCF, 0xA8, 150), QColor(0x1E, 0x7E, 0x4A)},  // TxMask
    {QColor(0xC3, 0x9B, 0xD3, 150), QColor(0x7D, 0x3C, 0x98)},  // strobe PWM
    {QColor(0xC3, 0x9B, 0xD3, 150), QColor(0x7D, 0x3C, 0x98)},  // GPIO2 PWM
    {QColor(0xF5, 0xD0, 0x23, 150), QColor(0xA0, 0x80, 0x00)},  // SW flash
    {QColor(0, 0, 0, 0), QColor(0x55, 0x55, 0x55)},             // writes
};
const QColor kReadingColors[kReadingCount] = {QColor(0x1A, 0x69, 0xB3), QColor(0xE0, 0x7B, 0x1E),
                                              QColor(0x2E, 0x9E, 0x5B), QColor(0x8E, 0x44, 0xAD),
                                              QColor(0xE0, 0x7B, 0x1E)};

enum class Marker { Start, End, Tick };

QImage marker_image(Marker shape, const QColor& color)
{
    QImage image(14, 14, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color.darker(130), 1));
    p.setBrush(color);
    QPainterPath path;
    switch (shape) {
    case Marker::Start:  // a flag pointing forward in time
        path.moveTo(3, 1);
        path.lineTo(13, 7);
        path.lineTo(3, 13);
        path.closeSubpath();
        break;
    case Marker::End:
        p.setBrush(Qt::white);
        path.moveTo(11, 1);
        path.lineTo(1, 7);
        path.lineTo(11, 13);
        path.closeSubpath();
        break;
    case Marker::Tick:
        p.setPen(Qt::NoPen);
        path.addRect(6, 0, 2, 14);
        break;
    }
    p.drawPath(path);
    return image;
}

QString item_text(const Description& d)
{
    QString text = clock_text(d.time) + QStringLiteral("  ") + d.name;
    if (!d.value.isEmpty())
        text += QStringLiteral(": ") + d.value;
    return text;
}

QString span_text(const QString& name, Millis start, Millis end)
{
    if (end == kOpen)
        return QStringLiteral("%1 since %2 (%3 so far)")
            .arg(name, clock_text(start), duration_text(std::max<Millis>(0, TimelineModel::now() - start)));
    return QStringLiteral("%1 from %2 to %3 (%4)").arg(name, clock_text(start), clock_text(end), duration_text(end - start));
}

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

TimelineChart::TimelineChart(const TimelineModel& model, QWidget* parent)
    : QChartView(parent), model_(model)
{
    setObjectName(QStringLiteral("TimelineChart"));
    setRenderHint(QPainter::Antialiasing);
    setRubberBand(QChartView::NoRubberBand);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(true);
    setMinimumSize(720, 460);
    build_chart();

    redraw_ = new QTimer(this);
    redraw_->setSingleShot(true);
    redraw_->setInterval(kRedrawMs);
    connect(redraw_, &QTimer::timeout, this, &TimelineChart::refresh);
    clock_ = new QTimer(this);
    clock_->setInterval(1000);
    connect(clock_, &QTimer::timeout, this, &TimelineChart::refresh);
    connect(&model_, &TimelineModel::changed, this, &TimelineChart::schedule);
    band_ = new QRubberBand(QRubberBand::Rectangle, viewport());

    to_ = std::max(TimelineModel::now(), model_.newest());
    from_ = to_ - kFollowSpan;
}

TimelineChart::~TimelineChart() = default;

void TimelineChart::build_chart()
{
    auto* c = new QChart;
    c->setAnimationOptions(QChart::NoAnimation);
    c->setBackgroundRoundness(0);
    c->setMargins(QMargins(6, 6, 6, 6));
    c->legend()->setAlignment(Qt::AlignTop);
    c->legend()->setFont(QFont(QStringLiteral("Barlow"), 9));

    time_axis_ = new QDateTimeAxis;
    time_axis_->setFormat(QStringLiteral("HH:mm:ss"));
    time_axis_->setLabelsFont(QFont(QStringLiteral("Barlow"), 8));
    time_axis_->setGridLinePen(QPen(QColor(0xE4, 0xE4, 0xE4)));
    c->addAxis(time_axis_, Qt::AlignBottom);

    const QFont axis_font(QStringLiteral("Barlow Semi Condensed SemiBold"), 8);
    names_axis_ = new QCategoryAxis;
    names_axis_->setLabelsPosition(QCategoryAxis::AxisLabelsPositionCenter);
    names_axis_->setLabelsFont(axis_font);
    names_axis_->setGridLinePen(QPen(QColor(0xEC, 0xEC, 0xEC)));
    names_axis_->setRange(0, kTop);
    // Category labels must differ from each other: the gaps are told apart by their spaces.
    for (int lane = kLaneCount - 1; lane >= 0; --lane)
        names_axis_->append(QLatin1String(lane_name(static_cast<Lane>(lane))), kLaneCount - lane);
    names_axis_->append(QStringLiteral(" "), kFaultBase);
    for (int row = kFaultRows - 1; row >= 0; --row)
        names_axis_->append(QLatin1String(fault_row_name(row)), kFaultBase + (kFaultRows - row));
    names_axis_->append(QStringLiteral("  "), kAdcBase);
    names_axis_->append(QStringLiteral("ADC value (code)"), kAdcBase + kAdcHeight);
    names_axis_->append(QStringLiteral("   "), kCurrentBase);
    names_axis_->append(QStringLiteral("Currents (mA)"), kCurrentBase + kCurrentHeight);
    names_axis_->append(QStringLiteral("    "), kTop);
    c->addAxis(names_axis_, Qt::AlignLeft);

    scale_axis_ = new QCategoryAxis;
    scale_axis_->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    scale_axis_->setLabelsFont(axis_font);
    scale_axis_->setGridLineVisible(false);
    scale_axis_->setRange(0, kTop);
    c->addAxis(scale_axis_, Qt::AlignRight);

    const auto attach = [&](QAbstractSeries* series, QAbstractAxis* y_axis) {
        c->addSeries(series);
        series->attachAxis(time_axis_);
        series->attachAxis(y_axis);
    };
    const auto unlisted = [&](QAbstractSeries* series) {
        for (QLegendMarker* marker : c->legend()->markers(series))
            marker->setVisible(false);
    };

    // Drawn in the order added: bars and spans first, the readings' lines and the markers over them.
    for (int row = 0; row < kFaultRows; ++row) {
        auto* area = new QAreaSeries(new QLineSeries(this), new QLineSeries(this));
        area->setName(QLatin1String(fault_row_name(row)));
        area->setPen(Qt::NoPen);
        area->setBrush(kFaultColor);
        attach(area, names_axis_);
        unlisted(area);
        faults_[static_cast<std::size_t>(row)] = area;
    }
    for (int lane = 0; lane < kLaneCount; ++lane) {
        LaneSeries& s = lanes_[static_cast<std::size_t>(lane)];
        const LaneStyle& style = kLaneStyles[lane];
        const QString name = QLatin1String(lane_name(static_cast<Lane>(lane)));
        if (static_cast<Lane>(lane) != Lane::Writes) {
            s.spans = new QAreaSeries(new QLineSeries(this), new QLineSeries(this));
            s.spans->setName(name);
            s.spans->setPen(Qt::NoPen);
            s.spans->setBrush(style.span);
            attach(s.spans, names_axis_);
            unlisted(s.spans);
        }
        const bool ticks = static_cast<Lane>(lane) == Lane::Writes;
        s.on = new QScatterSeries;
        s.on->setName(name);
        s.on->setMarkerSize(ticks ? 14 : 13);
        s.on->setLightMarker(marker_image(ticks ? Marker::Tick : Marker::Start, style.marker));
        attach(s.on, names_axis_);
        unlisted(s.on);
        if (!ticks) {
            s.off = new QScatterSeries;
            s.off->setName(name);
            s.off->setMarkerSize(13);
            s.off->setLightMarker(marker_image(Marker::End, style.marker));
            attach(s.off, names_axis_);
            unlisted(s.off);
        }
    }
    for (int r = 0; r < kReadingCount; ++r) {
        auto* line = new QLineSeries;
        const ReadingInfo& info = reading_info(static_cast<Reading>(r));
        line->setName(QStringLiteral("%1 (%2)").arg(QLatin1String(info.name), QLatin1String(info.unit)));
        line->setPen(QPen(kReadingColors[r], 2));
        line->setPointsVisible(true);
        line->setMarkerSize(5);
        attach(line, names_axis_);
        readings_[static_cast<std::size_t>(r)] = line;
    }
    scale_holder_ = new QLineSeries;
    attach(scale_holder_, scale_axis_);
    unlisted(scale_holder_);

    setChart(c);
    update_current_scale(1000);
}

void TimelineChart::update_current_scale(double largest)
{
    const double top = std::max(kCurrentStep, std::ceil(largest / kCurrentStep) * kCurrentStep);
    if (top == current_top_)
        return;
    current_top_ = top;
    for (const QString& label : scale_axis_->categoriesLabels())
        scale_axis_->remove(label);
    // Each label sits at its category's end: the first ends where the ADC band begins.
    for (int code = 0; code <= static_cast<int>(kAdcLargest); code += 5)
        scale_axis_->append(QString::number(code), kAdcBase + kAdcHeight * code / kAdcLargest);
    const double step = top > 6 * kCurrentStep ? 2 * kCurrentStep : kCurrentStep;
    for (double ma = 0; ma <= top + 0.5; ma += step)
        scale_axis_->append(QStringLiteral("%1 mA").arg(ma), kCurrentBase + kCurrentHeight * ma / top);
    scale_axis_->append(QStringLiteral(" "), kTop);
    scale_axis_->setRange(0, kTop);
}

double TimelineChart::reading_y(Reading reading, double value) const
{
    if (reading_info(reading).milliamps)
        return kCurrentBase + kCurrentHeight * std::clamp(value / current_top_, 0.0, 1.0);
    return kAdcBase + kAdcHeight * std::clamp(value / kAdcLargest, 0.0, 1.0);
}

void TimelineChart::schedule()
{
    if (isVisible() && !redraw_->isActive())
        redraw_->start();
}

void TimelineChart::showEvent(QShowEvent* event)
{
    QChartView::showEvent(event);
    refresh();
    if (following_)
        clock_->start();
}

void TimelineChart::hideEvent(QHideEvent* event)
{
    QChartView::hideEvent(event);
    clock_->stop();
    redraw_->stop();
}

void TimelineChart::resizeEvent(QResizeEvent* event)
{
    QChartView::resizeEvent(event);
    if (isVisible())
        schedule();
}

double TimelineChart::ms_per_pixel() const
{
    const double width = std::max(1.0, chart()->plotArea().width());
    return static_cast<double>(to_ - from_) / width;
}

void TimelineChart::set_following(bool on)
{
    if (following_ == on)
        return;
    following_ = on;
    if (on && isVisible())
        clock_->start();
    else
        clock_->stop();
    emit followingChanged(on);
}

void TimelineChart::follow()
{
    to_ = std::max(TimelineModel::now(), model_.newest());
    from_ = to_ - kFollowSpan;
    set_following(true);
    refresh();
}

void TimelineChart::set_range(Millis from, Millis to)
{
    if (to < from)
        std::swap(from, to);
    Millis span = std::clamp(to - from, kShortestSpan, kLongestSpan);
    const Millis middle = from + (to - from) / 2;
    from_ = middle - span / 2;
    to_ = from_ + span;
    set_following(false);
    refresh();
}

void TimelineChart::zoom(double factor, Millis around)
{
    const double span = static_cast<double>(to_ - from_);
    const double share = span > 0 ? static_cast<double>(around - from_) / span : 0.5;
    const double new_span = std::clamp(span * factor, double(kShortestSpan), double(kLongestSpan));
    const auto from = static_cast<Millis>(static_cast<double>(around) - share * new_span);
    set_range(from, from + static_cast<Millis>(new_span));
}

void TimelineChart::pan(Millis by) { set_range(from_ + by, to_ + by); }

void TimelineChart::refresh()
{
    ++refreshes_;
    if (following_) {
        to_ = std::max(TimelineModel::now(), model_.newest());
        from_ = to_ - kFollowSpan;
    }
    const Millis span = to_ - from_;
    time_axis_->setFormat(span > 24 * 3600 * 1000LL ? QStringLiteral("dd.MM. HH:mm") : QStringLiteral("HH:mm:ss"));
    time_axis_->setTickCount(std::clamp(static_cast<int>(chart()->plotArea().width() / 110), 2, 12));
    time_axis_->setRange(QDateTime::fromMSecsSinceEpoch(from_), QDateTime::fromMSecsSinceEpoch(to_));
    fill_readings();
    fill_faults();
    fill_lanes();
}

void TimelineChart::fill_readings()
{
    const auto& samples = model_.samples();
    const std::size_t first = samples.partition_point([&](const Sample& s) { return s.time < from_; });
    const std::size_t last = samples.partition_point([&](const Sample& s) { return s.time <= to_; });
    double largest = 0;
    for (std::size_t i = first; i < last; ++i) {
        if (reading_info(samples[i].reading).milliamps)
            largest = std::max(largest, static_cast<double>(samples[i].value));
    }
    update_current_scale(largest > 0 ? largest : 1000);

    std::array<QList<QPointF>, kReadingCount> points;
    {
        const double per_px = std::max(1e-3, ms_per_pixel());
        std::array<std::optional<Thinner>, kReadingCount> thinners;
        for (int r = 0; r < kReadingCount; ++r)
            thinners[static_cast<std::size_t>(r)].emplace(points[static_cast<std::size_t>(r)], from_, per_px);
        for (std::size_t i = first; i < last; ++i) {
            const Sample& s = samples[i];
            thinners[static_cast<std::size_t>(s.reading)]->add(static_cast<double>(s.time),
                                                                reading_y(s.reading, s.value));
        }
    }
    for (int r = 0; r < kReadingCount; ++r) {
        QLineSeries* line = readings_[static_cast<std::size_t>(r)];
        line->replace(points[static_cast<std::size_t>(r)]);
        // The legend names what is on screen.
        const bool shown = !points[static_cast<std::size_t>(r)].isEmpty();
        for (QLegendMarker* marker : chart()->legend()->markers(line)) {
            if (marker->isVisible() != shown)
                marker->setVisible(shown);
        }
    }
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
    area->upperSeries()->replace(outline.upper);
    area->lowerSeries()->replace(base);
}

}  // namespace

void TimelineChart::fill_faults()
{
    std::array<SpanOutline, kFaultRows> rows;
    for (int row = 0; row < kFaultRows; ++row) {
        rows[static_cast<std::size_t>(row)].low = fault_centre(row) - 0.34;
        rows[static_cast<std::size_t>(row)].high = fault_centre(row) + 0.34;
    }
    const auto& spans = model_.fault_spans();
    for (std::size_t i = 0; i < spans.size(); ++i) {
        const FaultSpan& s = spans[i];
        if (s.start > to_)
            break;
        if (s.end < from_)
            continue;
        rows[s.row].add(double(std::max(s.start, from_)), double(std::min(s.end, to_)));
    }
    for (int row = 0; row < kFaultRows; ++row)
        show_outline(faults_[static_cast<std::size_t>(row)], rows[static_cast<std::size_t>(row)], from_, to_);
}

void TimelineChart::fill_lanes()
{
    std::array<SpanOutline, kLaneCount> outlines;
    for (int lane = 0; lane < kLaneCount; ++lane) {
        outlines[static_cast<std::size_t>(lane)].low = lane_centre(static_cast<Lane>(lane)) - 0.2;
        outlines[static_cast<std::size_t>(lane)].high = lane_centre(static_cast<Lane>(lane)) + 0.2;
    }
    const auto& spans = model_.lane_spans();
    for (std::size_t i = 0; i < spans.size(); ++i) {
        const LaneSpan& s = spans[i];
        if (s.start > to_)
            break;
        if (s.end < from_)
            continue;
        outlines[static_cast<std::size_t>(s.lane)].add(double(std::max(s.start, from_)), double(std::min(s.end, to_)));
    }

    // Markers one per pixel column and kind at most: a slider drag writes many times a second.
    const double per_px = std::max(1e-3, ms_per_pixel());
    const auto margin = static_cast<Millis>(per_px * kPickPixels);
    std::array<QList<QPointF>, kLaneCount> on;
    std::array<QList<QPointF>, kLaneCount> off;
    std::array<long long, kLaneCount * 2> last_column;
    last_column.fill(std::numeric_limits<long long>::min());
    const auto& events = model_.events();
    const std::size_t first = events.partition_point([&](const Event& e) { return e.time < from_ - margin; });
    for (std::size_t i = first; i < events.size(); ++i) {
        const Event& e = events[i];
        if (e.time > to_ + margin)
            break;
        const auto lane = static_cast<std::size_t>(e.lane);
        const bool ending = e.edge == Edge::Off;
        const auto column = static_cast<long long>(static_cast<double>(e.time - from_) / per_px);
        long long& last = last_column[lane * 2 + (ending ? 1 : 0)];
        if (column == last)
            continue;
        last = column;
        (ending ? off : on)[lane].append({double(e.time), lane_centre(e.lane)});
    }
    for (int lane = 0; lane < kLaneCount; ++lane) {
        LaneSeries& s = lanes_[static_cast<std::size_t>(lane)];
        if (s.spans)
            show_outline(s.spans, outlines[static_cast<std::size_t>(lane)], from_, to_);
        s.on->replace(on[static_cast<std::size_t>(lane)]);
        if (s.off)
            s.off->replace(off[static_cast<std::size_t>(lane)]);
    }
}

QPoint TimelineChart::to_viewport(Millis time, double y) const
{
    const QPointF in_chart = chart()->mapToPosition(QPointF(double(time), y), readings_[0]);
    return mapFromScene(chart()->mapToScene(in_chart));
}

QPointF TimelineChart::to_value(const QPoint& pos) const
{
    return chart()->mapToValue(chart()->mapFromScene(mapToScene(pos)), readings_[0]);
}

Millis TimelineChart::time_at(int x) const { return static_cast<Millis>(to_value(QPoint(x, 0)).x()); }

QPoint TimelineChart::lane_position(Lane lane, Millis time) const { return to_viewport(time, lane_centre(lane)); }

QPoint TimelineChart::fault_position(int row, Millis time) const { return to_viewport(time, fault_centre(row)); }

QPoint TimelineChart::reading_position(Reading reading, double value, Millis time) const
{
    return to_viewport(time, reading_y(reading, value));
}

QString TimelineChart::item_at(const QPoint& pos) const
{
    const QRectF plot = chart()->plotArea();
    const QPointF in_chart = chart()->mapFromScene(mapToScene(pos));
    if (!plot.contains(in_chart))
        return QString();
    const QPointF value = to_value(pos);
    const auto t = static_cast<Millis>(value.x());
    const double y = value.y();
    const double per_px = std::max(1e-3, ms_per_pixel());

    if (y < kLaneCount) {
        const auto lane = static_cast<Lane>(std::clamp(kLaneCount - 1 - static_cast<int>(std::floor(y)), 0, kLaneCount - 1));
        const auto tolerance = static_cast<Millis>(per_px * kPickPixels);
        const auto& events = model_.events();
        const Event* nearest = nullptr;
        for (std::size_t i = events.partition_point([&](const Event& e) { return e.time < t - tolerance; });
             i < events.size() && events[i].time <= t + tolerance; ++i) {
            if (events[i].lane == lane && (!nearest || std::llabs(events[i].time - t) < std::llabs(nearest->time - t)))
                nearest = &events[i];
        }
        if (nearest)
            return item_text(describe(*nearest));
        const auto& spans = model_.lane_spans();
        for (std::size_t i = spans.size(); i-- > 0;) {
            const LaneSpan& s = spans[i];
            if (s.lane == lane && s.start <= t && t <= s.end)
                return span_text(QLatin1String(lane_name(lane)), s.start, s.end);
        }
        return QString();
    }
    if (y >= kFaultBase && y < kFaultBase + kFaultRows) {
        const int row = kFaultRows - 1 - static_cast<int>(std::floor(y - kFaultBase));
        const auto& spans = model_.fault_spans();
        for (std::size_t i = spans.size(); i-- > 0;) {
            const FaultSpan& s = spans[i];
            if (s.row != row || s.start > t || t > s.end)
                continue;
            QString text = span_text(QLatin1String(fault_row_name(row)), s.start, s.end);
            if (s.end != kOpen)
                text += QStringLiteral(", ") + describe_end(s).value;
            return text;
        }
        return QString();
    }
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
    event->accept();
}

void TimelineChart::mousePressEvent(QMouseEvent* event)
{
    const bool range = event->button() == Qt::RightButton ||
                       (event->button() == Qt::LeftButton && (event->modifiers() & Qt::ShiftModifier));
    if (!range && event->button() != Qt::LeftButton) {
        QChartView::mousePressEvent(event);
        return;
    }
    drag_ = range ? Drag::Range : Drag::Pan;
    drag_start_ = event->position().toPoint();
    drag_from_ = from_;
    drag_to_ = to_;
    if (range) {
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
    if (drag_ == Drag::Pan) {
        const auto by = static_cast<Millis>(-(pos.x() - drag_start_.x()) * static_cast<double>(drag_to_ - drag_from_) /
                                            std::max(1.0, chart()->plotArea().width()));
        set_range(drag_from_ + by, drag_to_ + by);
        return;
    }
    if (drag_ == Drag::Range) {
        const QRectF plot = chart()->plotArea();
        const QPoint top = mapFromScene(chart()->mapToScene(plot.topLeft()));
        const QPoint bottom = mapFromScene(chart()->mapToScene(plot.bottomLeft()));
        band_->setGeometry(QRect(QPoint(std::min(pos.x(), drag_start_.x()), top.y()),
                                 QPoint(std::max(pos.x(), drag_start_.x()), bottom.y())));
        return;
    }
    const QString text = item_at(pos);
    if (text != hovered_) {
        hovered_ = text;
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(mapToGlobal(pos), text, this);
        emit hovered(text);
    }
    QChartView::mouseMoveEvent(event);
}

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
    case Qt::Key_Left: pan(-span / 10); break;
    case Qt::Key_Right: pan(span / 10); break;
    case Qt::Key_Plus:
    case Qt::Key_Equal: zoom(0.8, from_ + span / 2); break;
    case Qt::Key_Minus: zoom(1.25, from_ + span / 2); break;
    case Qt::Key_End: follow(); break;
    default: QChartView::keyPressEvent(event); return;
    }
    event->accept();
}

void TimelineChart::leaveEvent(QEvent* event)
{
    if (!hovered_.isEmpty()) {
        hovered_.clear();
        emit hovered(QString());
    }
    QChartView::leaveEvent(event);
}

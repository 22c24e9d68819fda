/*
 * Draws the timeline model on a Qt chart with one shared time axis spanning from_ to to_ and a
 * left category axis that stacks the lanes, fault rows and two reading bands. The constructor
 * builds the axes and base series once. After that, refresh recomputes the shown span (moving it
 * with the clock while following), adjusts the time axis, settles the data window and refills the
 * reading, fault, lane and break series. Model changes, resizes and the one-second clock all lead
 * to refresh; the first two go through a single-shot timer and only while shown.
 */
#include "TimelineChart.h"

#include "TimelineLayout.h"
#include "TimelineModel.h"

#include <QAreaSeries>
#include <QCategoryAxis>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QFontMetricsF>
#include <QGraphicsSimpleTextItem>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPainter>
#include <QPainterPath>
#include <QRubberBand>
#include <QScatterSeries>
#include <QTimer>

#include <algorithm>
#include <cmath>

using namespace timeline;
using namespace timeline::layout;

namespace {

constexpr int kRedrawMs = 250;  // at most four redraws a second after new records
constexpr int kNamePadding = 8;  // between a name and the plot

const QColor kFaultColor(0xD6, 0x45, 0x41);
// A connection's end: a disconnect in grey, a lost board in red.
const QColor kBreakColors[2] = {QColor(0x80, 0x80, 0x80, 170), QColor(0xC6, 0x28, 0x28, 200)};
struct LaneStyle {
    QColor span;
    QColor marker;
};
// Indexed by lane number, so the rows must stay in the order of Lane.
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

// Paints a 14-pixel square marker on a transparent background: a filled forward triangle for a
// span's start, a white-filled backward triangle for its end, or a two-pixel vertical bar for a
// write tick. The outline is the colour darkened.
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

    // Single-shot, so model changes that arrive within kRedrawMs of the first one share a single
    // refresh.
    redraw_ = new QTimer(this);
    redraw_->setSingleShot(true);
    redraw_->setInterval(kRedrawMs);
    connect(redraw_, &QTimer::timeout, this, &TimelineChart::refresh);
    // Repeats each second, but is started only while the view follows and is shown.
    clock_ = new QTimer(this);
    clock_->setInterval(1000);
    connect(clock_, &QTimer::timeout, this, &TimelineChart::refresh);
    connect(&model_, &TimelineModel::changed, this, &TimelineChart::schedule);
    band_ = new QRubberBand(QRubberBand::Rectangle, viewport());

    // Taking the later of the wall clock and the newest record keeps records stamped ahead of the
    // clock inside the first view.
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
    // Its categories draw the lines between the rows; the names are the chart's own (place_names).
    names_axis_->setLabelsVisible(false);
    // Category labels must differ from each other: the gaps are told apart by their spaces.
    for (int lane = kLaneCount - 1; lane >= 0; --lane)
        names_axis_->append(QLatin1String(lane_name(static_cast<Lane>(lane))), kLaneCount - lane);
    // Each append ends a category at the given value, so categories stack bottom to top: lane
    // kLaneCount-1 ends at 1, lane 0 ends at kLaneCount, and this blank gap rises to kFaultBase.
    names_axis_->append(QStringLiteral(" "), kFaultBase);
    // Appended from the last row, so row 0 ends at kFaultBase + kFaultRows and sits uppermost in
    // the fault block.
    for (int row = kFaultRows - 1; row >= 0; --row) {
        fault_labels_[static_cast<std::size_t>(row)] = QLatin1String(fault_row_name(row));
        names_axis_->append(fault_labels_[static_cast<std::size_t>(row)], kFaultBase + (kFaultRows - row));
    }
    names_axis_->append(QStringLiteral("  "), kAdcBase);
    names_axis_->append(QStringLiteral("ADC value (code)"), kAdcBase + kAdcHeight);
    names_axis_->append(QStringLiteral("   "), kCurrentBase);
    names_axis_->append(QStringLiteral("Currents (mA)"), kCurrentBase + kCurrentHeight);
    names_axis_->append(QStringLiteral("    "), kTop);
    c->addAxis(names_axis_, Qt::AlignLeft);
    names_font_ = axis_font;
    // Each name is a text item owned by the chart and stored with its row's centre, so place_names
    // can reposition it whenever the plot area changes.
    const auto name = [&](const QString& text, double centre) {
        auto* item = new QGraphicsSimpleTextItem(text, c);
        item->setBrush(names_axis_->labelsBrush());
        item->setFont(names_font_);
        names_.push_back({item, centre});
    };
    for (int lane = 0; lane < kLaneCount; ++lane)
        name(QLatin1String(lane_name(static_cast<Lane>(lane))), lane_centre(static_cast<Lane>(lane)));
    for (int row = 0; row < kFaultRows; ++row)
        name(QLatin1String(fault_row_name(row)), fault_centre(row));
    name(QStringLiteral("ADC value (code)"), kAdcBase + kAdcHeight / 2);
    name(QStringLiteral("Currents (mA)"), kCurrentBase + kCurrentHeight / 2);
    // The widest name at the full font sets the left margin; a name that place_names shrinks only
    // fits more easily.
    int widest = 0;
    for (const Name& n : names_)
        widest = std::max(widest, QFontMetrics(names_font_).horizontalAdvance(n.item->text()));
    // Room for the names left of the plot.
    c->setMargins(QMargins(6 + widest + kNamePadding, 6, 6, 6));
    connect(c, &QChart::plotAreaChanged, this, &TimelineChart::place_names);

    scale_axis_ = new QCategoryAxis;
    scale_axis_->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    scale_axis_->setLabelsFont(axis_font);
    scale_axis_->setGridLineVisible(false);
    scale_axis_->setRange(0, kTop);
    c->addAxis(scale_axis_, Qt::AlignRight);

    // Every series shares the one time axis; its y axis decides which bands its values fall into.
    const auto attach = [&](QAbstractSeries* series, QAbstractAxis* y_axis) {
        c->addSeries(series);
        series->attachAxis(time_axis_);
        series->attachAxis(y_axis);
    };
    // Hides a series' legend entries, so only the reading lines stay listed.
    const auto unlisted = [&](QAbstractSeries* series) {
        for (QLegendMarker* marker : c->legend()->markers(series))
            marker->setVisible(false);
    };

    // Drawn in the order added: the connections' ends under everything, bars and spans, then
    // the readings' lines and the markers over them.
    for (std::size_t how = 0; how < breaks_.size(); ++how) {
        auto* mark = new QAreaSeries(new QLineSeries(this), new QLineSeries(this));
        mark->setName(how == 0 ? QStringLiteral("Disconnected") : QStringLiteral("Board lost"));
        mark->setPen(Qt::NoPen);
        mark->setBrush(kBreakColors[how]);
        attach(mark, names_axis_);
        unlisted(mark);
        breaks_[how] = mark;
    }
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
        // The write lane shows only ticks: it gets no span area and no end markers, so its spans
        // and off stay null.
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

    // The view starts with an empty chart of its own, which setChart hands back to the caller.
    QChart* const empty = chart();
    setChart(c);
    delete empty;
    // current_top_ is still 0 here, so this call builds the right axis labels for a starting scale
    // derived from 1000 mA.
    update_current_scale(1000);
}

void TimelineChart::place_names()
{
    const QRectF plot = chart()->plotArea();
    // Every row keeps its name: on a short chart the names shrink to the rows' height, with a
    // pixel to spare above and below.
    const double row_height = plot.height() / kTop;
    QFont font = names_font_;
    // Shrinks in quarter points until a line fits the row height less two pixels. It stops at 4
    // points even if the text still does not fit.
    while (QFontMetricsF(font).height() > row_height - 2 && font.pointSizeF() > 4.0)
        font.setPointSizeF(font.pointSizeF() - 0.25);
    for (const Name& n : names_) {
        n.item->setFont(font);
        const QRectF box = n.item->boundingRect();
        // Converts an axis value to a pixel: a centre of kTop/2 lands halfway up, because y grows
        // downward from plot.bottom().
        const double y = plot.bottom() - plot.height() * n.centre / kTop;
        // Right-aligned to the plot's left edge with kNamePadding in between, and centred
        // vertically on the row.
        n.item->setPos(plot.left() - kNamePadding - box.width(), y - box.height() / 2);
    }
}

// Returns the legend series for piece 0 and creates further pieces on demand. Each new piece
// copies the first one's name, pen and markers and is hidden from the legend. Piece k lives at
// index k - 1, so k = 3 grows the vector to three and returns its last.
QLineSeries* TimelineChart::reading_piece(int reading, std::size_t k)
{
    if (k == 0)
        return readings_[static_cast<std::size_t>(reading)];
    std::vector<QLineSeries*>& pieces = reading_pieces_[static_cast<std::size_t>(reading)];
    while (pieces.size() < k) {
        const QLineSeries* first = readings_[static_cast<std::size_t>(reading)];
        auto* piece = new QLineSeries;
        piece->setName(first->name());
        piece->setPen(first->pen());
        piece->setPointsVisible(first->pointsVisible());
        piece->setMarkerSize(first->markerSize());
        chart()->addSeries(piece);
        piece->attachAxis(time_axis_);
        piece->attachAxis(names_axis_);
        for (QLegendMarker* marker : chart()->legend()->markers(piece))
            marker->setVisible(false);
        pieces.push_back(piece);
    }
    return pieces[k - 1];
}

void TimelineChart::update_current_scale(double largest)
{
    // A step above the largest current, so that it does not run along the band's top edge.
    const double top = (std::floor(largest / kCurrentStep) + 1) * kCurrentStep;
    // An unchanged top leaves the axis alone, so a steady current does not rebuild the labels on
    // each call.
    if (top == current_top_)
        return;
    current_top_ = top;
    // All categories are removed and rebuilt, the ADC ones included, because a category axis only
    // takes new categories above the last one.
    for (const QString& label : scale_axis_->categoriesLabels())
        scale_axis_->remove(label);
    // Each label sits at its category's end: the first ends where the ADC band begins.
    for (int code = 0; code <= static_cast<int>(kAdcLargest); code += 5)
        scale_axis_->append(QString::number(code), kAdcBase + kAdcHeight * code / kAdcLargest);
    // Above six steps, the labels go every second step so they stay apart. The half-unit slack
    // lets a top reached by repeated addition still get its label.
    const double step = top > 6 * kCurrentStep ? 2 * kCurrentStep : kCurrentStep;
    for (double ma = 0; ma <= top + 0.5; ma += step)
        scale_axis_->append(QStringLiteral("%1 mA").arg(ma), kCurrentBase + kCurrentHeight * ma / top);
    // A blank last category stretches the right axis to kTop, like the left one.
    scale_axis_->append(QStringLiteral(" "), kTop);
    scale_axis_->setRange(0, kTop);
}

double TimelineChart::reading_y(Reading reading, double value) const
{
    // Milliamp readings scale into the current band by current_top_, others into the ADC band by
    // kAdcLargest. Clamping pins out-of-range values to the band's edges; half of current_top_
    // lands at kCurrentBase + kCurrentHeight / 2.
    if (reading_info(reading).milliamps)
        return kCurrentBase + kCurrentHeight * std::clamp(value / current_top_, 0.0, 1.0);
    return kAdcBase + kAdcHeight * std::clamp(value / kAdcLargest, 0.0, 1.0);
}

void TimelineChart::schedule()
{
    // While the timer runs, further changes are absorbed. A hidden chart skips them, and showEvent
    // refreshes when it is shown again.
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
    // Dropping the pointer keeps refresh from naming a hover item from a position recorded before
    // hiding.
    pointer_.reset();
}

void TimelineChart::resizeEvent(QResizeEvent* event)
{
    QChartView::resizeEvent(event);
    // A new size changes the plot width, and with it the milliseconds per pixel and the tick
    // count.
    if (isVisible())
        schedule();
}

double TimelineChart::ms_per_pixel() const
{
    // At least one pixel, so a plot area not yet laid out does not cause a division by zero.
    const double width = std::max(1.0, chart()->plotArea().width());
    return static_cast<double>(to_ - from_) / width;
}

void TimelineChart::set_following(bool on)
{
    // A repeated call with the same state neither touches the clock nor emits followingChanged.
    if (following_ == on)
        return;
    following_ = on;
    // The clock runs only while following and shown; otherwise showEvent starts it later.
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
    // Example: 0 to 400 ms clamps to a span of kShortestSpan (1000) around the middle at 200,
    // giving -300 to 700.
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
    // share is where `around` sits in the span, and it is kept through the zoom. For example, a
    // span of 60000 with around 15000 past from_ gives 0.25; a factor of 0.5 then shows 30000 with
    // around 7500 past the new start.
    const double share = span > 0 ? static_cast<double>(around - from_) / span : 0.5;
    // Clamped here as well, so the start is computed for the span set_range will keep and `around`
    // stays in place.
    const double new_span = std::clamp(span * factor, double(kShortestSpan), double(kLongestSpan));
    const auto from = static_cast<Millis>(static_cast<double>(around) - share * new_span);
    set_range(from, from + static_cast<Millis>(new_span));
}

// Both ends move together, so set_range keeps the span and only shifts the middle.
void TimelineChart::pan(Millis by) { set_range(from_ + by, to_ + by); }

void TimelineChart::refresh()
{
    ++refreshes_;
    // The clock moves a following view only when no record has for a second.
    if (clock_->isActive())
        clock_->start();
    if (following_) {
        to_ = std::max(TimelineModel::now(), model_.newest());
        from_ = to_ - kFollowSpan;
    }
    const Millis span = to_ - from_;
    const QString format = span > 24 * 3600 * 1000LL ? QStringLiteral("dd.MM. HH:mm") : QStringLiteral("HH:mm:ss");
    if (time_axis_->format() != format)
        time_axis_->setFormat(format);
    // About one tick per 110 pixels, clamped to 2 to 12: a 550-pixel plot gets 5.
    const int ticks = std::clamp(static_cast<int>(chart()->plotArea().width() / 110), 2, 12);
    if (time_axis_->tickCount() != ticks)
        time_axis_->setTickCount(ticks);
    time_axis_->setRange(QDateTime::fromMSecsSinceEpoch(from_), QDateTime::fromMSecsSinceEpoch(to_));
    place_data_window();
    fill_readings();
    fill_faults();
    fill_lanes();
    // The view moved under a pointer at rest: what it rests on now names itself.
    if (pointer_ && drag_ == Drag::None && viewport()->underMouse())
        update_hover(*pointer_);
    fill_breaks();
}

void TimelineChart::place_data_window()
{
    const double per_px = std::max(1e-3, ms_per_pixel());
    // The window is kept while the shown span lies inside it and the scale is unchanged, so small
    // pans and a following view's steps reuse it.
    if (data_from_ <= from_ && to_ <= data_to_ && per_px == data_per_px_)
        return;
    // Otherwise it is re-centred with half the span as margin on each side: a 60000 ms view
    // starting at 0 gets a window from -30000 to 90000.
    const Millis half = (to_ - from_) / 2;
    data_from_ = from_ - half;
    data_to_ = to_ + half;
    data_per_px_ = per_px;
}

QPoint TimelineChart::to_viewport(Millis time, double y) const
{
    // All data series share the time and names axes, so the first reading's series serves as the
    // mapping reference, going from chart to scene to viewport coordinates.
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

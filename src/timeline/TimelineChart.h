#pragma once
// The timeline drawn with Qt Charts: one time axis for everything, the readings at the top
// (currents in mA, the ADC code below them), the eight fault rows as bars in the middle, the
// output-control lanes with their markers and the register-write ticks at the bottom, and a
// thin mark across all of them where a connection ended.
//
// It follows the newest data over the last five minutes until the user zooms (wheel, or
// Shift+drag a range box) or pans (drag, arrow keys); follow() goes back. Whatever is under
// the pointer names itself. It redraws only while shown, at most four times a second.

#include "TimelineRecords.h"

#include <QChartView>
#include <QFont>
#include <QString>

#include <array>
#include <vector>
#include <optional>
#include <vector>

class QAreaSeries;
class QCategoryAxis;
class QDateTimeAxis;
class QGraphicsSimpleTextItem;
class QLineSeries;
class QRubberBand;
class QScatterSeries;
class QTimer;
class TimelineModel;

class TimelineChart : public QChartView
{
    Q_OBJECT

public:
    static constexpr timeline::Millis kFollowSpan = 5 * 60 * 1000;
    static constexpr timeline::Millis kShortestSpan = 1000;
    static constexpr timeline::Millis kLongestSpan = 3 * 24 * 3600 * 1000LL;

    explicit TimelineChart(const TimelineModel& model, QWidget* parent = nullptr);
    ~TimelineChart() override;

    bool following() const { return following_; }
    timeline::Millis range_from() const { return from_; }
    timeline::Millis range_to() const { return to_; }

    // Back to the newest data over the last five minutes.
    void follow();
    // Shows [from, to] and stops following.
    void set_range(timeline::Millis from, timeline::Millis to);
    // Narrows (factor < 1) or widens the shown span around `around`; stops following.
    void zoom(double factor, timeline::Millis around);
    // Moves the shown span by `by` (later when positive); stops following.
    void pan(timeline::Millis by);

    // Rebuilds the series for the shown span now.
    void refresh();
    int refresh_count() const { return refreshes_; }

    // What is drawn under `pos` (viewport coordinates), as the pointer names it; empty for nothing.
    QString item_at(const QPoint& pos) const;
    // Where a time on a lane, a fault row or a reading is drawn, in viewport coordinates.
    QPoint lane_position(timeline::Lane lane, timeline::Millis time) const;
    QPoint fault_position(int row, timeline::Millis time) const;
    QPoint reading_position(timeline::Reading reading, double value, timeline::Millis time) const;
    // The time under a viewport x.
    timeline::Millis time_at(int x) const;

signals:
    void followingChanged(bool following);
    // The pointer's item changed: its text, or empty when it left every item.
    void hovered(const QString& text);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;
    // Qt asks for a tool tip where the pointer rests: the chart answers with what is there.
    bool viewportEvent(QEvent* event) override;

private:
    struct LaneSeries {
        QAreaSeries* spans = nullptr;
        QScatterSeries* on = nullptr;
        QScatterSeries* off = nullptr;
    };

    void build_chart();
    // Puts each name beside its lane, fault row or band, in a font small enough for the rows.
    void place_names();
    void schedule();
    void set_following(bool on);
    void update_current_scale(double largest);
    void place_data_window();
    // Names what is under the pointer, when that changed.
    void update_hover(const QPoint& pos);
    double reading_y(timeline::Reading reading, double value) const;
    QPoint to_viewport(timeline::Millis time, double y) const;
    QPointF to_value(const QPoint& pos) const;
    // Milliseconds per pixel of the plot area.
    double ms_per_pixel() const;

    void fill_readings();
    void fill_faults();
    void fill_lanes();
    void fill_breaks();
    // The reading's series for its k-th piece between connection ends (0: the one in the legend).
    QLineSeries* reading_piece(int reading, std::size_t k);

    const TimelineModel& model_;
    QDateTimeAxis* time_axis_ = nullptr;
    QCategoryAxis* names_axis_ = nullptr;   // left: lanes, fault rows, the reading bands
    QCategoryAxis* scale_axis_ = nullptr;   // right: the readings' scales
    std::array<QLineSeries*, timeline::kReadingCount> readings_{};
    // Each reading's further pieces: a series does not break, so each connection has its own.
    std::array<std::vector<QLineSeries*>, timeline::kReadingCount> reading_pieces_;
    std::array<QAreaSeries*, 2> breaks_{};  // the marks of a disconnect and of a lost board
    std::array<QAreaSeries*, timeline::kFaultRows> faults_{};
    std::array<QString, timeline::kFaultRows> fault_labels_;  // what the names axis shows for each row
    std::array<LaneSeries, timeline::kLaneCount> lanes_{};
    QLineSeries* scale_holder_ = nullptr;   // carries the right axis
    // The left names, drawn by the chart itself: the category axis hides a label that does not
    // fit its share of the axis, or that comes near the one below it.
    struct Name {
        QGraphicsSimpleTextItem* item = nullptr;
        double centre = 0;  // in the names axis's units
    };
    std::vector<Name> names_;
    QFont names_font_;

    bool following_ = true;
    timeline::Millis from_ = 0;
    timeline::Millis to_ = 0;
    // What the series hold: the shown span and half as much again on each side, on a coarse
    // grid, so that a following view's points change with new records only, not at each redraw.
    timeline::Millis data_from_ = 0;
    timeline::Millis data_to_ = 0;
    double data_per_px_ = 1;
    double current_top_ = 0;  // mA at the top of the current band
    int refreshes_ = 0;

    QTimer* redraw_ = nullptr;  // throttles redraws after new records
    QTimer* clock_ = nullptr;   // moves a following view along while nothing arrives

    // Pointer gestures.
    enum class Drag { None, Pan, Range };
    Drag drag_ = Drag::None;
    QPoint drag_start_;
    timeline::Millis drag_from_ = 0;
    timeline::Millis drag_to_ = 0;
    QRubberBand* band_ = nullptr;
    QString hovered_;
    // Where the pointer rests over the view (viewport coordinates); none once it has left.
    std::optional<QPoint> pointer_;
};

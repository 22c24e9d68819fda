/*
 * Appends records to bounded ring buffers and passes every time through stamp, so each buffer
 * stays sorted by time. Open fault bars and lane spans are remembered by their buffer sequence
 * numbers. A later read, Off, clear or connection end closes them in place, but only while
 * holds_seq says the span is still held. Each mutator emits changed() once, after its record.
 */
#include "TimelineModel.h"

#include <QDateTime>

#include <algorithm>

using namespace timeline;

TimelineModel::TimelineModel(QObject* parent) : QObject(parent) {}

Millis TimelineModel::now() { return QDateTime::currentMSecsSinceEpoch(); }

// With newest_ at 1000, a time of 900 is stamped 1000 and a time of 1200 is stamped 1200.
Millis TimelineModel::stamp(Millis time)
{
    newest_ = std::max(newest_, time);
    return newest_;
}

void TimelineModel::add_sample(Millis time, Reading reading, double value)
{
    // The value is narrowed to float for storage.
    samples_.push({stamp(time), static_cast<float>(value), reading});
    emit changed();
}

void TimelineModel::add_fault_read(Millis time, int byte, int reported)
{
    add_fault_read(time, byte, reported, FaultNames{});
}

// Names are taken in a first pass so that a bar opened in the second pass stores this read's
// label. Only reported bits change anything. A set bit with no open bar opens one, a clear bit
// with an open bar closes it as Read, and every other case leaves the row alone.
void TimelineModel::add_fault_read(Millis time, int byte, int reported, const FaultNames& names)
{
    const Millis t = stamp(time);
    for (int row = 0; row < kFaultRows; ++row) {
        const auto index = static_cast<std::size_t>(row);
        if (names[index] && (reported & (1 << fault_row_bit(row))))
            row_names_[index] = names[index];
    }
    for (int row = 0; row < kFaultRows; ++row) {
        const int bit = 1 << fault_row_bit(row);
        if (!(reported & bit))
            continue;
        auto& open = open_fault_[static_cast<std::size_t>(row)];
        const bool set = byte & bit;
        if (set && !open) {
            open = fault_spans_.push({t, kOpen, static_cast<std::uint8_t>(row), FaultEnd::Open, fault_row_label(row)});
        } else if (!set && open) {
            // The bar may already have left the ring buffer; the row is marked closed either way.
            if (fault_spans_.holds_seq(*open)) {
                FaultSpan& span = fault_spans_.at_seq(*open);
                span.end = t;
                span.how = FaultEnd::Read;
            }
            open.reset();
        }
    }
    emit changed();
}

void TimelineModel::clear_faults(Millis time, FaultEnd how)
{
    const Millis t = stamp(time);
    for (auto& open : open_fault_) {
        if (open && fault_spans_.holds_seq(*open)) {
            FaultSpan& span = fault_spans_.at_seq(*open);
            span.end = t;
            span.how = how;
        }
        open.reset();
    }
    emit changed();
}

// A repeated On keeps the first span's start but still replaces last_on_. For an Off on the two
// PWM lanes, the On's settings are carried over. Otherwise `a` becomes the milliseconds since the
// last On (On at 1000, Off at 3500 gives 2500), or -1 when no span was open. Every event is
// pushed, whatever its edge.
void TimelineModel::add_event(Millis time, Lane lane, Edge edge, int a, int b, int c)
{
    const Millis t = stamp(time);
    const auto index = static_cast<std::size_t>(lane);
    Event event{t, a, b, c, lane, edge};
    if (edge == Edge::On) {
        if (!open_lane_[index])
            open_lane_[index] = lane_spans_.push({t, kOpen, lane});
        last_on_[index] = event;
    } else if (edge == Edge::Off) {
        const std::optional<Event>& on = last_on_[index];
        const bool was_on = open_lane_[index].has_value();
        if (lane == Lane::PwmStrobe || lane == Lane::PwmGpio2) {
            if (on && was_on) {
                event.a = on->a;
                event.b = on->b;
                event.c = on->c;
            }
        } else {
            event.a = was_on && on ? static_cast<std::int32_t>(t - on->time) : -1;
        }
        if (was_on && lane_spans_.holds_seq(*open_lane_[index]))
            lane_spans_.at_seq(*open_lane_[index]).end = t;
        open_lane_[index].reset();
    }
    events_.push(event);
    emit changed();
}

const char* TimelineModel::fault_row_label(int row) const
{
    const char* name = row_names_[static_cast<std::size_t>(row)];
    return name ? name : fault_row_name(row);
}

// This closes lane spans without writing an Off event, and it leaves fault bars open.
void TimelineModel::end_connection(Millis time, ConnectionEnd how)
{
    const Millis t = stamp(time);
    for (auto& open : open_lane_) {
        if (open && lane_spans_.holds_seq(*open))
            lane_spans_.at_seq(*open).end = t;
        open.reset();
    }
    breaks_.push({t, how});
    emit changed();
}

bool TimelineModel::lane_on(Lane lane) const { return open_lane_[static_cast<std::size_t>(lane)].has_value(); }

std::size_t TimelineModel::memory_bytes() const
{
    return samples_.memory_bytes() + events_.memory_bytes() + fault_spans_.memory_bytes() +
           lane_spans_.memory_bytes() + breaks_.memory_bytes();
}

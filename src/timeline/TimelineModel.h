#pragma once
// The timeline's records, kept from start-up whether a view shows them or not, in bounded ring
// buffers: readings as samples, output-control events and register writes, the eight fault
// rows' bars, the lanes' on-times and the connections' ends. Appending is cheap; the oldest records go when a buffer
// is full. Everything runs on the GUI thread.

#include "RingBuffer.h"
#include "TimelineRecords.h"

#include <QObject>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

class TimelineModel : public QObject
{
    Q_OBJECT

public:
    // A day of FLZ710 polling, two readings a second, is 172800 samples: this keeps 36 hours.
    static constexpr std::size_t kSampleCapacity = std::size_t{1} << 18;
    static constexpr std::size_t kEventCapacity = std::size_t{1} << 16;
    static constexpr std::size_t kSpanCapacity = std::size_t{1} << 14;
    static constexpr std::size_t kBreakCapacity = std::size_t{1} << 12;
    // The most the buffers ever hold on the heap.
    static constexpr std::size_t memory_bound()
    {
        return kSampleCapacity * sizeof(timeline::Sample) + kEventCapacity * sizeof(timeline::Event) +
               kSpanCapacity * (sizeof(timeline::FaultSpan) + sizeof(timeline::LaneSpan)) +
               kBreakCapacity * sizeof(timeline::ConnectionBreak);
    }

    explicit TimelineModel(QObject* parent = nullptr);

    static timeline::Millis now();

    void add_sample(timeline::Millis time, timeline::Reading reading, double value);
    // A fault-register read: `byte` as read, `reported` the bits this chip's register reports
    // (the others keep their rows as they are, as the lamps do).
    void add_fault_read(timeline::Millis time, int byte, int reported);
    // What each row's bit means on the chip that was read, by row; none keeps the row's name.
    using FaultNames = std::array<const char*, timeline::kFaultRows>;
    void add_fault_read(timeline::Millis time, int byte, int reported, const FaultNames& names);
    // The name a fault row goes by: its bit's on the chip read last, else the row's own.
    const char* fault_row_label(int row) const;
    // The latch is let go (Clear Faults, a new connection): every bar that is open ends here.
    void clear_faults(timeline::Millis time, timeline::FaultEnd how);
    // A lane's Off ends its open span and carries what its On did (duration, PWM settings).
    void add_event(timeline::Millis time, timeline::Lane lane, timeline::Edge edge, int a = 0, int b = 0, int c = 0);

    // A disconnect or a lost board: every lane still on ends here (no Off: nothing switched it
    // off), the reading series break, and the end is marked.
    void end_connection(timeline::Millis time, timeline::ConnectionEnd how);

    bool lane_on(timeline::Lane lane) const;
    bool fault_set(int row) const { return open_fault_[static_cast<std::size_t>(row)].has_value(); }

    const RingBuffer<timeline::Sample>& samples() const { return samples_; }
    const RingBuffer<timeline::Event>& events() const { return events_; }
    const RingBuffer<timeline::FaultSpan>& fault_spans() const { return fault_spans_; }
    const RingBuffer<timeline::LaneSpan>& lane_spans() const { return lane_spans_; }
    const RingBuffer<timeline::ConnectionBreak>& breaks() const { return breaks_; }
    // The time of the newest record; 0 before the first.
    timeline::Millis newest() const { return newest_; }
    std::size_t memory_bytes() const;

signals:
    // After every record; a view that is shown schedules its redraw.
    void changed();

private:
    // Times never go back, so the buffers stay sorted: a clock set back stacks records at the
    // newest time until it has caught up.
    timeline::Millis stamp(timeline::Millis time);

    RingBuffer<timeline::Sample> samples_{kSampleCapacity};
    RingBuffer<timeline::Event> events_{kEventCapacity};
    RingBuffer<timeline::FaultSpan> fault_spans_{kSpanCapacity};
    RingBuffer<timeline::LaneSpan> lane_spans_{kSpanCapacity};
    RingBuffer<timeline::ConnectionBreak> breaks_{kBreakCapacity};
    std::array<std::optional<std::uint64_t>, timeline::kFaultRows> open_fault_;
    FaultNames row_names_{};
    std::array<std::optional<std::uint64_t>, timeline::kLaneCount> open_lane_;
    // Each lane's last On, for what its Off reports.
    std::array<std::optional<timeline::Event>, timeline::kLaneCount> last_on_;
    timeline::Millis newest_ = 0;
};

#pragma once
// What the timeline keeps: readings as samples, control-line and register events, and fault
// bars; the names they are shown and exported under.

#include <QString>

#include <cstdint>
#include <limits>

namespace timeline {

// Wall-clock time, milliseconds since 1970.
using Millis = std::int64_t;
// The end of a span that has not ended yet.
constexpr Millis kOpen = std::numeric_limits<Millis>::max();

enum class Reading : std::uint8_t { Flz710Adc, Flz710LowBattery, Flz720Led1, Flz720Led2, Flz720LowBattery };
constexpr int kReadingCount = 5;

struct ReadingInfo {
    const char* name;  // "FLZ710 ADC value"
    const char* unit;  // "mA", or "code" for a converter's raw result
    bool milliamps;
};
const ReadingInfo& reading_info(Reading reading);

// The output-control lanes, from the top of the strip down.
enum class Lane : std::uint8_t { Strobe, Torch, TxMask, PwmStrobe, PwmGpio2, SwFlash, Writes };
constexpr int kLaneCount = 7;
const char* lane_name(Lane lane);

enum class Edge : std::uint8_t {
    Mark,  // a moment: a register write
    On,    // a line, a PWM channel, a pulse or a flash starts
    Off,   // ... and ends
};

// The eight fault rows, in the order of the fault frame's lamps: row r shows bit 7 - r of the
// fault register.
constexpr int kFaultRows = 8;
const char* fault_row_name(int row);
constexpr int fault_row_bit(int row) { return 7 - row; }

enum class FaultEnd : std::uint8_t { Open, Read, ClearFaults, NewConnection };

struct Sample {
    Millis time;
    float value;
    Reading reading;
};

// Payload by lane and edge:
//   Strobe, SwFlash   On: a = the duration set (ms)        Off: a = ms since its On, -1 without one
//   PwmStrobe/Gpio2   On: a = Hz, b = duty code, c = duty % Off: the same of the channel's last On
//   Writes            Mark: a = command, b = byte, c = 1 sent, 0 not sent
struct Event {
    Millis time;
    std::int32_t a;
    std::int32_t b;
    std::int32_t c;
    Lane lane;
    Edge edge;
};

// A fault bit set from `start` until `end` (kOpen while it still is); row is the fault row.
struct FaultSpan {
    Millis start;
    Millis end;
    std::uint8_t row;
    FaultEnd how;
    // What the bit means on the chip that reported it; none: the row's own name.
    const char* name = nullptr;
};
// The name a bar goes by.
inline const char* fault_span_name(const FaultSpan& span) { return span.name ? span.name : fault_row_name(span.row); }

// A lane's on-time: a line on, a PWM channel running, a pulse or a flash.
struct LaneSpan {
    Millis start;
    Millis end;
    Lane lane;
};

// A connection's end: every lane ends and every reading series breaks there.
enum class ConnectionEnd : std::uint8_t { Disconnect, Lost };
struct ConnectionBreak {
    Millis time;
    ConnectionEnd how;
};

// One exported line, and what the pointer names: time, kind, name, value.
struct Description {
    Millis time;
    QString kind;
    QString name;
    QString value;
};
Description describe(const Sample& sample);
Description describe(const Event& event);
Description describe(const ConnectionBreak& end);
Description describe_start(const FaultSpan& span);
// Only for a span that has ended.
Description describe_end(const FaultSpan& span);

// "10:31:02.120" in local time.
QString clock_text(Millis time);
// "2026-01-02T03:04:05.006+01:00", local time with its offset.
QString iso_text(Millis time);

// The same for many times in a row, as an export writes them: the zone's offset is looked up
// once a quarter of an hour (every change of offset falls on one), the rest is arithmetic.
class IsoClock
{
public:
    QString text(Millis time);

private:
    Millis quarter_ = -1;
    int offset_seconds_ = 0;
    QString suffix_;  // "+01:00"
};
// "1.6 s", "250 ms", "3 min 05 s"
QString duration_text(Millis ms);

}  // namespace timeline

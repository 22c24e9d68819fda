/*
 * Turns the timeline's samples, lane events, connection breaks and fault spans into Description
 * rows (time, kind, name, value text), and formats times and durations for display and export. The
 * name tables are indexed by enum value, so their order must match the Reading and Lane enums in
 * the header. IsoClock builds local ISO times by hand. It caches the zone offset per quarter hour
 * and converts the rest with integer day arithmetic in civil_from_days, so only the offset lookup
 * touches QDateTime.
 */
#include "TimelineRecords.h"

#include "CommandTable.h"

#include <QDateTime>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace timeline {

namespace {

// Rows follow the order of the Reading enum, since reading_info indexes this array by the enum's
// value.
constexpr std::array<ReadingInfo, kReadingCount> kReadings{{
    {"FLZ710 ADC value", "code", false},
    {"FLZ710 low-battery current", "mA", true},
    {"FLZ720 LED1 flash current read back", "mA", true},
    {"FLZ720 LED2 flash current read back", "mA", true},
    {"FLZ720 low-battery current", "mA", true},
}};

// In Lane enum order, because lane_name indexes by the enum value; describe also takes the PWM
// event names from here, giving names such as "Strobe PWM on".
constexpr std::array<const char*, kLaneCount> kLanes{"Strobe", "Torch", "TxMask", "Strobe PWM",
                                                     "GPIO2 PWM", "SW flash", "Writes"};

// The lamps' own names; a chip's fault read names the rows as that chip's fault bits.
constexpr std::array<const char*, kFaultRows> kFaultRowNames{
    "OVERVOLTAGE", "SHORT CIRCUIT", "OVER TEMPERATURE",    "TIMEOUT",
    "TXMASK1",     "TXMASK2",       "INDUCTOR PEAK LIMIT", "DC CURRENT LIMIT"};

QString number_text(float value)
{
    // Whole codes and 12.5 mA steps both print without a trailing ".0".
    return QString::number(static_cast<double>(value), 'g', 10);
}

// Per the Event payload, a is the frequency, b the duty code and c the duty percent: a = 1000, b =
// 128, c = 50 gives "1000 Hz, duty 50 % (128)".
QString pwm_text(const Event& e)
{
    // A zero frequency leaves the value empty.
    if (e.a == 0)
        return QString();
    return QStringLiteral("%1 Hz, duty %2 % (%3)").arg(e.a).arg(e.c).arg(e.b);
}

}  // namespace

const ReadingInfo& reading_info(Reading reading) { return kReadings[static_cast<std::size_t>(reading)]; }

const char* lane_name(Lane lane) { return kLanes[static_cast<std::size_t>(lane)]; }

const char* fault_row_name(int row) { return kFaultRowNames[static_cast<std::size_t>(row)]; }

Description describe(const Sample& sample)
{
    const ReadingInfo& info = reading_info(sample.reading);
    return {sample.time, QStringLiteral("reading"),
            QStringLiteral("%1 (%2)").arg(QLatin1String(info.name), QLatin1String(info.unit)),
            number_text(sample.value)};
}

Description describe(const Event& e)
{
    // Kind, name and value start empty; every lane fills kind and name, but only some set a value,
    // so the others export an empty value.
    Description d{e.time, {}, {}, {}};
    const bool on = e.edge == Edge::On;
    switch (e.lane) {
    case Lane::Strobe:
        d.kind = QStringLiteral("strobe");
        d.name = on ? QStringLiteral("Strobe pulse start") : QStringLiteral("Strobe pulse end");
        // On carries the duration set: a > 0 prints as "40 ms set", zero or less as "no timer".
        // Off carries the ms since its On, and a = -1 (no On before it) leaves the value empty.
        if (on)
            d.value = e.a > 0 ? QStringLiteral("%1 ms set").arg(e.a) : QStringLiteral("no timer");
        else if (e.a >= 0)
            d.value = QStringLiteral("%1 ms").arg(e.a);
        break;
    case Lane::Torch:
        d.kind = QStringLiteral("torch");
        d.name = on ? QStringLiteral("Torch on") : QStringLiteral("Torch off");
        break;
    case Lane::TxMask:
        d.kind = QStringLiteral("txmask");
        d.name = on ? QStringLiteral("TxMask on") : QStringLiteral("TxMask off");
        break;
    case Lane::PwmStrobe:
    case Lane::PwmGpio2:
        d.kind = QStringLiteral("pwm");
        d.name = QStringLiteral("%1 %2").arg(QLatin1String(lane_name(e.lane)), on ? QLatin1String("on") : QLatin1String("off"));
        d.value = pwm_text(e);
        break;
    case Lane::SwFlash:
        d.kind = QStringLiteral("sw-flash");
        d.name = on ? QStringLiteral("SW flash start") : QStringLiteral("SW flash end");
        // Unlike the strobe, a flash start always shows its duration; an end shows its elapsed ms
        // unless a is -1.
        if (on || e.a >= 0)
            d.value = QStringLiteral("%1 ms").arg(e.a);
        break;
    case Lane::Writes: {
        d.kind = QStringLiteral("write");
        // A command code without a name falls back to its number. The byte prints as two
        // lower-case hex digits, so b = 10 gives "0x0a", with " not sent" appended when c is 0.
        const QString name = CommandTable::code_name(e.a);
        d.name = name.isEmpty() ? QStringLiteral("command %1").arg(e.a) : name;
        d.value = QStringLiteral("0x%1").arg(e.b, 2, 16, QLatin1Char('0'));
        if (e.c == 0)
            d.value += QStringLiteral(" not sent");
        break;
    }
    }
    return d;
}

Description describe(const ConnectionBreak& end)
{
    return {end.time, QStringLiteral("connection"),
            end.how == ConnectionEnd::Lost ? QStringLiteral("Board lost") : QStringLiteral("Disconnected"), QString()};
}

Description describe_start(const FaultSpan& span)
{
    // A chip-specific name on the span wins over the row's own name, through fault_span_name.
    return {span.start, QStringLiteral("fault"), QLatin1String(fault_span_name(span)), QStringLiteral("set")};
}

Description describe_end(const FaultSpan& span)
{
    // Each FaultEnd maps to its reason; Open maps back to "set", as at the start.
    QString how;
    switch (span.how) {
    case FaultEnd::Read: how = QStringLiteral("cleared: read as 0"); break;
    case FaultEnd::ClearFaults: how = QStringLiteral("cleared: Clear Faults"); break;
    case FaultEnd::NewConnection: how = QStringLiteral("cleared: new connection"); break;
    case FaultEnd::Open: how = QStringLiteral("set"); break;
    }
    return {span.end, QStringLiteral("fault"), QLatin1String(fault_span_name(span)), how};
}

QString clock_text(Millis time)
{
    return QDateTime::fromMSecsSinceEpoch(time).toString(QStringLiteral("HH:mm:ss.zzz"));
}

// Builds a fresh IsoClock on each call, so each call looks up the offset; writing many times in a
// row should reuse one IsoClock instead.
QString iso_text(Millis time) { return IsoClock().text(time); }

namespace {

// Rounds toward minus infinity where plain division rounds toward zero: floor_div(-1, 86400000) is
// -1, not 0. A time before 1970 therefore lands on the previous day, and its time of day stays
// positive.
Millis floor_div(Millis a, Millis b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0); }

// The proleptic Gregorian date of a day counted from 1970-01-01.
void civil_from_days(Millis days, long long& year, int& month, int& day)
{
    // Traced for days = 0: days becomes 719468, era 4, doe 135080, yoe 369, doy 306, mp 10. That
    // gives day 1, month 1 and year 369 + 1600 + 1 = 1970.
    days += 719468;
    const Millis era = floor_div(days, 146097);
    const auto doe = static_cast<long long>(days - era * 146097);
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    // mp values 10 and 11 become months 1 and 2, and the year below gains one for them.
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = yoe + era * 400 + (month <= 2 ? 1 : 0);
}

}  // namespace

QString IsoClock::text(Millis time)
{
    constexpr Millis kQuarter = 15 * 60 * 1000;
    const Millis quarter = floor_div(time, kQuarter);
    // suffix_ is empty only before the first call. This forces a lookup even for a time in quarter
    // -1, the initial quarter_.
    if (quarter != quarter_ || suffix_.isEmpty()) {
        quarter_ = quarter;
        offset_seconds_ = QDateTime::fromMSecsSinceEpoch(time).offsetFromUtc();
        // The sign is split off so that hours and minutes format as positive numbers: -16200 s
        // gives 270 minutes and "-04:30".
        const int minutes = std::abs(offset_seconds_) / 60;
        suffix_ = QStringLiteral("%1%2:%3")
                      .arg(offset_seconds_ < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                      .arg(minutes / 60, 2, 10, QLatin1Char('0'))
                      .arg(minutes % 60, 2, 10, QLatin1Char('0'));
    }
    // Shifts to local wall time first, then splits into whole days and the ms within the day,
    // which stays between 0 and 86399999 thanks to floor_div.
    const Millis local = time + Millis{offset_seconds_} * 1000;
    const Millis days = floor_div(local, 86400000);
    const Millis in_day = local - days * 86400000;
    long long year = 0;
    int month = 0;
    int day = 0;
    civil_from_days(days, year, month, day);
    char text[40];
    std::snprintf(text, sizeof text, "%04lld-%02d-%02dT%02d:%02d:%02d.%03d", year, month, day,
                  static_cast<int>(in_day / 3600000), static_cast<int>(in_day / 60000 % 60),
                  static_cast<int>(in_day / 1000 % 60), static_cast<int>(in_day % 1000));
    return QLatin1String(text) + suffix_;
}

QString duration_text(Millis ms)
{
    // Below one second, whole ms: 250 gives "250 ms".
    if (ms < 1000)
        return QStringLiteral("%1 ms").arg(ms);
    if (ms < 60 * 1000)
        return QStringLiteral("%1 s").arg(static_cast<double>(ms) / 1000.0, 0, 'f', ms < 10000 ? 2 : 1);
    const Millis seconds = ms / 1000;
    // From a minute on, seconds are truncated: 185000 gives "3 min 05 s", and 3700000 gives "1 h
    // 01 min".
    if (seconds < 3600)
        return QStringLiteral("%1 min %2 s").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1 h %2 min").arg(seconds / 3600).arg((seconds / 60) % 60, 2, 10, QLatin1Char('0'));
}

}  // namespace timeline

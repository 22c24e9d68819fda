// The timeline as CSV: one line per sample, per event and per bar's start and end, oldest
// first, as time, kind, name and value; fields quoted where they must be; a file written whole
// or not at all.
#include "TimelineCsv.h"
#include "TimelineModel.h"
#include "TestStart.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

using namespace timeline;

namespace {

// Writes the model into an in-memory buffer and fails the test if write_csv reports failure.
// Splitting on '\n' with empty parts skipped means a final newline adds no empty entry, so the
// list holds the header plus one entry per record.
QStringList csv_lines(const TimelineModel& model)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(write_csv(model, buffer));
    return QString::fromUtf8(buffer.data()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Each line without its time, and the time on its own.
struct Line {
    Millis time;
    QString rest;
};
// Splits a CSV line at its first comma only. section(',', 1) runs to the end of the line, so
// commas inside a quoted value stay in rest. The time text is parsed as ISO 8601 with milliseconds
// and its offset, so it can be compared with epoch milliseconds whatever the local zone is.
Line split(const QString& line)
{
    const QString time = line.section(QLatin1Char(','), 0, 0);
    return {QDateTime::fromString(time, Qt::ISODateWithMs).toMSecsSinceEpoch(), line.section(QLatin1Char(','), 1)};
}

TEST(TimelineCsv, ListsEveryRecordOldestFirstAsTimeKindNameValue)
{
    TimelineModel model;
    model.add_sample(T0 + 10, Reading::Flz710Adc, 9);
    model.add_event(T0 + 20, Lane::Strobe, Edge::On, 1600);
    // Byte 0x81 sets bits 7 and 0, which are the rows OVERVOLTAGE and DC CURRENT LIMIT. One read
    // therefore yields two fault lines with the same time, in row order.
    model.add_fault_read(T0 + 30, 0x81, 0xFF);
    model.add_sample(T0 + 40, Reading::Flz720Led1, 487.5);
    // The Off line reports the pulse's length from start to end: 1620 − 20 = 1600 ms.
    model.add_event(T0 + 1620, Lane::Strobe, Edge::Off);
    // The PWM value "100 Hz, duty 50 % (127)" contains a comma, so it is quoted. The Off at 3100
    // repeats the running settings.
    model.add_event(T0 + 2000, Lane::PwmStrobe, Edge::On, 100, 127, 50);
    model.add_event(T0 + 2100, Lane::Writes, Edge::Mark, 21, 0x7B, 1);
    // A last argument of 0 adds "not sent" to the value, and 1 adds nothing. Bytes are written as
    // two lower-case hex digits: 0x0A becomes "0x0a".
    model.add_event(T0 + 2200, Lane::Writes, Edge::Mark, 23, 0x0A, 0);
    // Clear Faults ends both open bars at once, which gives two "cleared" lines at the same
    // instant.
    model.clear_faults(T0 + 3000, FaultEnd::ClearFaults);
    model.add_event(T0 + 3100, Lane::PwmStrobe, Edge::Off);
    // An On with no figures gives an empty value, so the line ends with a bare comma.
    model.add_event(T0 + 3200, Lane::Torch, Edge::On);
    model.add_event(T0 + 3300, Lane::SwFlash, Edge::On, 900);

    const QStringList lines = csv_lines(model);
    ASSERT_FALSE(lines.isEmpty());
    // The header is always the first line, ahead of every record.
    EXPECT_EQ(lines.front(), "time,kind,name,value");
    const std::vector<std::pair<Millis, QString>> expected = {
        {T0 + 10, "reading,FLZ710 ADC value (code),9"},
        {T0 + 20, "strobe,Strobe pulse start,1600 ms set"},
        {T0 + 30, "fault,OVERVOLTAGE,set"},
        {T0 + 30, "fault,DC CURRENT LIMIT,set"},
        {T0 + 40, "reading,FLZ720 LED1 flash current read back (mA),487.5"},
        {T0 + 1620, "strobe,Strobe pulse end,1600 ms"},
        {T0 + 2000, "pwm,Strobe PWM on,\"100 Hz, duty 50 % (127)\""},
        {T0 + 2100, "write,FLZ710_MOD_CURSET,0x7b"},
        {T0 + 2200, "write,FLZ710_MOD_OUTMOD,0x0a not sent"},
        {T0 + 3000, "fault,OVERVOLTAGE,cleared: Clear Faults"},
        {T0 + 3000, "fault,DC CURRENT LIMIT,cleared: Clear Faults"},
        {T0 + 3100, "pwm,Strobe PWM off,\"100 Hz, duty 50 % (127)\""},
        {T0 + 3200, "torch,Torch on,"},
        {T0 + 3300, "sw-flash,SW flash start,900 ms"},
    };
    // The expected count adds one for the header. On a mismatch the whole output is printed so the
    // extra or missing line can be seen.
    ASSERT_EQ(lines.size(), static_cast<qsizetype>(expected.size() + 1)) << lines.join('\n').toStdString();
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(lines.at(static_cast<qsizetype>(i + 1)).toStdString());
        const Line line = split(lines.at(static_cast<qsizetype>(i + 1)));
        EXPECT_EQ(line.time, expected[i].first);
        EXPECT_EQ(line.rest, expected[i].second);
    }
    // The time carries its zone, so a file read elsewhere means the same instant.
    EXPECT_TRUE(lines.at(1).contains(QRegularExpression(
        QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}[+-]\\d\\d:\\d\\d,"))));
}

// Expected lines are the header, sample, disconnect, sample and lost, so the two ends land at
// indexes 2 and 4.
TEST(TimelineCsv, AConnectionsEndIsALineOfItsOwn)
{
    TimelineModel model;
    model.add_sample(T0 + 10, Reading::Flz710Adc, 9);
    model.end_connection(T0 + 20, ConnectionEnd::Disconnect);
    model.add_sample(T0 + 30, Reading::Flz710Adc, 8);
    model.end_connection(T0 + 40, ConnectionEnd::Lost);
    const QStringList lines = csv_lines(model);
    ASSERT_EQ(lines.size(), 5) << lines.join('\n').toStdString();
    EXPECT_EQ(split(lines[2]).time, T0 + 20);
    EXPECT_EQ(split(lines[2]).rest, "connection,Disconnected,");
    EXPECT_EQ(split(lines[4]).time, T0 + 40);
    EXPECT_EQ(split(lines[4]).rest, "connection,Board lost,");
}

// Only a comma, a double quote or a newline triggers quoting, and an embedded quote is doubled.
// Empty text stays an empty field, not "".
TEST(TimelineCsv, FieldsAreQuotedOnlyWhereTheyMustBe)
{
    const std::vector<std::pair<QString, QString>> cases = {
        {"plain", "plain"},
        {"", ""},
        {"a, b", "\"a, b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\nlines", "\"two\nlines\""},
    };
    for (const auto& [text, field] : cases)
        EXPECT_EQ(csv_field(text), field) << text.toStdString();
}

// 5000 samples plus the header make 5001 lines. The count of 5001 newlines shows that the last
// line ends with one as well.
TEST(TimelineCsv, AFileIsWrittenWholeOrNotAtAll)
{
    TimelineModel model;
    for (int i = 0; i < 5000; ++i)
        model.add_sample(T0 + i * 1000, Reading::Flz710LowBattery, 800);
    // QTemporaryDir removes itself and its contents when it goes out of scope.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("run.csv"));
    QString error;
    ASSERT_TRUE(save_csv(model, path, error)) << error.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().count('\n'), 5001);

    // The subfolder "missing" is never created, so the save must fail, give a reason and leave no
    // file at that path.
    const QString nowhere = folder.filePath(QStringLiteral("missing/run.csv"));
    EXPECT_FALSE(save_csv(model, nowhere, error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFile::exists(nowhere));
}

}  // namespace

namespace {

// What Qt says the local time with its offset is: the export's reference.
QString qt_iso(Millis time)
{
    // offsetFromUtc is in seconds. For example, −12600 s gives 210 minutes, which is written as
    // "-03:30", and +3600 s becomes "+01:00".
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(time);
    const int offset = local.offsetFromUtc();
    const int minutes = std::abs(offset) / 60;
    return local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) +
           QStringLiteral("%1%2:%3")
               .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
               .arg(minutes / 60, 2, 10, QLatin1Char('0'))
               .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

// The export's fast clock says what Qt says, in a zone with summer time too, across its
// changes, ends of days, months and a leap day.
TEST(TimelineCsv, TimesAreLocalWithTheirOffsetAcrossTheYear)
{
    // The caller's TZ is saved so it can be restored afterwards. A null result means TZ was unset,
    // and the restore then unsets it again.
    const QByteArray zone = qgetenv("TZ");
    for (const char* tz : {"UTC", "Europe/Berlin", "America/St_Johns"}) {
        SCOPED_TRACE(tz);
        // A fresh clock is built for each zone, after TZ is set.
        qputenv("TZ", tz);
        IsoClock clock;
        // 2026-03-29T01:00Z and 2026-10-25T01:00Z: Europe's summer time starts and ends.
        const Millis changes[] = {1774746000000, 1792890000000, 1709164800000 /* 2024-02-29 */};
        std::vector<Millis> times;
        // The step is 7 h 13 min 7 ms (25,980,007 ms), so about 3,645 probes drift across every
        // hour, minute and millisecond instead of landing on round values.
        for (Millis t = 1704067200000; t < 1798761600000; t += 7 * 3600 * 1000 + 13 * 60 * 1000 + 7)
            times.push_back(t);
        // Each zone change is probed an hour and a millisecond before, a millisecond before,
        // exactly at, a millisecond after, and just under an hour after.
        for (Millis change : changes)
            for (Millis d : {-3600001, -1, 0, 1, 3599999})
                times.push_back(change + d);
        // The probes near each change are merged into the sweep, and the clock is asked in
        // ascending time order.
        std::sort(times.begin(), times.end());
        // Proves that setting TZ took effect. Otherwise every zone would quietly compare UTC
        // against UTC.
        if (std::string(tz) == "Europe/Berlin") {
            // The zone is in force: winter and summer differ.
            ASSERT_TRUE(qt_iso(1767312000000).endsWith("+01:00")) << qt_iso(1767312000000).toStdString();
            ASSERT_TRUE(qt_iso(1783000000000).endsWith("+02:00")) << qt_iso(1783000000000).toStdString();
        }
        // Both sides are compared as std::string so that a failure prints the two texts, followed
        // by the failing instant.
        for (Millis t : times)
            ASSERT_EQ(clock.text(t).toStdString(), qt_iso(t).toStdString()) << t;
    }
    if (zone.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", zone);
}

}  // namespace

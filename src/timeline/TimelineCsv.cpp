/*
 * Writes the model's records as CSV lines in time order. Merge holds one cursor into each buffer,
 * and each call offers every cursor's next time and takes the smallest. Fault bars yield two
 * lines: their start in buffer order and their end through an index list sorted by end time.
 * write_csv pulls descriptions from Merge, turns each into four fields and writes them in chunks.
 * save_csv sends the same output through a QSaveFile, which replaces the target only on commit.
 */
#include "TimelineCsv.h"

#include "TimelineModel.h"

#include <QSaveFile>

#include <algorithm>
#include <vector>

namespace timeline {

namespace {

// Merges the buffers by time; at equal times samples come first, then events, then bars, then
// connection ends.
class Merge
{
public:
    // Only closed bars get an end line. The indices are taken once here, so the model must not
    // gain records while a Merge is in use. stable_sort keeps buffer order among bars that end at
    // the same time.
    explicit Merge(const TimelineModel& model) : model_(model)
    {
        // Bars are kept by start; their ends are listed in order of their own.
        const auto& spans = model.fault_spans();
        for (std::size_t i = 0; i < spans.size(); ++i) {
            if (spans[i].end != kOpen)
                ends_.push_back(i);
        }
        std::stable_sort(ends_.begin(), ends_.end(),
                         [&](std::size_t x, std::size_t y) { return spans[x].end < spans[y].end; });
    }

    // The next line's description; false when all are out.
    bool next(Description& d)
    {
        const auto& samples = model_.samples();
        const auto& events = model_.events();
        const auto& spans = model_.fault_spans();
        Millis best = kOpen;
        int which = -1;
        // The comparison is strict, so at equal times the source offered first keeps the line.
        // That gives the order samples, events, bar starts, bar ends, breaks.
        const auto offer = [&](bool left, Millis time, int source) {
            if (left && time < best) {
                best = time;
                which = source;
            }
        };
        // The ternary keeps an exhausted cursor from indexing past its buffer; its 0 is ignored
        // because `left` is false.
        offer(sample_ < samples.size(), sample_ < samples.size() ? samples[sample_].time : 0, 0);
        offer(event_ < events.size(), event_ < events.size() ? events[event_].time : 0, 1);
        offer(start_ < spans.size(), start_ < spans.size() ? spans[start_].start : 0, 2);
        offer(end_ < ends_.size(), end_ < ends_.size() ? spans[ends_[end_]].end : 0, 3);
        const auto& breaks = model_.breaks();
        offer(break_ < breaks.size(), break_ < breaks.size() ? breaks[break_].time : 0, 4);
        // `which` stays -1 only when every cursor is exhausted.
        switch (which) {
        case 0: d = describe(samples[sample_++]); return true;
        case 1: d = describe(events[event_++]); return true;
        case 2: d = describe_start(spans[start_++]); return true;
        case 3: d = describe_end(spans[ends_[end_++]]); return true;
        case 4: d = describe(model_.breaks()[break_++]); return true;
        default: return false;
        }
    }

private:
    const TimelineModel& model_;
    std::vector<std::size_t> ends_;
    std::size_t sample_ = 0;
    std::size_t event_ = 0;
    std::size_t start_ = 0;
    std::size_t end_ = 0;
    std::size_t break_ = 0;
};

}  // namespace

// Embedded quotes are doubled inside the surrounding quotes, so `say "hi"` becomes `"say ""hi"""`.
// Text without any of the four characters is returned unchanged.
QString csv_field(const QString& text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n')) &&
        !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// The header is written before any record. A short write counts as a failure just like a refused
// one.
bool write_csv(const TimelineModel& model, QIODevice& out)
{
    if (out.write("time,kind,name,value\n") < 0)
        return false;
    Merge merge(model);
    IsoClock clock;
    Description d;
    QByteArray chunk;
    while (merge.next(d)) {
        chunk += (clock.text(d.time) + QLatin1Char(',') + csv_field(d.kind) + QLatin1Char(',') + csv_field(d.name) +
                  QLatin1Char(',') + csv_field(d.value) + QLatin1Char('\n'))
                     .toUtf8();
        // Written in pieces: a day of samples is tens of megabytes of text.
        if (chunk.size() > (1 << 16)) {
            if (out.write(chunk) != chunk.size())
                return false;
            chunk.clear();
        }
    }
    // This flushes whatever is left below the chunk size; an empty remainder writes 0 bytes and
    // still succeeds.
    return out.write(chunk) == chunk.size();
}

// QSaveFile writes to a temporary file that replaces `path` only on commit. On any failure the old
// file stays as it was, and `error` takes the file's message.
bool save_csv(const TimelineModel& model, const QString& path, QString& error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        error = file.errorString();
        return false;
    }
    if (!write_csv(model, file) || !file.commit()) {
        error = file.errorString();
        return false;
    }
    return true;
}

}  // namespace timeline

#pragma once
// The timeline as one CSV file: a header, then a line per sample, per event and per fault
// bar's start and end, oldest first: time (ISO 8601 with the zone), kind, name, value.

#include <QString>

class QIODevice;
class TimelineModel;

namespace timeline {

// Writes every record; false when the device refused a write.
bool write_csv(const TimelineModel& model, QIODevice& out);
// The same into a file, replaced whole or not at all; `error` says why not.
bool save_csv(const TimelineModel& model, const QString& path, QString& error);
// One CSV field: quoted when it holds a comma, a quote or a line break.
QString csv_field(const QString& text);

}  // namespace timeline

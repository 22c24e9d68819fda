/*
 * Builds, from a text trace, a list of recorded requests for each request key, each with the
 * answer matched to it, and then serves replies from those lists. load() pairs each RX frame with
 * the oldest waiting TX request whose command byte is one below the answer's. It takes the chip
 * from the first device-ID answer. reply() finds the request's list and picks an entry either by
 * the recorded order or by the recorded clock.
 */
#include "TraceReplay.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <cstdint>
#include <deque>
#include <utility>

namespace {

constexpr int DEVID_RESPONSE = 6;
constexpr int FRAME_SIZE = 10;

int frame_byte(const QByteArray& bytes, int i) { return static_cast<std::uint8_t>(bytes.at(i)); }

TraceReplay::Key key_of(const QByteArray& frame)
{
    return {frame_byte(frame, 2), frame_byte(frame, 3), frame_byte(frame, 4), frame_byte(frame, 5)};
}

std::optional<int> chip_of(int devid)
{
    switch (devid) {
    case 0x22: return 710;
    case 0x21: return 715;
    case 0x18: return 720;
    default: return std::nullopt;
    }
}

}  // namespace

bool TraceReplay::load(const QString& path, QString& error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        error = QStringLiteral("cannot read the trace %1: %2").arg(path, file.errorString());
        return false;
    }
    // "  2008.450 ms  TX  AF FF 05 02 01 00 FF AF 82 00  FLZ7XX_MOD_DEVID ... read request"
    static const QRegularExpression line_pattern(
        QStringLiteral("^\\s*(\\d+(?:\\.\\d+)?) ms  (TX|RX)  ((?:[0-9A-F]{2} ){9}[0-9A-F]{2})(.*)$"));
    struct Sent {
        Key key;
        std::size_t index;  // in replies_[key].recorded
    };
    std::deque<Sent> waiting;  // requests sent and not yet answered, oldest first
    int requests = 0;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed().prepend(QLatin1Char(' '));
        const QRegularExpressionMatch match = line_pattern.match(line);
        if (!match.hasMatch())
            continue;
        const double ms = match.captured(1).toDouble();
        const QByteArray frame = QByteArray::fromHex(match.captured(3).toLatin1());
        const QString rest = match.captured(4);
        if (frame.size() != FRAME_SIZE)
            continue;
        if (match.captured(2) == QLatin1String("TX")) {
            // TX lines marked NOT SENT never reached the board, so they get no slot.
            if (rest.contains(QLatin1String("NOT SENT")))
                continue;
            // Each request gets a slot with no answer yet. The index kept in waiting lets a later
            // RX line fill that slot.
            Replies& replies = replies_[key_of(frame)];
            replies.recorded.push_back({ms, std::nullopt});
            waiting.push_back({key_of(frame), replies.recorded.size() - 1});
            ++requests;
            continue;
        }
        // Answers nobody asked for were no answer to any request.
        if (rest.contains(QLatin1String("nobody asked for")))
            continue;
        const int response = frame_byte(frame, 2);
        for (auto it = waiting.begin(); it != waiting.end(); ++it) {
            // An answer's command is its request's plus one, as DEVID_RESPONSE 6 answers request
            // 05. The oldest waiting request with that command takes the answer, so repeated
            // requests are answered in order.
            if (it->key[0] + 1 != response)
                continue;
            replies_[it->key].recorded[it->index].answer = frame;
            waiting.erase(it);
            break;
        }
        // Only the first device-ID answer sets the IDs. chip_of leaves chip_ empty for an ID
        // outside the three it knows.
        if (response == DEVID_RESPONSE && !device_id_) {
            device_id_ = frame_byte(frame, 5);
            chip_ = chip_of(*device_id_);
        }
    }
    if (requests == 0) {
        error = QStringLiteral("the trace %1 holds no request").arg(path);
        return false;
    }
    return true;
}

TraceReplay::Reply TraceReplay::reply(const QByteArray& request, double since_open_ms, bool reading)
{
    if (request.size() != FRAME_SIZE)
        return {Kind::Unseen, {}};
    const auto found = replies_.find(key_of(request));
    if (found == replies_.end())
        return {Kind::Unseen, {}};
    Replies& replies = found->second;
    const std::size_t count = replies.recorded.size();
    // Each key has at least one recording, so count - 1 is valid. Once the list is used up, next
    // equals count and the last reply repeats: with three recordings, every call after the third
    // uses index 2.
    std::size_t index = std::min(replies.next, count - 1);
    if (reading) {
        // The latest recorded reading due by now, but never one already given: a reading is
        // neither lost nor told twice when the polls drift against the recorded ones.
        std::size_t due = index;
        // Example: recordings at 0, 1000 and 2000 ms, next 0, since_open_ms 1500. due moves to 1,
        // index becomes 1, and next becomes 2.
        while (due + 1 < count && replies.recorded[due + 1].ms <= since_open_ms)
            ++due;
        index = std::max(index, due);
    }
    replies.next = std::min(index + 1, count);
    const Recorded& recorded = replies.recorded[index];
    if (!recorded.answer)
        return {Kind::Silence, {}};
    return {Kind::Answer, *recorded.answer};
}

#pragma once
// The board of a recorded frame trace (the lines flz7xx-ctl --trace and the window's Record
// trace write): each request is answered with the bytes the recorded board sent to the same
// request at the same point of the session. Settings and the device ID are answered in the
// recorded order, request by request; readings that change by themselves (faults, ADC results,
// read-backs) follow the recorded clock, so that a fault that came 40 s after the open comes
// 40 s after the open again. Answers go out as recorded, bad CRCs and failures included.

#include <QByteArray>
#include <QString>

#include <array>
#include <map>
#include <optional>
#include <vector>

class TraceReplay {
public:
    // Reads a trace; false with the reason in `error` when it cannot be read or holds no request.
    bool load(const QString& path, QString& error);

    // The chip of the recorded device-ID answer (710, 715, 720), or its ID when it is none of them.
    std::optional<int> chip() const { return chip_; }
    std::optional<int> device_id() const { return device_id_; }

    enum class Kind { Answer, Silence, Unseen };
    struct Reply {
        Kind kind;
        QByteArray bytes;  // Answer: the recorded answer frame
    };
    // What the recorded board did for `request`, `since_open_ms` after the port was opened;
    // `reading` picks the recorded clock over the recorded order.
    Reply reply(const QByteArray& request, double since_open_ms, bool reading);

    // A request frame's key: command, length, D0, D1.
    using Key = std::array<int, 4>;

private:
    struct Recorded {
        double ms;                          // when the request was sent, since the open
        std::optional<QByteArray> answer;   // nothing: the recorded board left it unanswered
    };
    struct Replies {
        std::vector<Recorded> recorded;
        std::size_t next = 0;  // the next in recorded order
    };
    std::map<Key, Replies> replies_;
    std::optional<int> chip_;
    std::optional<int> device_id_;
};

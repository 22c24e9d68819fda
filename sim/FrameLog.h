#pragma once
// One line per frame, "RX AF FF 05 02 01 00 FF AF 82 00", appended and flushed at once; with
// times, the wall-clock time follows the bytes: "... 82 00 1767312245.006" (seconds since 1970).

#include <QByteArray>

#include <string>

class FrameLog {
public:
    FrameLog() = default;
    ~FrameLog();
    FrameLog(const FrameLog&) = delete;
    FrameLog& operator=(const FrameLog&) = delete;

    bool open(const std::string& path, std::string& error);
    void stamp_times(bool on) { times_ = on; }
    void rx(const QByteArray& frame) { write("RX", frame); }
    void tx(const QByteArray& frame) { write("TX", frame); }

    static std::string format(const char* direction, const QByteArray& frame);
    // The same line with the time after the bytes, in milliseconds since 1970.
    static std::string format(const char* direction, const QByteArray& frame, long long epoch_ms);

private:
    void write(const char* direction, const QByteArray& frame);
    int fd_ = -1;
    bool times_ = false;
};

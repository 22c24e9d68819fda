#pragma once
// One line per frame, "RX AF FF 05 02 01 00 FF AF 82 00", appended and flushed at once.

#include <QByteArray>

#include <string>

class FrameLog {
public:
    FrameLog() = default;
    ~FrameLog();
    FrameLog(const FrameLog&) = delete;
    FrameLog& operator=(const FrameLog&) = delete;

    bool open(const std::string& path, std::string& error);
    void rx(const QByteArray& frame) { write("RX", frame); }
    void tx(const QByteArray& frame) { write("TX", frame); }

    static std::string format(const char* direction, const QByteArray& frame);

private:
    void write(const char* direction, const QByteArray& frame);
    int fd_ = -1;
};

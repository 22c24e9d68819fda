/*
 * Appends one text line per frame to a log file: the direction, then each byte as two upper-case
 * hex digits, and optionally the wall-clock time; rx and tx write nothing until open has
 * succeeded.
 */
#include "FrameLog.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

FrameLog::~FrameLog()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool FrameLog::open(const std::string& path, std::string& error)
{
    // O_APPEND places every write at the file's end, even when another process appends to the same
    // file; O_CLOEXEC keeps the descriptor out of child programs.
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd_ < 0)
        error = "cannot open log " + path + ": " + std::strerror(errno);
    return fd_ >= 0;
}

std::string FrameLog::format(const char* direction, const QByteArray& frame)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string line = direction;
    for (const char c : frame) {
        const auto byte = static_cast<unsigned char>(c);
        line += ' ';
        line += digits[byte >> 4];
        line += digits[byte & 0x0F];
    }
    return line + '\n';
}

// For epoch_ms 1234567 the tail is " 1234.567": whole seconds, then the milliseconds padded to
// three digits.
std::string FrameLog::format(const char* direction, const QByteArray& frame, long long epoch_ms)
{
    std::string line = format(direction, frame);
    char time[32];
    std::snprintf(time, sizeof time, " %lld.%03lld\n", epoch_ms / 1000, epoch_ms % 1000);
    // Drops the newline the plain format ended with, so the time goes before it.
    line.pop_back();
    return line + time;
}

void FrameLog::write(const char* direction, const QByteArray& frame)
{
    if (fd_ < 0)
        return;
    // One write per line, so a reader never sees half a line.
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::system_clock::now().time_since_epoch());
    const std::string line = times_ ? format(direction, frame, now.count()) : format(direction, frame);
    // A write interrupted by a signal is retried; any other failure, or a short write, is left as
    // it is.
    ssize_t n;
    do
        n = ::write(fd_, line.data(), line.size());
    while (n < 0 && errno == EINTR);
}

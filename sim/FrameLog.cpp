#include "FrameLog.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

FrameLog::~FrameLog()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool FrameLog::open(const std::string& path, std::string& error)
{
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

void FrameLog::write(const char* direction, const QByteArray& frame)
{
    if (fd_ < 0)
        return;
    // One write per line, so a reader never sees half a line.
    const std::string line = format(direction, frame);
    ssize_t n;
    do
        n = ::write(fd_, line.data(), line.size());
    while (n < 0 && errno == EINTR);
}

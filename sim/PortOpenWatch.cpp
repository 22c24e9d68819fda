/*
 * Turns opens of one file into a pollable descriptor. watch() sets an inotify open watch, the
 * caller polls fd(), and take_opened() drains the queued events. stop() closes the descriptor, and
 * so does the destructor.
 */
#include "PortOpenWatch.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

PortOpenWatch::~PortOpenWatch() { stop(); }

void PortOpenWatch::stop()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}

bool PortOpenWatch::watch(const std::string& path, std::string& error)
{
    fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ < 0 || ::inotify_add_watch(fd_, path.c_str(), IN_OPEN) < 0) {
        error = std::string("cannot watch ") + path + " for opens: " + std::strerror(errno);
        return false;
    }
    return true;
}

bool PortOpenWatch::take_opened()
{
    bool opened = false;
    alignas(inotify_event) char buffer[4096];
    // Reads until the non-blocking descriptor has nothing left. Each record is its header plus
    // `len` name bytes, so the step to the next one varies.
    for (;;) {
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return opened;
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            opened = opened || (event->mask & IN_OPEN) != 0;
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
}

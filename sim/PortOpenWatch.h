#pragma once
// Notices when the console opens the board's terminal, so that a fault can be timed from the
// opening rather than from the board's start (inotify on the terminal's device file).

#include <string>

class PortOpenWatch {
public:
    PortOpenWatch() = default;
    ~PortOpenWatch();
    PortOpenWatch(const PortOpenWatch&) = delete;
    PortOpenWatch& operator=(const PortOpenWatch&) = delete;

    // Watches `path` from now on: opens made before this call are not seen.
    bool watch(const std::string& path, std::string& error);
    // Readable when an open may have been seen; -1 while nothing is watched.
    int fd() const { return fd_; }
    // Takes the events that wait; true when one of them was an open.
    bool take_opened();
    // Watches no more.
    void stop();

private:
    int fd_ = -1;
};

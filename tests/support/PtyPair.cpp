/*
 * Opens a pseudo-terminal master in raw mode and lets the test act as the board on it: send writes
 * every byte to the master, receive polls and reads until a byte count or a deadline, and hangUp
 * closes the master. The master descriptor is the only shared state; -1 marks a failed open or a
 * closed end, and hangUp and the destructor check it, so closing twice does nothing.
 */
#include "PtyPair.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

PtyPair::PtyPair()
{
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0)
        return;
    // The slave path can only be opened once grantpt and unlockpt succeed; on failure the master
    // is closed and left at -1, so ok() is false.
    if (::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
        ::close(master_);
        master_ = -1;
        return;
    }
    slave_path_ = QString::fromLocal8Bit(::ptsname(master_));
    // Raw mode on the master's line discipline: bytes pass unchanged in both directions.
    termios tio{};
    if (::tcgetattr(master_, &tio) == 0) {
        ::cfmakeraw(&tio);
        ::tcsetattr(master_, TCSANOW, &tio);
    }
}

PtyPair::~PtyPair() { hangUp(); }

bool PtyPair::send(const QByteArray& bytes)
{
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        // A write may take fewer bytes than asked, so the loop moves on by what was taken; EINTR
        // retries.
        const ssize_t n = ::write(master_, data, static_cast<size_t>(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        left -= n;
    }
    return true;
}

QByteArray PtyPair::receive(int count, std::chrono::milliseconds deadline)
{
    QByteArray out;
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (out.size() < count) {
        // The time left is recomputed on each pass, so the whole call stays within one deadline
        // rather than one per read.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd pfd{master_, POLLIN, 0};
        if (::poll(&pfd, 1, static_cast<int>(left.count())) <= 0)
            continue;
        char buffer[256];
        // Reads the smaller of the buffer and what is still wanted, never more than count: for
        // count 300, after 256 have come it asks for 44.
        const ssize_t n = ::read(master_, buffer, sizeof buffer < size_t(count - out.size()) ? sizeof buffer : size_t(count - out.size()));
        // A read error or end of file ends the wait with what came so far.
        if (n <= 0)
            break;
        out.append(buffer, static_cast<qsizetype>(n));
    }
    return out;
}

void PtyPair::hangUp()
{
    if (master_ >= 0) {
        ::close(master_);
        master_ = -1;
    }
}

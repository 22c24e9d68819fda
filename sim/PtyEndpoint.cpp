/*
 * Gives the board a pseudo-terminal and moves its bytes. open() makes the master and keeps its own
 * slave descriptor in raw mode at 115200 baud. make_link() points a symbolic link at the slave.
 * receive() and send() move bytes through the non-blocking master, and flush() retries what send()
 * could not write yet. unplug() closes both ends and drops queued output; the destructor also
 * removes the link while it still points at this slave.
 */
#include "PtyEndpoint.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace {
std::string failure(const char* what) { return std::string(what) + ": " + std::strerror(errno); }
}  // namespace

PtyEndpoint::~PtyEndpoint()
{
    unplug();
    if (!link_.empty()) {
        // Remove the link only while it is still ours.
        std::vector<char> target(slave_path_.size() + 2);
        // The buffer is two bytes longer than the slave path, so a longer target cannot fit inside
        // it and falsely match. readlink adds no terminator, hence the explicit length n.
        const ssize_t n = ::readlink(link_.c_str(), target.data(), target.size());
        if (n >= 0 && std::string(target.data(), static_cast<std::size_t>(n)) == slave_path_)
            ::unlink(link_.c_str());
    }
}

bool PtyEndpoint::open(std::string& error)
{
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (master_ < 0) {
        error = failure("posix_openpt");
        return false;
    }
    if (::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
        error = failure("grantpt/unlockpt");
        return false;
    }
    const char* name = ::ptsname(master_);
    if (name == nullptr) {
        error = failure("ptsname");
        return false;
    }
    slave_path_ = name;
    keeper_ = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (keeper_ < 0) {
        error = failure("open slave");
        return false;
    }
    // Raw line discipline: frames pass byte for byte, no echo, no line editing.
    termios tio{};
    if (::tcgetattr(keeper_, &tio) != 0) {
        error = failure("tcgetattr");
        return false;
    }
    ::cfmakeraw(&tio);
    ::cfsetispeed(&tio, B115200);
    ::cfsetospeed(&tio, B115200);
    if (::tcsetattr(keeper_, TCSANOW, &tio) != 0) {
        error = failure("tcsetattr");
        return false;
    }
    return true;
}

bool PtyEndpoint::make_link(const std::string& path, std::string& error)
{
    if (::symlink(slave_path_.c_str(), path.c_str()) != 0) {
        struct stat st {};
        // Only an existing symbolic link is replaced. A regular file, or any other failure at the
        // path, ends in an error.
        if (errno != EEXIST || ::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode) ||
            ::unlink(path.c_str()) != 0 || ::symlink(slave_path_.c_str(), path.c_str()) != 0) {
            error = failure(("cannot link " + path).c_str());
            return false;
        }
    }
    link_ = path;
    return true;
}

bool PtyEndpoint::receive(QByteArray& bytes)
{
    bytes.clear();
    char buffer[512];
    for (;;) {
        const ssize_t n = ::read(master_, buffer, sizeof buffer);
        if (n > 0) {
            bytes.append(buffer, static_cast<qsizetype>(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // True only when reading stopped because nothing more was waiting. End of file (n == 0) or
        // any other error gives false.
        return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
}

bool PtyEndpoint::send(const QByteArray& bytes)
{
    outgoing_.append(bytes);
    return flush();
}

bool PtyEndpoint::flush()
{
    while (!outgoing_.isEmpty()) {
        const ssize_t n = ::write(master_, outgoing_.constData(), static_cast<std::size_t>(outgoing_.size()));
        if (n > 0) {
            outgoing_.remove(0, n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // EAGAIN leaves the unwritten rest queued in order and counts as success; the caller polls
        // for POLLOUT while has_pending() is true.
        return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
    return true;
}

void PtyEndpoint::unplug()
{
    if (keeper_ >= 0)
        ::close(keeper_);
    if (master_ >= 0)
        ::close(master_);
    keeper_ = master_ = -1;
    outgoing_.clear();
}

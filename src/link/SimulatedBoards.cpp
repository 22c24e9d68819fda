#include "SimulatedBoards.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace {

constexpr const char* XDG_FOLDER = "flz7xx-sim";
constexpr const char* FALLBACK_PREFIX = "flz7xx-sim-";
constexpr const char* ENTRY_SUFFIX = ".port";
constexpr const char* TEMP_SUFFIX = ".tmp";
constexpr off_t MAX_ENTRY_SIZE = 4096;

std::string why(const std::string& what) { return what + ": " + std::strerror(errno); }

// Empty when `st` is a folder only this user can change, else what is wrong with it.
std::string private_folder_problem(const struct stat& st, const std::string& path)
{
    if (S_ISLNK(st.st_mode))
        return path + " is a symbolic link";
    if (!S_ISDIR(st.st_mode))
        return path + " is not a folder";
    if (st.st_uid != ::getuid())
        return path + " belongs to another user (uid " + std::to_string(st.st_uid) + ")";
    if (st.st_mode & (S_IWGRP | S_IWOTH))
        return path + " can be written by group or others";
    return {};
}

// The folder announcements belong in, before any check of the folder itself.
std::string announcement_folder_path()
{
    const char* xdg = std::getenv("XDG_RUNTIME_DIR");
    struct stat st {};
    if (xdg && xdg[0] == '/' && ::lstat(xdg, &st) == 0 && private_folder_problem(st, xdg).empty())
        return std::string(xdg) + '/' + XDG_FOLDER;
    const char* tmp = std::getenv("TMPDIR");
    std::string base = tmp && tmp[0] == '/' ? tmp : "/tmp";
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    return base + '/' + FALLBACK_PREFIX + std::to_string(::getuid());
}

// Opens the folder for the *at() calls below and checks it through that descriptor, so that
// nothing can be swapped in between. -1 when refused (`problem` set) or absent (`problem` empty).
int open_folder(bool create, std::string& path, std::string& problem)
{
    path = announcement_folder_path();
    problem.clear();
    if (create && ::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        problem = why("cannot create " + path);
        return -1;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT && !create)
            return -1;
        struct stat st {};
        if ((errno == ELOOP || errno == ENOTDIR) && ::lstat(path.c_str(), &st) == 0)
            problem = private_folder_problem(st, path);
        if (problem.empty())
            problem = why("cannot open " + path);
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        problem = why("cannot examine " + path);
    else
        problem = private_folder_problem(st, path);
    if (!problem.empty()) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The pid in an entry's name "<pid>.port", or in a half-written one's ".<pid>.port.tmp".
std::optional<long> pid_of(const std::string& name, bool& temporary)
{
    std::string digits = name;
    temporary = !digits.empty() && digits.front() == '.';
    if (temporary) {
        const std::string tail = std::string(ENTRY_SUFFIX) + TEMP_SUFFIX;
        if (digits.size() <= tail.size() + 1 || digits.compare(digits.size() - tail.size(), tail.size(), tail) != 0)
            return std::nullopt;
        digits = digits.substr(1, digits.size() - tail.size() - 1);
    } else {
        const std::string tail = ENTRY_SUFFIX;
        if (digits.size() <= tail.size() || digits.compare(digits.size() - tail.size(), tail.size(), tail) != 0)
            return std::nullopt;
        digits.resize(digits.size() - tail.size());
    }
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (digits.empty() || digits.size() > 9 || !std::all_of(digits.begin(), digits.end(), digit))
        return std::nullopt;
    const long pid = std::strtol(digits.c_str(), nullptr, 10);
    return pid > 0 ? std::optional<long>(pid) : std::nullopt;
}

bool process_alive(long pid) { return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM; }

std::vector<std::string> names_in(int folder)
{
    std::vector<std::string> names;
    const int listing = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
    if (listing < 0)
        return names;
    DIR* dir = ::fdopendir(listing);
    if (!dir) {
        ::close(listing);
        return names;
    }
    while (const dirent* entry = ::readdir(dir))
        names.emplace_back(entry->d_name);
    ::closedir(dir);
    return names;
}

// Opens an entry as the user's own regular file, never through a symbolic link.
int open_entry(int folder, const std::string& name, int flags, struct stat& st)
{
    const int fd = ::openat(folder, name.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid()) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Removes `name` only while it is still the file behind `fd`.
void remove_if_still(int folder, const std::string& name, int fd)
{
    struct stat mine {};
    struct stat now {};
    if (::fstat(fd, &mine) == 0 && ::fstatat(folder, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
        same_file(mine, now))
        ::unlinkat(folder, name.c_str(), 0);
}

// Entries of simulators that died without withdrawing them: nobody holds their lock.
void clear_stale_entries(int folder)
{
    const long self = static_cast<long>(::getpid());
    for (const std::string& name : names_in(folder)) {
        bool temporary = false;
        const std::optional<long> pid = pid_of(name, temporary);
        if (!pid || *pid == self)
            continue;
        struct stat st {};
        const int fd = open_entry(folder, name, O_RDONLY, st);
        if (fd < 0)
            continue;
        // A half-written entry may be a moment away from being locked; only its writer's death
        // makes it stale.
        const bool stale = temporary ? !process_alive(*pid) : ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        if (stale)
            remove_if_still(folder, name, fd);
        ::close(fd);
    }
}

// What an entry names, when it is usable: a terminal path (absolute, a character device) on the
// first line, and on an optional second line the board, printable and short; nothing more.
struct Entry {
    std::string terminal;
    std::string board;
};
constexpr std::size_t MAX_BOARD_TEXT = 64;

std::optional<Entry> entry_in(int fd, const struct stat& st)
{
    if (st.st_size <= 0 || st.st_size > MAX_ENTRY_SIZE)
        return std::nullopt;
    std::string text(static_cast<std::size_t>(st.st_size), '\0');
    if (::pread(fd, text.data(), text.size(), 0) != static_cast<ssize_t>(text.size()))
        return std::nullopt;
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    Entry entry;
    const std::size_t line_end = text.find('\n');
    entry.terminal = text.substr(0, line_end);
    if (line_end != std::string::npos)
        entry.board = text.substr(line_end + 1);
    if (entry.terminal.empty() || entry.terminal.front() != '/' || entry.terminal.find('\0') != std::string::npos ||
        entry.board.find('\n') != std::string::npos)
        return std::nullopt;
    const bool printable = std::all_of(entry.board.begin(), entry.board.end(),
                                       [](char c) { return c >= 0x20 && c < 0x7f; });
    // A board text that is not one short printable line says nothing to rely on; the port stays.
    if (!printable || entry.board.size() > MAX_BOARD_TEXT)
        entry.board.clear();
    struct stat device {};
    if (::stat(entry.terminal.c_str(), &device) != 0 || !S_ISCHR(device.st_mode))
        return std::nullopt;
    return entry;
}

}  // namespace

std::string SimulatedBoards::folder(bool create, std::string& problem)
{
    std::string path;
    const int fd = open_folder(create, path, problem);
    if (fd < 0)
        return {};
    ::close(fd);
    return path;
}

std::vector<SimulatedBoards::Port> SimulatedBoards::live_ports()
{
    struct Found {
        Port port;
        struct timespec announced;
    };
    std::vector<Found> found;
    std::string path;
    std::string problem;
    const int folder = open_folder(false, path, problem);
    if (folder < 0)
        return {};
    for (const std::string& name : names_in(folder)) {
        bool temporary = false;
        const std::optional<long> pid = pid_of(name, temporary);
        if (!pid || temporary)
            continue;
        struct stat st {};
        const int fd = open_entry(folder, name, O_RDONLY, st);
        if (fd < 0)
            continue;
        // The simulator holds the lock for as long as it lives; if it can be taken, it died.
        const bool locked = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        std::optional<Entry> entry;
        if (locked && process_alive(*pid))
            entry = entry_in(fd, st);
        ::close(fd);
        if (entry)
            found.push_back({{entry->terminal, *pid, entry->board}, st.st_mtim});
    }
    ::close(folder);
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        if (a.announced.tv_sec != b.announced.tv_sec)
            return a.announced.tv_sec < b.announced.tv_sec;
        if (a.announced.tv_nsec != b.announced.tv_nsec)
            return a.announced.tv_nsec < b.announced.tv_nsec;
        return a.port.pid < b.port.pid;
    });
    std::vector<Port> ports;
    for (const Found& f : found)
        ports.push_back(f.port);
    return ports;
}

std::string SimulatedBoards::hardware_id_text(long pid)
{
    return "FLZ7XX simulated board (pid " + std::to_string(pid) + ")";
}

std::string SimulatedBoards::description(const Port& port)
{
    const std::string board = port.board.empty() ? std::string() : ' ' + port.board;
    return "simulated" + board + " board (pid " + std::to_string(port.pid) + ")";
}

bool SimPortAnnouncement::announce(const std::string& port, std::string& problem, const std::string& board)
{
    withdraw();
    std::string path;
    const int folder = open_folder(true, path, problem);
    if (folder < 0)
        return false;
    clear_stale_entries(folder);
    const std::string name = std::to_string(::getpid()) + ENTRY_SUFFIX;
    const std::string temp = '.' + name + TEMP_SUFFIX;
    ::unlinkat(folder, temp.c_str(), 0);  // left by an earlier process with our pid
    // Written under a name readers skip, locked, then renamed into place: a reader never sees
    // an entry that is not yet locked or not yet complete.
    const int fd = ::openat(folder, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    const bool printable = board.size() <= MAX_BOARD_TEXT &&
                           std::all_of(board.begin(), board.end(), [](char c) { return c >= 0x20 && c < 0x7f; });
    const std::string line = port + '\n' + (printable && !board.empty() ? board + '\n' : std::string());
    bool ok = fd >= 0;
    if (!ok)
        problem = why("cannot write " + path + '/' + temp);
    if (ok && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        problem = why("cannot lock " + path + '/' + temp);
        ok = false;
    }
    if (ok && ::write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
        problem = why("cannot write " + path + '/' + temp);
        ok = false;
    }
    if (ok && ::renameat(folder, temp.c_str(), folder, name.c_str()) != 0) {
        problem = why("cannot rename " + path + '/' + temp);
        ok = false;
    }
    if (!ok) {
        if (fd >= 0) {
            ::unlinkat(folder, temp.c_str(), 0);
            ::close(fd);
        }
        ::close(folder);
        return false;
    }
    ::close(folder);
    entry_fd_ = fd;
    entry_path_ = path + '/' + name;
    return true;
}

void SimPortAnnouncement::withdraw()
{
    if (entry_fd_ < 0)
        return;
    const std::size_t slash = entry_path_.rfind('/');
    const std::string folder_path = entry_path_.substr(0, slash);
    const int folder = ::open(folder_path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder >= 0) {
        remove_if_still(folder, entry_path_.substr(slash + 1), entry_fd_);
        ::close(folder);
    }
    ::close(entry_fd_);  // releases the lock
    entry_fd_ = -1;
    entry_path_.clear();
}

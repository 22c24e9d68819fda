/*
 * Works out why a serial port failed to open by checking the path with stat, then looking for a
 * lock file, then opening the device once more and asking isatty, stopping at the first step that
 * names a cause. describePortOpenError turns the result into one message for the user. The helpers
 * render owners as user and group names and modes as ls text, and read a lock holder's PID and
 * program from the lock file and /proc. portLockFile picks the lock path that portLockOwner reads.
 */
#include "PortOpenError.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace {

// "ttyACM0" means /dev/ttyACM0, as the serial-port library takes it.
QString system_location(const QString& port)
{
    return port.startsWith(QLatin1Char('/')) ? port : QStringLiteral("/dev/") + port;
}

QString user_name(uid_t uid)
{
    // getpwuid_r stores the entry's strings in this fixed 4096-byte buffer; when there is no
    // entry, or the call fails, the number itself is shown, such as "1000".
    std::vector<char> buffer(4096);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found)
        return QString::fromLocal8Bit(found->pw_name);
    return QString::number(uid);
}

QString group_name(gid_t gid)
{
    std::vector<char> buffer(4096);
    group entry{};
    group* found = nullptr;
    if (::getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found) == 0 && found)
        return QString::fromLocal8Bit(found->gr_name);
    return QString::number(gid);
}

// "crw-rw----", as ls shows it.
QString mode_text(mode_t mode)
{
    // Only character devices and folders get their own letter; every other type starts with '-'.
    QString text = S_ISCHR(mode) ? QStringLiteral("c") : S_ISDIR(mode) ? QStringLiteral("d") : QStringLiteral("-");
    const char* letters = "rwxrwxrwx";
    // 0400 >> i walks the nine permission bits from owner-read down to other-execute, so a
    // character device with mode 0660 gives "crw-rw----".
    for (int i = 0; i < 9; ++i)
        text += (mode & (0400 >> i)) ? QLatin1Char(letters[i]) : QLatin1Char('-');
    return text;
}

QString what_it_is(mode_t mode)
{
    if (S_ISREG(mode))
        return QStringLiteral("a regular file");
    if (S_ISDIR(mode))
        return QStringLiteral("a directory");
    if (S_ISBLK(mode))
        return QStringLiteral("a block device");
    if (S_ISFIFO(mode))
        return QStringLiteral("a pipe");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket");
    // Also the text for a character device that isatty rejected, such as /dev/null.
    return QStringLiteral("a character device that is not a terminal");
}

bool process_runs(qint64 pid)
{
    // Signal 0 sends nothing and only checks that the process exists; EPERM means it exists but
    // belongs to another user, so it still counts as running. A PID of 0 or less is refused
    // because kill reads those as process groups.
    return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
}

// The program's name from its command line, else from the kernel's short name.
QString program_of(qint64 pid)
{
    // cmdline holds the arguments separated by NUL bytes; the first is reduced to its file name,
    // so "/usr/bin/minicom" gives "minicom". When it is empty, comm is read instead.
    QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (cmdline.open(QIODevice::ReadOnly)) {
        const QByteArray first = cmdline.readAll().split('\0').value(0);
        if (!first.isEmpty())
            return QFileInfo(QString::fromLocal8Bit(first)).fileName();
    }
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    if (comm.open(QIODevice::ReadOnly))
        return QString::fromLocal8Bit(comm.readAll()).trimmed();
    return QString();
}

}  // namespace

// Lock files hold the owner's PID on their first line (padded in the UUCP style, or followed by
// the program and host name in Qt's).
std::optional<PortLockOwner> portLockOwner(const QString& port)
{
    // With no lock path, or no file at that path, there is no owner. Once the file exists, an
    // owner is always returned, even when it cannot be read and only lock_file is filled in.
    const std::optional<QString> path = portLockFile(port);
    if (!path || !QFileInfo::exists(*path))
        return std::nullopt;
    PortLockOwner owner;
    owner.lock_file = *path;
    struct stat st {};
    if (::stat(path->toLocal8Bit().constData(), &st) == 0)
        owner.user = user_name(st.st_uid);
    QFile file(*path);
    if (file.open(QIODevice::ReadOnly)) {
        // Reads at most the first 4096 bytes: line one is the PID, and line two, in Qt's style,
        // the program.
        const QList<QByteArray> lines = file.read(4096).split('\n');
        bool ok = false;
        // Trimming accepts the padded form, so "      1234" gives 1234; text that is not a
        // positive number leaves pid at 0 and running false.
        const qint64 pid = lines.value(0).trimmed().toLongLong(&ok);
        if (ok && pid > 0)
            owner.pid = pid;
        if (owner.pid)
            owner.running = process_runs(owner.pid);
        if (owner.running)
            owner.program = program_of(owner.pid);
        // Falls back to the file's second line when /proc gave no program or the holder has
        // stopped running; in the UUCP style that line is empty.
        if (owner.program.isEmpty())
            owner.program = QString::fromLocal8Bit(lines.value(1).trimmed());
    }
    return owner;
}

QString describePortHolder(const PortLockOwner& owner)
{
    // Program "minicom" with PID 1234 gives "in use by minicom (PID 1234)"; with PID 0 the
    // parenthesis is dropped.
    const QString program = owner.program.isEmpty() ? QStringLiteral("another program") : owner.program;
    return owner.pid ? QStringLiteral("in use by %1 (PID %2)").arg(program).arg(owner.pid)
                     : QStringLiteral("in use by %1").arg(program);
}

std::optional<QString> portLockFile(const QString& port)
{
    // "ttyACM0" and "/dev/ttyACM0" both become "/LCK..ttyACM0"; deeper paths have their slashes
    // turned into underscores, so "/dev/serial/by-id/x" gives "/LCK..serial_by-id_x".
    QString name = system_location(port);
    if (name.startsWith(QLatin1String("/dev/")))
        name = name.mid(5);
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    const QString file = QStringLiteral("/LCK..") + name;
    const QStringList folders = {QStringLiteral("/var/lock"),       QStringLiteral("/etc/locks"),
                                 QStringLiteral("/var/spool/locks"), QStringLiteral("/var/spool/uucp"),
                                 QStringLiteral("/tmp"),            QStringLiteral("/var/tmp"),
                                 QStringLiteral("/var/lock/lockdev"), QStringLiteral("/run/lock"),
                                 QStandardPaths::writableLocation(QStandardPaths::TempLocation)};
    // The first readable folder that holds the file or may take it, as the library chooses.
    for (const QString& folder : folders) {
        const QFileInfo info(folder);
        // A folder qualifies when it is readable and either already holds the file or is writable;
        // when no folder qualifies, there is no lock path.
        if (info.isReadable() && (QFileInfo::exists(folder + file) || info.isWritable()))
            return folder + file;
    }
    return std::nullopt;
}

PortOpenError classifyPortOpenFailure(const QString& port, const QString& platform_text)
{
    PortOpenError error;
    error.port = port;
    error.system_text = platform_text;
    const QByteArray path = system_location(port).toLocal8Bit();

    struct stat st {};
    // A failed stat decides the cause from its errno, and its strerror text replaces the library's
    // text.
    if (::stat(path.constData(), &st) != 0) {
        const int why = errno;
        error.system_text = QString::fromLocal8Bit(std::strerror(why));
        error.cause = (why == ENOENT || why == ENOTDIR) ? PortOpenCause::NoSuchDevice
                      : (why == EACCES || why == EPERM)  ? PortOpenCause::PermissionDenied
                                                         : PortOpenCause::Other;
        return error;
    }
    if (!S_ISCHR(st.st_mode)) {
        error.cause = PortOpenCause::NotSerialDevice;
        error.detail = what_it_is(st.st_mode);
        return error;
    }
    // A lock file left standing after the failed open is one the library could not take.
    if (std::optional<PortLockOwner> owner = portLockOwner(port)) {
        error.cause = PortOpenCause::InUse;
        error.lock = owner;
        return error;
    }

    // The system's own answer to opening the device once more.
    const int fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int why = errno;
        error.system_text = QString::fromLocal8Bit(std::strerror(why));
        switch (why) {
        case EACCES:
        case EPERM:
            error.cause = PortOpenCause::PermissionDenied;
            // For example "root:dialout, crw-rw----".
            error.detail = QStringLiteral("%1:%2, %3")
                               .arg(user_name(st.st_uid), group_name(st.st_gid), mode_text(st.st_mode));
            break;
        case EBUSY: error.cause = PortOpenCause::InUse; break;
        case ENOENT:
        case ENODEV:
        case ENXIO: error.cause = PortOpenCause::NoSuchDevice; break;
        default: error.cause = PortOpenCause::Other; break;
        }
        return error;
    }
    // The descriptor is only needed for isatty. When the terminal opens fine this time, the cause
    // stays Other and the library's text is kept.
    const bool terminal = ::isatty(fd) == 1;
    ::close(fd);
    if (!terminal) {
        error.cause = PortOpenCause::NotSerialDevice;
        error.detail = what_it_is(st.st_mode);
        return error;
    }
    error.cause = PortOpenCause::Other;
    return error;
}

QString describePortOpenError(const PortOpenError& error)
{
    // For example "cannot open port ttyACM0: ".
    const QString head = QStringLiteral("cannot open port %1: ").arg(error.port);
    switch (error.cause) {
    case PortOpenCause::NoSuchDevice:
        return head + QStringLiteral("no such device; is the board plugged in, and is this its port?");
    case PortOpenCause::PermissionDenied: {
        const QString owner = error.detail.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(error.detail);
        return head + QStringLiteral("permission denied%1. Serial ports belong to the dialout group: add yourself "
                                     "with `sudo usermod -aG dialout $USER` and log in again, or install the "
                                     "console's udev rule (lib/udev/rules.d/60-flz7xx.rules).")
                          .arg(owner);
    }
    case PortOpenCause::InUse: {
        // An InUse with no lock comes from EBUSY, a port held for exclusive use.
        if (!error.lock)
            return head + QStringLiteral("in use by another program, which has the port to itself");
        const PortLockOwner& lock = *error.lock;
        const QString user = lock.user.isEmpty() ? QString() : QStringLiteral(", user %1").arg(lock.user);
        // A running holder is named with its program, PID, user and lock file, such as "in use by
        // minicom (PID 1234, user alice), which holds the lock file /run/lock/LCK..ttyACM0".
        if (lock.running)
            return head + QStringLiteral("in use by %1 (PID %2%3), which holds the lock file %4; end that program first")
                              .arg(lock.program.isEmpty() ? QStringLiteral("another program") : lock.program)
                              .arg(lock.pid)
                              .arg(user, lock.lock_file);
        // A lock whose holder no longer runs, or that names no PID, is stale, so the message tells
        // the user to remove the file.
        const QString who = lock.pid ? QStringLiteral(" left by PID %1, which no longer runs").arg(lock.pid)
                                     : QStringLiteral(" that names no running program");
        return head + QStringLiteral("the lock file %1%2, blocks it%3; remove that file")
                          .arg(lock.lock_file, who, lock.user.isEmpty() ? QString() : QStringLiteral(" (it belongs to %1)").arg(lock.user));
    }
    case PortOpenCause::NotSerialDevice:
        return head + QStringLiteral("not a serial device (%1)").arg(error.detail);
    case PortOpenCause::Other: break;
    }
    // Other, and any cause not returned above, shows the system's own text, or a general phrase
    // when that text is empty.
    return head + (error.system_text.isEmpty() ? QStringLiteral("the system refused it") : error.system_text);
}

#pragma once
// Why a serial port did not open, told apart from what the operating system says at the open,
// and the one wording of it that the window and flz7xx-ctl both show.

#include <QString>

#include <optional>

enum class PortOpenCause {
    NoSuchDevice,      // nothing at that path, or the device went away
    PermissionDenied,  // the user may not open it
    InUse,             // another program has it: a lock file, or the port opened exclusively
    NotSerialDevice,   // a file, a folder, or a device that is no terminal (/dev/null)
    Other,             // anything else; the system's own text says what
};

struct PortLockOwner {
    QString lock_file;   // "/run/lock/LCK..ttyACM0"
    qint64 pid = 0;      // 0 when the file names none
    bool running = false;
    QString program;     // "minicom"; empty when unknown
    QString user;        // owner of the lock file
};

struct PortOpenError {
    PortOpenCause cause = PortOpenCause::Other;
    QString port;
    // NotSerialDevice: what the path is ("a regular file"); PermissionDenied: the port's owner,
    // group and mode ("root:dialout, crw-rw----"), when they could be read.
    QString detail;
    QString system_text;  // the system's own words for the failure
    std::optional<PortLockOwner> lock;
};

// Finds out why `port` did not open: its type, a lock file held by another program, and the
// error of opening it once more. `platform_text` is what the serial-port library said; it is
// kept for causes the system does not name. Call it right after the failed open.
PortOpenError classifyPortOpenFailure(const QString& port, const QString& platform_text);

// The lock file a serial-port open takes for `port`, when there is one: the lock directories
// searched in the order the serial-port library searches them.
std::optional<QString> portLockFile(const QString& port);

// One or two sentences for the user: what went wrong and what to do about it.
QString describePortOpenError(const PortOpenError& error);

// Who holds `port` by its lock file, as a failed open finds out; nothing when no lock file is
// there. Looked up before an open too, to mark a port another program has.
std::optional<PortLockOwner> portLockOwner(const QString& port);

// "in use by minicom (PID 1234)": a port's running holder, in a few words.
QString describePortHolder(const PortLockOwner& owner);

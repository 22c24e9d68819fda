// Why a port did not open, told apart from what the system says, and the words the user gets.

#include "Eventually.h"
#include "PortOpenError.h"
#include "PtyPair.h"
#include "SerialPortHost.h"
#include "Serial_Class.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Root opens any file: for the permission case this thread gives up, while it lives, the two
// capabilities that let it. Capabilities belong to a thread, so no other thread is touched.
class WithoutFilePermissionOverride {
public:
    // Only a root caller changes anything; for anyone else ok() is already true and the destructor
    // does nothing.
    WithoutFilePermissionOverride()
    {
        if (::geteuid() != 0)
            return;
        // If capget fails, dropped_ stays false, so a root caller sees ok() false.
        if (::syscall(SYS_capget, &header_, saved_) != 0)
            return;
        // Both capability sets are copied whole; only their effective bits are lowered, so the
        // permitted set still lets the destructor restore them.
        __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
        // Both capability numbers are below 32, so both bits live in the first of the two data
        // words.
        lowered[0].effective &= ~((1U << CAP_DAC_OVERRIDE) | (1U << CAP_DAC_READ_SEARCH));
        dropped_ = ::syscall(SYS_capset, &header_, lowered) == 0;
    }
    ~WithoutFilePermissionOverride()
    {
        if (dropped_)
            ::syscall(SYS_capset, &header_, saved_);
    }
    WithoutFilePermissionOverride(const WithoutFilePermissionOverride&) = delete;
    WithoutFilePermissionOverride& operator=(const WithoutFilePermissionOverride&) = delete;
    // A root test that could not drop the override would open the file and get the wrong cause, so
    // callers assert this.
    bool ok() const { return ::geteuid() != 0 || dropped_; }

private:
    // Version 3 uses two data words; pid 0 names the calling thread.
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2]{};
    bool dropped_ = false;
};

// Writes one byte, so the path exists and is a regular file rather than a device.
QString write_file(const QTemporaryDir& dir, const QString& name)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("x");
    return path;
}

}  // namespace

TEST(PortOpenError, EachCauseIsToldApartFromWhatTheSystemSays)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("folder"));
    ASSERT_TRUE(QDir().mkpath(folder));
    struct Case {
        const char* name;
        QString port;
        PortOpenCause cause;
        const char* detail;
        const char* text;  // part of the user's message
    };
    // Both missing cases have no detail, but a missing folder under /dev gets advice about
    // plugging the board in rather than "no such device".
    const std::vector<Case> cases = {
        {"missing", dir.filePath(QStringLiteral("ttyNONE")), PortOpenCause::NoSuchDevice, "", "no such device"},
        {"missing folder", QStringLiteral("/dev/flz7xx-none/ttyUSB0"), PortOpenCause::NoSuchDevice, "", "plugged in"},
        {"regular file", write_file(dir, QStringLiteral("plain")), PortOpenCause::NotSerialDevice, "a regular file",
         "not a serial device (a regular file)"},
        {"directory", folder, PortOpenCause::NotSerialDevice, "a directory", "not a serial device (a directory)"},
        {"/dev/null", QStringLiteral("/dev/null"), PortOpenCause::NotSerialDevice,
         "a character device that is not a terminal", "not a serial device"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case passes the same platform text yet expects a different cause, so the cause
        // comes from inspecting the path.
        const PortOpenError error = classifyPortOpenFailure(c.port, QStringLiteral("platform text"));
        EXPECT_EQ(error.cause, c.cause);
        EXPECT_EQ(error.port, c.port);
        EXPECT_EQ(error.detail, QLatin1String(c.detail));
        const QString text = describePortOpenError(error);
        // Every message starts with the same prefix naming the port.
        EXPECT_TRUE(text.startsWith(QStringLiteral("cannot open port ") + c.port + QStringLiteral(": "))) << text.toStdString();
        EXPECT_TRUE(text.contains(QLatin1String(c.text))) << text.toStdString();
    }
}

TEST(PortOpenError, APortWithoutPermissionNamesTheDialoutGroupAndTheUdevRule)
{
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    const QByteArray path = pty.slavePath().toLocal8Bit();
    // Mode 0 leaves no permission bits, so only the capabilities dropped below would still let the
    // open through.
    ASSERT_EQ(::chmod(path.constData(), 0), 0);
    PortOpenError error;
    {
        // Capabilities are restored when this block ends, before any assertion can stop the test.
        WithoutFilePermissionOverride lowered;
        ASSERT_TRUE(lowered.ok());
        error = classifyPortOpenFailure(pty.slavePath(), QString());
    }
    EXPECT_EQ(error.cause, PortOpenCause::PermissionDenied);
    // The detail ends with an ls-style mode string: "c" for a character device, then nine dashes.
    EXPECT_TRUE(error.detail.endsWith(QLatin1String("c---------"))) << error.detail.toStdString();
    const QString text = describePortOpenError(error);
    for (const char* part : {"permission denied", "dialout group", "sudo usermod -aG dialout $USER", "log in again",
                             "udev rule", "60-flz7xx.rules"})
        EXPECT_TRUE(text.contains(QLatin1String(part))) << part << " in " << text.toStdString();
}

// Both hosts live in this process, so the lock found must name this test's own PID and executable.
TEST(PortOpenError, ABusyPortNamesTheProgramThatHoldsItsLock)
{
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    SerialPortHost holder;  // a port thread of its own: it takes the port's lock file as any program would
    holder.updateSettings([&](PortSettings& s) { s.port = pty.slavePath(); });
    holder.open();
    SerialPortHost second;
    second.updateSettings([&](PortSettings& s) { s.port = pty.slavePath(); });
    // The open fails while the lock is held; the cause is fetched afterwards from lastOpenError.
    EXPECT_THROW(second.open(), SerialPortError);
    const std::optional<PortOpenError> error = second.lastOpenError();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->cause, PortOpenCause::InUse);
    ASSERT_TRUE(error->lock);
    EXPECT_EQ(error->lock->pid, QCoreApplication::applicationPid());
    EXPECT_TRUE(error->lock->running);
    EXPECT_EQ(error->lock->program, QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    // If portLockFile has no path, an empty string is compared instead.
    EXPECT_EQ(error->lock->lock_file, portLockFile(pty.slavePath()).value_or(QString()));
    const QString text = describePortOpenError(*error);
    EXPECT_TRUE(text.contains(QStringLiteral("in use by %1 (PID %2")
                                  .arg(error->lock->program)
                                  .arg(QCoreApplication::applicationPid())))
        << text.toStdString();
    // Closing the holder releases its lock file.
    holder.close();
    // Once the holder has let go, the same port opens and the cause is forgotten.
    second.open();
    EXPECT_FALSE(second.lastOpenError());
    second.close();
}

TEST(PortOpenError, ALockLeftByAProgramThatEndedSaysWhichFileToRemove)
{
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    // The test needs a lock file path for the pty to forge one.
    const std::optional<QString> lock = portLockFile(pty.slavePath());
    ASSERT_TRUE(lock);
    // A PID that no longer runs: a child that has ended and been reaped.
    QProcess ended;
    ended.start(QStringLiteral("/bin/true"));
    ASSERT_TRUE(ended.waitForFinished(10000));
    // If no positive PID is reported, 999999 is used instead.
    const qint64 pid = ended.processId() > 0 ? ended.processId() : 999999;
    {
        QFile file(*lock);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The PID is right-justified to ten characters and then a newline: 4321 becomes six
        // spaces, "4321" and "\n".
        file.write(QByteArray::number(pid).rightJustified(10, ' ') + '\n');  // the UUCP way
    }
    // Here the platform text reports the port busy, and the classifier reads the forged lock to
    // find who holds it.
    const PortOpenError error = classifyPortOpenFailure(pty.slavePath(), QStringLiteral("The device is already in use"));
    // Removed before the assertions, so a failed ASSERT does not leave the lock behind.
    QFile::remove(*lock);
    EXPECT_EQ(error.cause, PortOpenCause::InUse);
    ASSERT_TRUE(error.lock);
    EXPECT_FALSE(error.lock->running);
    const QString text = describePortOpenError(error);
    EXPECT_TRUE(text.contains(*lock) && text.contains(QLatin1String("no longer runs")) &&
                text.contains(QLatin1String("remove that file")))
        << text.toStdString();
}

TEST(PortOpenError, TheLinkKeepsTheLastFailedOpensCause)
{
    QTemporaryDir dir;
    Serial_Class serial;
    // A regular file makes _open throw; Serial_Class keeps the classified cause.
    serial._set_serial_port(write_file(dir, QStringLiteral("plain")));
    EXPECT_THROW(serial._open(), SerialPortError);
    ASSERT_TRUE(serial._get_last_open_error());
    EXPECT_EQ(serial._get_last_open_error()->cause, PortOpenCause::NotSerialDevice);

    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    serial._set_serial_port(pty.slavePath());
    serial._open();
    // A successful open clears the cause kept from the earlier failure.
    EXPECT_FALSE(serial._get_last_open_error());
    serial._close();
}

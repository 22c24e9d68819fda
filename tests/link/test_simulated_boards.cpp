// Announcements of simulated boards: where they go, which ones discovery trusts, and the
// folders it refuses. Each test runs with runtime and temporary folders of its own.
#include "PtyPair.h"
#include "Serial_Class.h"
#include "SimulatedBoards.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using Ports = std::vector<std::pair<std::string, long>>;

// Flattens live_ports() into (path, pid) pairs, so a result can be compared with a literal vector
// in a single EXPECT_EQ.
Ports live()
{
    Ports out;
    for (const SimulatedBoards::Port& p : SimulatedBoards::live_ports())
        out.emplace_back(p.path, p.pid);
    return out;
}

// An environment variable set for the length of a scope.
class ScopedEnv {
public:
    // Saves the current value, if there is one. A nullopt value unsets the variable instead of
    // setting it to empty.
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name)
    {
        if (const char* old = ::getenv(name))
            old_ = old;
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    // Puts back the saved value, or unsets the variable if it was not set when the scope began.
    ~ScopedEnv()
    {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    // Copying is deleted because two copies would each restore the variable, and the later restore
    // would win.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the object; every use here passes a
    // string literal.
    const char* name_;
    std::optional<std::string> old_;
};

// An entry file written by hand, locked by this process as a live simulator's would be.
class HandEntry {
public:
    // ok() is true only if the whole text was written and, when locked is asked for, the
    // non-blocking exclusive flock succeeded. The lock lasts until the destructor closes the
    // descriptor.
    HandEntry(const QString& path, const QByteArray& text, bool locked)
    {
        // O_TRUNC lets a case reuse a path, and 0600 keeps the entry private. O_CLOEXEC keeps a
        // started child, such as dead_pid's process, from inheriting the descriptor and with it
        // the lock.
        fd_ = ::open(path.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd_ >= 0) {
            ok_ = ::write(fd_, text.constData(), static_cast<size_t>(text.size())) == text.size();
            if (locked)
                ok_ = ok_ && ::flock(fd_, LOCK_EX | LOCK_NB) == 0;
        }
    }
    ~HandEntry()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    HandEntry(const HandEntry&) = delete;
    HandEntry& operator=(const HandEntry&) = delete;
    bool ok() const { return ok_; }

private:
    // Stays -1 when the open fails, so the destructor closes nothing and ok() stays false.
    int fd_ = -1;
    bool ok_ = false;
};

// The pid of a process that has ended.
long dead_pid()
{
    // Runs a process that exits at once and waits up to 20 seconds for it. Its pid is then the pid
    // of an ended process; if processId gives 0, 999999 is used instead.
    QProcess done;
    done.start(QStringLiteral("/bin/true"));
    done.waitForFinished(20000);
    return static_cast<long>(done.processId() ? done.processId() : 999999);
}

mode_t mode_of(const QString& path)
{
    // st is zero-filled, so a failed lstat gives mode 0 and any comparison with an expected mode
    // fails.
    struct stat st {};
    ::lstat(path.toLocal8Bit().constData(), &st);
    // lstat reports a symbolic link's own mode, not its target's; the mask keeps the permission
    // and special bits, for example 0700.
    return st.st_mode & 07777;
}

class SimulatedBoardPorts : public ::testing::Test {
protected:
    // Each test points XDG_RUNTIME_DIR and TMPDIR at its own fresh temporary folders, so
    // announcements never touch the real ones, and the pty pair that plays the board must be
    // usable.
    void SetUp() override
    {
        ASSERT_TRUE(runtime.isValid() && temp.isValid() && board.ok());
        xdg.emplace("XDG_RUNTIME_DIR", runtime.path().toStdString());
        tmpdir.emplace("TMPDIR", temp.path().toStdString());
    }
    // The variables are restored in the reverse order they were set.
    void TearDown() override
    {
        tmpdir.reset();
        xdg.reset();
    }

    // The announcement folder expected under the runtime folder.
    QString folder() const { return runtime.filePath(QStringLiteral("flz7xx-sim")); }
    // The fallback folder under TMPDIR, carrying the user id; for uid 1000 it is flz7xx-sim-1000.
    QString fallback() const { return temp.filePath(QStringLiteral("flz7xx-sim-%1").arg(::getuid())); }
    // For example, pid 4242 gives the entry name "4242.port".
    static QString entry_name(long pid) { return QStringLiteral("%1.port").arg(pid); }
    // The terminal path that announcements point at.
    std::string port() const { return board.slavePath().toStdString(); }

    QTemporaryDir runtime;
    QTemporaryDir temp;
    PtyPair board;
    std::optional<ScopedEnv> xdg;
    std::optional<ScopedEnv> tmpdir;
};

}  // namespace

// The board a simulator plays travels with its port, for the port list to say what it is; a
// board text that is not one short printable line is dropped, the port kept.
TEST_F(SimulatedBoardPorts, TheBoardPlayedIsAnnouncedWithThePort)
{
    const long self = static_cast<long>(::getpid());
    const struct {
        std::string board;
        std::string description;
    } cases[] = {{"FLZ720", "simulated FLZ720 board (pid " + std::to_string(self) + ")"},
                 {"device ID 0x55", "simulated device ID 0x55 board (pid " + std::to_string(self) + ")"},
                 {"", "simulated board (pid " + std::to_string(self) + ")"},
                 {"two\nlines", "simulated board (pid " + std::to_string(self) + ")"},
                 {std::string(65, 'x'), "simulated board (pid " + std::to_string(self) + ")"}};
    // A short printable board name shows up in the description. Empty text, text with a line break
    // and a 65-character name each fall back to the plain "simulated board" wording, and the port
    // is still announced.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.board);
        std::string problem;
        // The announcement is created anew in each iteration and withdrawn at the end of it, so
        // every pass finds exactly one live port.
        SimPortAnnouncement announcement;
        ASSERT_TRUE(announcement.announce(port(), problem, c.board)) << problem;
        const std::vector<SimulatedBoards::Port> ports = SimulatedBoards::live_ports();
        ASSERT_EQ(ports.size(), 1u);
        EXPECT_EQ(ports.front().path, port());
        EXPECT_EQ(SimulatedBoards::description(ports.front()), c.description);
        // With no hardware ports enumerated, supported_boards can only list the simulated port,
        // and the description it gives must match.
        Serial_Class::_set_port_enumerator([] { return std::vector<HardwarePort>{}; });
        const std::vector<HardwarePort> boards = Serial_Class::supported_boards();
        Serial_Class::_set_port_enumerator(nullptr);
        ASSERT_EQ(boards.size(), 1u);
        EXPECT_EQ(boards.front().description.toStdString(), c.description);
    }
}

TEST_F(SimulatedBoardPorts, AnnouncedPortIsListedUntilWithdrawn)
{
    const long self = static_cast<long>(::getpid());
    std::string problem;
    {
        // The inner scope ends the announcement's lifetime, and the checks after it show that this
        // withdraws the entry.
        SimPortAnnouncement announcement;
        ASSERT_TRUE(announcement.announce(port(), problem)) << problem;
        EXPECT_EQ(QString::fromStdString(announcement.entry_path()), QDir(folder()).filePath(entry_name(self)));
        // The folder is created with owner-only permissions.
        EXPECT_EQ(mode_of(folder()), mode_t(0700));
        EXPECT_EQ(live(), (Ports{{port(), self}}));

        // Discovery: the USB boards first, Arduino boards before the maker's, then the simulated one.
        Serial_Class::_set_port_enumerator([] {
            return std::vector<HardwarePort>{{"/dev/ttyACM7", "USB VID:PID=0D28:0204 SER=1"},
                                             {"/dev/ttyUSB3", "USB VID:PID=0403:6001"},
                                             {"/dev/ttyACM6", "USB VID:PID=2341:0043 SER=2"}};
        });
        const std::vector<HardwarePort> boards = Serial_Class::supported_boards();
        Serial_Class::_set_port_enumerator(nullptr);
        // Three hardware ports plus the simulated one give three boards, so the 0403:6001 port is
        // not listed as a supported board. The Arduino port comes first even though the enumerator
        // gives it last.
        ASSERT_EQ(boards.size(), 3u);
        EXPECT_EQ(boards[0].name, "/dev/ttyACM6");
        EXPECT_EQ(boards[1].name, "/dev/ttyACM7");
        EXPECT_EQ(boards[2].name, board.slavePath());
        // For the simulated board the hardware-id field carries a text with this process's pid
        // rather than USB ids.
        EXPECT_EQ(boards[2].hwid, QStringLiteral("FLZ7XX simulated board (pid %1)").arg(self));
        EXPECT_EQ(boards[0].description, "Arduino board, USB VID:PID=2341:0043 SER=2");
        EXPECT_EQ(boards[1].description, "FLZ7XX controller board, USB VID:PID=0D28:0204 SER=1");
    }
    // After withdrawal no live port remains and the folder holds no files, not even hidden ones.
    EXPECT_EQ(live(), Ports{});
    EXPECT_TRUE(QDir(folder()).entryList(QDir::Files | QDir::Hidden).isEmpty()) << "the entry is removed";
}

TEST_F(SimulatedBoardPorts, EntriesThatCannotBeTrustedAreIgnored)
{
    const long self = static_cast<long>(::getpid());
    std::string problem;
    // The folder is requested with true so that it exists before the hand-written entries below go
    // into it.
    ASSERT_FALSE(SimulatedBoards::folder(true, problem).empty()) << problem;
    // A regular file, used to point an entry at something that is not a character device.
    QFile plain(runtime.filePath(QStringLiteral("not-a-terminal")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    // A valid entry's text: the terminal's absolute path and a newline.
    const QByteArray terminal = board.slavePath().toLocal8Bit() + '\n';

    struct Case {
        const char* name;
        QString entry;
        QByteArray text;
        bool locked;
    };
    // Each case breaks one condition while the others hold. An unlocked entry counts as left by a
    // crashed simulator. A locked entry with an ended pid is refused, as are a wrong target, a
    // relative path, a third line, a name not of the form pid.port, and a hidden .tmp name.
    const std::vector<Case> cases = {
        {"no simulator holds it (it crashed)", entry_name(self), terminal, false},
        {"its process has ended", entry_name(dead_pid()), terminal, true},
        {"not a character device", entry_name(self), plain.fileName().toLocal8Bit(), true},
        {"a relative path", entry_name(self), "pts/0\n", true},
        {"three lines", entry_name(self), terminal + "FLZ720\n" + terminal, true},
        {"not an entry name", QStringLiteral("board.port"), terminal, true},
        {"a half-written entry", QStringLiteral(".%1.port.tmp").arg(self), terminal, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = QDir(folder()).filePath(c.entry);
        {
            // The entry is closed, and so unlocked, at the end of this scope, and then removed, so
            // each case starts from an empty folder.
            HandEntry entry(path, c.text, c.locked);
            ASSERT_TRUE(entry.ok());
            EXPECT_EQ(live(), Ports{});
        }
        QFile::remove(path);
    }

    // An entry that is a symbolic link, even to a good entry, is not followed.
    const QString elsewhere = runtime.filePath(QStringLiteral("elsewhere.port"));
    // A locked, valid entry that lives outside the folder; the folder gets only a link to it,
    // under a valid entry name.
    HandEntry good(elsewhere, terminal, true);
    ASSERT_TRUE(good.ok());
    ASSERT_TRUE(QFile::link(elsewhere, QDir(folder()).filePath(entry_name(self))));
    EXPECT_EQ(live(), Ports{});
}

TEST_F(SimulatedBoardPorts, UnsafeFoldersAreRefused)
{
    struct Case {
        const char* name;
        const char* reason;
        // Builds the unsafe folder at folder(); real is the private folder used as the symbolic
        // link's target.
        void (*make)(const QString& folder, const QString& real);
    };
    const std::vector<Case> cases = {
        {"a symbolic link", "symbolic link",
         [](const QString& folder, const QString& real) { QFile::link(real, folder); }},
        {"group-writable", "group or others",
         [](const QString& folder, const QString&) {
             QDir().mkdir(folder);
             ::chmod(folder.toLocal8Bit().constData(), 0770);
         }},
        {"writable by others", "group or others",
         [](const QString& folder, const QString&) {
             QDir().mkdir(folder);
             ::chmod(folder.toLocal8Bit().constData(), 0703);
         }},
        {"another user's", "another user",
         [](const QString& folder, const QString&) {
             QDir().mkdir(folder);
             ::chmod(folder.toLocal8Bit().constData(), 0700);
             // Changing the owner to 65534 works only as root. The result is ignored because
             // non-root runs skip this case before make is called.
             [[maybe_unused]] const int changed = ::chown(folder.toLocal8Bit().constData(), 65534, 65534);
         }},
    };
    // A private folder of this user's, so that in the link case only the link itself is unsafe.
    const QString real = temp.filePath(QStringLiteral("real"));
    ASSERT_TRUE(QDir().mkdir(real));
    ::chmod(real.toLocal8Bit().constData(), 0700);
    const long self = static_cast<long>(::getpid());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (std::string(c.reason) == "another user" && ::getuid() != 0) {
            std::printf("(skipping the foreign-owned folder: only root can make one)\n");
            continue;
        }
        c.make(folder(), real);
        // A good entry inside changes nothing: the folder itself is not trusted.
        const QString inside = QDir(c.name == std::string("a symbolic link") ? real : folder()).filePath(entry_name(self));
        // A valid, locked entry for this process, which discovery would accept in a trusted
        // folder.
        HandEntry entry(inside, board.slavePath().toLocal8Bit() + '\n', true);
        EXPECT_EQ(live(), Ports{});

        std::string problem;
        // With false the folder is not created. It comes back empty, and the problem text gives
        // the reason.
        EXPECT_TRUE(SimulatedBoards::folder(false, problem).empty());
        EXPECT_NE(problem.find(c.reason), std::string::npos) << problem;
        SimPortAnnouncement announcement;
        // Announcing is refused too, and its problem text names both the folder path and the
        // reason.
        EXPECT_FALSE(announcement.announce(port(), problem));
        EXPECT_NE(problem.find(folder().toStdString()), std::string::npos) << problem;
        EXPECT_NE(problem.find(c.reason), std::string::npos) << problem;

        // A link is removed itself rather than its target, so real survives for the cases that
        // follow.
        QFile::remove(inside);
        if (QFileInfo(folder()).isSymLink())
            QFile::remove(folder());
        else
            QDir(folder()).removeRecursively();
    }
}

TEST_F(SimulatedBoardPorts, AnUnusableRuntimeFolderFallsBackToAPrivateTemporaryOne)
{
    const QString shared = temp.filePath(QStringLiteral("shared"));
    ASSERT_TRUE(QDir().mkdir(shared));
    ::chmod(shared.toLocal8Bit().constData(), 0777);
    const std::vector<std::pair<const char*, std::optional<std::string>>> cases = {
        {"unset", std::nullopt},
        {"empty", std::string()},
        {"relative", std::string("run/user")},
        {"missing", runtime.filePath(QStringLiteral("gone")).toStdString()},
        {"writable by others", shared.toStdString()},
    };
    const long self = static_cast<long>(::getpid());
    for (const auto& [name, value] : cases) {
        SCOPED_TRACE(name);
        // For this iteration only, the runtime variable is unset, empty, relative, points at a
        // missing folder or points at the world-writable one.
        ScopedEnv unusable("XDG_RUNTIME_DIR", value);
        std::string problem;
        SimPortAnnouncement announcement;
        ASSERT_TRUE(announcement.announce(port(), problem)) << problem;
        // In every one of those cases the entry goes into the uid-named fallback under TMPDIR
        // instead, created with mode 0700.
        EXPECT_EQ(QString::fromStdString(announcement.entry_path()), QDir(fallback()).filePath(entry_name(self)));
        EXPECT_EQ(mode_of(fallback()), mode_t(0700));
        EXPECT_EQ(live(), (Ports{{port(), self}}));
    }
    // The world-writable case must not have had the sim folder created inside it.
    EXPECT_FALSE(QDir(shared).exists(QStringLiteral("flz7xx-sim"))) << "nothing goes into a shared folder";

    // The fallback is checked the same way.
    ScopedEnv unset("XDG_RUNTIME_DIR", std::nullopt);
    ::chmod(fallback().toLocal8Bit().constData(), 0777);
    std::string problem;
    SimPortAnnouncement announcement;
    EXPECT_FALSE(announcement.announce(port(), problem));
    EXPECT_NE(problem.find("group or others"), std::string::npos) << problem;
}

TEST_F(SimulatedBoardPorts, AnnouncingClearsWhatDeadSimulatorsLeftAndNothingElse)
{
    std::string problem;
    ASSERT_FALSE(SimulatedBoards::folder(true, problem).empty()) << problem;
    const QByteArray terminal = board.slavePath().toLocal8Bit() + '\n';
    // A pid with no running process, so its entries count as left behind.
    const long dead = dead_pid();
    const QString stale = QDir(folder()).filePath(entry_name(dead));
    const QString stale_half = QDir(folder()).filePath(QStringLiteral(".%1.port.tmp").arg(dead));
    const QString live_one = QDir(folder()).filePath(entry_name(1));  // init's pid: a live process
    {
        HandEntry crashed(stale, terminal, false);
        HandEntry half(stale_half, terminal, false);
        ASSERT_TRUE(crashed.ok() && half.ok());
    }
    // Stays locked until the test ends. The lock is held by this process, not by pid 1, and the
    // entry still counts as live.
    HandEntry alive(live_one, terminal, true);
    ASSERT_TRUE(alive.ok());

    SimPortAnnouncement announcement;
    ASSERT_TRUE(announcement.announce(port(), problem)) << problem;
    EXPECT_FALSE(QFile::exists(stale));
    EXPECT_FALSE(QFile::exists(stale_half));
    EXPECT_TRUE(QFile::exists(live_one)) << "a live simulator's entry stays";
    // Two live ports: the kept pid-1 entry and this announcement.
    EXPECT_EQ(live().size(), 2u);
}

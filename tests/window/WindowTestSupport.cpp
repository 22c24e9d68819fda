/*
 * Implements the window-test helpers on top of Qt's test and event machinery. User operations go
 * through QTest mouse and key events so widgets emit the same signals as for a person, while modal
 * dialogs are answered by 20 ms polling timers armed before the click that opens them. Frames are
 * read back from the simulated board's log, and framesSentBy brackets an action with a marker
 * frame to know when all of its frames have arrived. StdoutCapture redirects descriptor 1 to a
 * temporary file for its lifetime, and runsOnScreen reruns the current test in a child process.
 * The WindowTest fixtures must point settings at a private folder before any MainWindow exists,
 * and must drain the shared queue after it is destroyed.
 */
#include "WindowTestSupport.h"

#include "FLZ7XXSystem.h"
#include "MainWindow.h"
#include "PortDialog.h"
#include "PyStyledWidgets.h"
#include "PyTextPushButton.h"
#include "RunUntil.h"
#include "ShellWidgets.h"
#include "SimProcess.h"
#include "UART_Class.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QFileDialog>
#include <QFontDatabase>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <QTest>
#include <QTimer>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUuid>

#include <algorithm>
#include <chrono>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <sstream>

namespace window_test {

void registerConsoleFonts()
{
    // The static initializer runs once per process, so fixtures may call this in every SetUp; the
    // paths are relative to the working directory.
    static const bool done = [] {
        QFontDatabase::addApplicationFont(QStringLiteral("fonts/Barlow-SemiBold.ttf"));
        QFontDatabase::addApplicationFont(QStringLiteral("fonts/BarlowSemiCondensed-SemiBold.ttf"));
        return true;
    }();
    (void)done;
}

bool waitFor(const std::function<bool()>& condition, int timeout_ms)
{
    return runUntil(condition, timeout_ms);
}

void click(QWidget* widget)
{
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
}

void answerFileDialog(const QString& path, FileDialogSeen* seen)
{
    // The timer has no parent and deletes itself once it has answered; until a file dialog with a
    // visible name field is active, each tick returns without doing anything.
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, path, seen] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        auto* name = dialog ? dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
        if (!name || !name->isVisible())
            return;
        // The timer is stopped before typing, so pressing Return cannot lead to the same dialog
        // being answered twice.
        timer->stop();
        timer->deleteLater();
        // This is recorded before the name is overwritten, so `proposed` holds the dialog's own
        // suggestion.
        if (seen)
            *seen = {dialog->directory().absolutePath(), name->text()};
        name->setText(path);
        QTest::keyClick(name, Qt::Key_Return);
    });
    timer->start(20);
}

void choose(QComboBox* list, int index)
{
    list->showPopup();
    QAbstractItemView* view = list->view();
    waitFor([&] { return view->isVisible(); }, 5000);
    // The index uses the combo's model column and the view's root, so lists showing another column
    // still resolve to the clicked row.
    const QModelIndex entry = view->model()->index(index, list->modelColumn(), view->rootIndex());
    // A far entry's rectangle lies outside the viewport until it is scrolled into view, and the
    // click would otherwise miss it.
    view->scrollTo(entry);
    const QPoint where = view->visualRect(entry).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, where);
    waitFor([&] { return !view->isVisible(); }, 5000);
}

void drag(QSlider* slider, int value)
{
    // While the slider is down, setSliderPosition emits sliderMoved (and valueChanged when
    // tracking); releasing it emits sliderReleased, as a mouse drag does.
    slider->setSliderDown(true);
    slider->setSliderPosition(value);
    slider->setSliderDown(false);
}

bool connectThrough(MainWindow& window, const QString& port, PortEntry entry)
{
    PortDialog* dialog = window.UartDialog;
    click(window.ConnectButton);
    if (!waitFor([&] { return dialog->isVisible() && dialog->SerialPortCBox->count() >= 0; }))
        return false;
    // The list is refilled when the dialog opens; let that happen before choosing.
    QTest::qWait(0);
    // From the list, it waits up to 5 s for the port to be enumerated; typed entry replaces the
    // editable text, so a name the list never shows still works.
    if (entry == PortEntry::FromList) {
        if (!waitFor([&] { return dialog->SerialPortCBox->findText(port) >= 0; }, 5000))
            return false;
        choose(dialog->SerialPortCBox, dialog->SerialPortCBox->findText(port));
    } else {
        dialog->SerialPortCBox->lineEdit()->clear();
        QTest::keyClicks(dialog->SerialPortCBox->lineEdit(), port);
    }
    click(dialog->AcceptButton);
    // True only means the dialog closed, not that the port opened; connectAndIdentify adds that
    // check.
    return waitFor([&] { return !dialog->isVisible(); });
}

bool connectAndIdentify(MainWindow& window, const QString& port, const QString& device_label)
{
    // Both conditions must hold: the header names the chip and the section frame has been enabled.
    return connectThrough(window, port) &&
           waitFor([&] { return window.Device_Label->text() == device_label && window.SlidingFrame->isEnabled(); });
}

// Keeping the QTimer here spares the header from including it.
struct MessageBoxAnswerer::Impl {
    QTimer timer;
    std::vector<Seen> seen;
};

MessageBoxAnswerer::MessageBoxAnswerer(int button) : impl_(new Impl)
{
    // Capturing `this` is bounded by the timer living in impl_, which the destructor deletes.
    QObject::connect(&impl_->timer, &QTimer::timeout, [this, button] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        impl_->seen.push_back({box->windowTitle(), box->text()});
        // A box without the requested button is rejected instead; for example, an Ok answerer
        // facing a Yes/No box closes it as Escape would.
        if (QAbstractButton* answer = box->button(static_cast<QMessageBox::StandardButton>(button)))
            answer->click();
        else
            box->reject();
    });
    impl_->timer.start(20);
}

MessageBoxAnswerer::~MessageBoxAnswerer() { delete impl_; }

std::vector<MessageBoxAnswerer::Seen> MessageBoxAnswerer::seen() const { return impl_->seen; }

StdoutCapture::StdoutCapture()
{
    // A UUID in the name keeps concurrent test processes from sharing a capture file.
    path_ = QDir::temp().filePath(QStringLiteral("flz7xx-stdout-%1.txt").arg(QUuid::createUuid().toString(QUuid::Id128)));
    // Flushing before the swap keeps earlier buffered output on the real stdout rather than in the
    // capture.
    std::fflush(stdout);
    saved_ = ::dup(STDOUT_FILENO);
    // O_CLOEXEC keeps child processes such as the simulator from inheriting the capture; if the
    // open fails, stdout stays unredirected and lines() returns empty.
    const int file = ::open(QFile::encodeName(path_).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (file >= 0) {
        ::dup2(file, STDOUT_FILENO);
        ::close(file);
    }
}

StdoutCapture::~StdoutCapture()
{
    // This flush pushes text still buffered during the capture into the file before descriptor 1
    // is restored.
    std::fflush(stdout);
    if (saved_ >= 0) {
        ::dup2(saved_, STDOUT_FILENO);
        ::close(saved_);
    }
    // Whatever the test itself reported meanwhile still reaches the real output.
    QFile file(path_);
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray held = file.readAll();
        std::fwrite(held.constData(), 1, static_cast<size_t>(held.size()), stdout);
        std::fflush(stdout);
    }
    QFile::remove(path_);
}

QStringList StdoutCapture::lines() const
{
    // Flushing first makes lines() see everything written so far; empty lines are dropped.
    std::fflush(stdout);
    QFile file(path_);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromLocal8Bit(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

std::vector<WireFrame> received(const SimProcess& sim, int from)
{
    std::vector<WireFrame> frames;
    // Each line holds "RX" followed by byte tokens; frames are taken from the fourth to seventh
    // tokens, read as hex. For example, "RX 00 00 1A 02 02 50 …" gives cmd 26, len 2, d0 2, d1 80.
    const QStringList lines = sim.logLines();
    for (int i = from; i < lines.size(); ++i) {
        const QStringList bytes = lines.at(i).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // A board started with --log-times ends its lines with the time.
        if (bytes.size() < 11 || bytes.at(0) != QLatin1String("RX"))
            continue;
        // Token k+1 is used because token 0 is the "RX" tag; a token that is not hex reads as 0.
        const auto byte = [&](int k) { return bytes.at(k + 1).toInt(nullptr, 16); };
        frames.push_back({byte(2), byte(3), byte(4), byte(5)});
    }
    return frames;
}

std::vector<WireFrame> userFrames(const SimProcess& sim, int from)
{
    std::vector<WireFrame> frames;
    for (const WireFrame& f : received(sim, from)) {
        // Only reads (d0 of 1) of the poller's commands are dropped; a write to those same
        // commands is kept.
        const bool poll_read = f.d0 == 1 && (f.cmd == 25 || f.cmd == 31 || f.cmd == 33 || f.cmd == 57);
        if (!poll_read)
            frames.push_back(f);
    }
    return frames;
}

std::vector<WireFrame> framesSentBy(MainWindow& window, const SimProcess& sim, const std::function<void()>& act)
{
    // The marker is what SYS_MOD_Toggle_LED("Green", false) sends; command 1 is not a poll
    // command, so userFrames keeps it.
    static const WireFrame marker{1, 2, 1, 0};
    // Counting from the current log length excludes everything the board received before `act`.
    const int from = static_cast<int>(sim.logLines().size());
    act();
    // Three rounds let handlers that post further events run and send before the marker is queued
    // behind them.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(window.Sys_mod->SYS_MOD_Toggle_LED(QStringLiteral("Green"), false));
    std::vector<WireFrame> frames;
    EXPECT_TRUE(waitFor([&] {
        frames = userFrames(sim, from);
        return std::find(frames.begin(), frames.end(), marker) != frames.end();
    }));
    // The marker and anything after it belong to no part of `act`, so they are cut off.
    frames.erase(std::find(frames.begin(), frames.end(), marker), frames.end());
    return frames;
}

std::string describe(const std::vector<WireFrame>& frames)
{
    std::ostringstream out;
    for (const WireFrame& f : frames)
        out << '[' << f.cmd << ' ' << f.len << ' ' << f.d0 << ' ' << f.d1 << "] ";
    return out.str();
}

bool runsOnScreen(const TestScreen& screen)
{
    const QString mark = QStringLiteral("%1x%2@%3").arg(screen.width).arg(screen.height).arg(screen.scale);
    if (qEnvironmentVariable("FLZ_TEST_SCREEN") == mark)
        return true;
    // The temporary folder outlives the child, because the function only returns after waiting for
    // it.
    QTemporaryDir folder;
    const QString config = folder.filePath(QStringLiteral("screens.json"));
    QFile file(config);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral(R"({"screens": [{"name": "Screen", "x": 0, "y": 0, "width": %1, "height": %2, )"
                              R"("logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                   .arg(screen.width)
                   .arg(screen.height)
                   .toUtf8());
    file.close();
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString name = QStringLiteral("%1.%2").arg(QString::fromLatin1(test->test_suite_name()),
                                                     QString::fromLatin1(test->name()));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FLZ_TEST_SCREEN"), mark);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + config);
    // Any inherited factor is removed, so a scale of 1.0 really runs unscaled.
    env.remove(QStringLiteral("QT_SCALE_FACTOR"));
    if (screen.scale != 1.0)
        env.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::number(screen.scale));
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The filter reruns only this one test in the child, under the offscreen screen configuration.
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + name});
    const bool ended = child.waitForFinished(240000);
    const QByteArray out = child.readAll();
    EXPECT_TRUE(ended) << "on a " << mark.toStdString() << " screen:\n" << out.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << "on a " << mark.toStdString() << " screen:\n" << out.toStdString();
    EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << out.toStdString();
    if (!ended)
        child.kill();
    return false;
}

void WindowTest::SetUp()
{
    registerConsoleFonts();
    // Settings are redirected before the reconnect value is written and before the window is
    // built, so both use the test folder.
    useTestSettings();
    // A board that comes back on a reused terminal name is connected only where a test asks.
    QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("flz7xx"), QStringLiteral("flz7xx-gui"))
        .setValue(QStringLiteral("connection/reconnect_automatically"), false);
    window_ = std::make_unique<MainWindow>();
    window_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
}

void WindowTest::TearDown()
{
    // Teardown clears the flags and closes the port before destroying the window; the shared
    // static queue is drained afterwards so leftover board data cannot reach the next test.
    w().isDeviceConnected = false;
    FLZ7XXSystem::read_loop = false;
    w().Sys_mod->SYS_MOD_Close();
    window_.reset();
    while (System_Mod::SYS_MOD_Queues()._get_queues_size() > 0)
        System_Mod::SYS_MOD_Queues()._get_queues_data();
}

void useTestSettings()
{
    // Once per process, before any window reads them: the user's own settings stay untouched.
    static QTemporaryDir folder;
    // The path is set only once per process; the static folder is removed at process exit.
    static const bool moved = [] {
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder.path());
        return true;
    }();
    (void)moved;
}

void UnsettledWindowTest::SetUp()
{
    // The zero settle time is set before the window is built; TearDown restores the default only
    // after the window is gone, so later fixtures get normal timing.
    UART_Class::Set_Open_Settle_Time_For_Tests(std::chrono::milliseconds(0));
    WindowTest::SetUp();
}

void UnsettledWindowTest::TearDown()
{
    WindowTest::TearDown();
    UART_Class::Set_Open_Settle_Time_For_Tests(UART_Class::OPEN_SETTLE_TIME);
}

}  // namespace window_test

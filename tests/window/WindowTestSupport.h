#pragma once
// Helpers for tests of the real main window: running the event loop until a condition holds,
// operating controls as a user does, answering message boxes, and reading the frames the
// simulated board received.

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

class MainWindow;
class QAbstractButton;
class QComboBox;
class QSlider;
class QWidget;
class SimProcess;

namespace window_test {

// Registers the two font files the console registers, from the project root.
void registerConsoleFonts();

// Runs the event loop until the condition holds; deadlines are generous for loaded machines.
bool waitFor(const std::function<bool()>& condition, int timeout_ms = 20000);

// A user's operations.
void click(QWidget* widget);
// Opens the list's pop-up and clicks the entry: `activated` follows, as for a user.
void choose(QComboBox* list, int index);
// Presses the handle, moves it to `value` and lets go: valueChanged, then sliderReleased.
void drag(QSlider* slider, int value);

// What a file dialog showed before it was answered.
struct FileDialogSeen {
    QString folder;
    QString proposed;  // the name it suggested
};
// Answers the next file dialog with `path`, as a user typing the name over the one suggested and
// pressing Enter; call it before the click that opens the dialog. What the dialog showed lands in
// `seen`, when given, which must outlive the answer.
void answerFileDialog(const QString& path, FileDialogSeen* seen = nullptr);

enum class PortEntry { FromList, Typed };
// Connect, the port in the dialog, Confirm; returns when the dialog has closed.
bool connectThrough(MainWindow& window, const QString& port, PortEntry entry = PortEntry::Typed);
// Connect, then Confirm, and waits until the chip is named in the header.
bool connectAndIdentify(MainWindow& window, const QString& port, const QString& device_label);

// Answers every message box that opens while it lives, and remembers what each said.
class MessageBoxAnswerer
{
public:
    explicit MessageBoxAnswerer(int button);  // a QMessageBox::StandardButton
    ~MessageBoxAnswerer();
    struct Seen {
        QString title;
        QString text;
    };
    std::vector<Seen> seen() const;

private:
    struct Impl;
    Impl* impl_;
};

// Collects what the process writes on its standard output (the console lines) while it lives.
class StdoutCapture
{
public:
    StdoutCapture();
    ~StdoutCapture();
    QStringList lines() const;

private:
    int saved_ = -1;
    QString path_;
};

// One request as the board received it.
struct WireFrame {
    int cmd = 0;
    int len = 0;
    int d0 = 0;
    int d1 = 0;
    bool operator==(const WireFrame& o) const { return cmd == o.cmd && len == o.len && d0 == o.d0 && d1 == o.d1; }
};
// The requests in the board's log from line `from` on ("RX" lines only).
std::vector<WireFrame> received(const SimProcess& sim, int from = 0);
// The same without the periodic status reads of the poller (FLZ710: 25, 31, 33; FLZ720: 57).
std::vector<WireFrame> userFrames(const SimProcess& sim, int from = 0);
std::string describe(const std::vector<WireFrame>& frames);
// What the board receives because of `act`, from the window's own requests: every handler it
// triggers has run and sent once a marker frame sent after it (the board's green LED, which the
// console never asks for by itself) has arrived.
std::vector<WireFrame> framesSentBy(MainWindow& window, const SimProcess& sim, const std::function<void()>& act);

// A screen of its own for one test: the test runs again in a child process of this program, on
// an offscreen screen of that size and at that scale factor (Qt reads QT_SCALE_FACTOR only when
// the application starts). Returns true in the child, where the test's body runs; in the parent
// it runs the child, expects the test to pass there, and returns false.
struct TestScreen {
    int width = 0;
    int height = 0;
    double scale = 1.0;
};
bool runsOnScreen(const TestScreen& screen);

// Points the console's remembered settings at a folder of the test process's own.
void useTestSettings();

// One real window per test, shown offscreen; at the end its port is closed and whatever the
// board still sent is dropped, so nothing reaches the next test.
class WindowTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    MainWindow& w() { return *window_; }
    std::unique_ptr<MainWindow> window_;
};

// The same for tests whose connects are about what follows them, not about the open's settle.
class UnsettledWindowTest : public WindowTest
{
protected:
    void SetUp() override;
    void TearDown() override;
};

}  // namespace window_test

// Sizes and points in test messages as numbers.
#include <QPoint>
#include <QSize>
#include <ostream>
inline void PrintTo(const QSize& size, std::ostream* out) { *out << size.width() << "x" << size.height(); }
inline void PrintTo(const QPoint& point, std::ostream* out) { *out << "(" << point.x() << ", " << point.y() << ")"; }

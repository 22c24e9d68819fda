// Registers page benchmarks. Prints tab-separated rows (name, measured, target), as the other
// benchmarks do; progress goes to standard error.
//
//   bench_registers read-all SIM    Read all of a simulated FLZ720: click to the last row shown, and
//                                   the GUI thread's longest stall meanwhile
//   bench_registers trace SIM       a poll round of a simulated FLZ710 with and without the frame
//                                   trace recorded

#include "BenchRows.h"

#include "LogBox.h"
#include "MainWindow.h"
#include "PlainEventLoop.h"
#include "PortDialog.h"
#include "PyStyledWidgets.h"
#include "PyTextPushButton.h"
#include "CommandTable.h"
#include "RegisterClass.h"
#include "RegisterTableModel.h"
#include "RegistersPage.h"
#include "RunUntil.h"
#include "ShellWidgets.h"
#include "System_Mod.h"
#include "TraceRecorder.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

using bench::row;
using bench::fmt;
using bench::thread_cpu_ms;
using bench::median;

bool waitFor(const std::function<bool()>& condition, int timeout_ms) { return runUntil(condition, timeout_ms); }

struct Board {
    QProcess process;
    QString port;

    bool start(const QString& simulator, const QString& chip)
    {
        process.setProgram(simulator);
        process.setArguments({QStringLiteral("--chip"), chip});
        process.start();
        if (!process.waitForStarted(5000) || !process.waitForReadyRead(5000))
            return false;
        const QByteArray line = process.readLine();
        if (line.startsWith("PORT "))
            port = QString::fromLocal8Bit(line.mid(5).trimmed());
        return !port.isEmpty();
    }
    ~Board()
    {
        process.terminate();
        process.waitForFinished(5000);
    }
};

// Connects as a user does, the open's settle included.
bool connectWindow(MainWindow& w, const QString& port, const QString& label)
{
    w.ConnectButton->click();
    if (!waitFor([&] { return w.UartDialog->isVisible(); }, 10000))
        return false;
    w.UartDialog->SerialPortCBox->lineEdit()->setText(port);
    w.UartDialog->AcceptButton->click();
    return waitFor([&] { return w.Device_Label->text() == label && w.SlidingFrame->isEnabled(); }, 20000);
}

// The GUI thread's event loop as a clock: a timer asks to run every millisecond, and the longest
// gap between two of its runs is the longest the loop was held up.
class StallMeter
{
public:
    StallMeter()
    {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(1);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const qint64 now = clock_.nsecsElapsed();
            longest_ = std::max(longest_, now - last_);
            last_ = now;
        });
    }
    void start()
    {
        clock_.start();
        last_ = 0;
        longest_ = 0;
        timer_.start();
    }
    double stop_ms()
    {
        timer_.stop();
        return double(std::max(longest_, clock_.nsecsElapsed() - last_)) / 1e6;
    }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 longest_ = 0;
};

int readAll(const QString& simulator)
{
    MainWindow w;
    w.show();
    Board board;
    if (!board.start(simulator, QStringLiteral("720")) ||
        !connectWindow(w, board.port, QStringLiteral("FLZ720 Connected"))) {
        row("Registers page: Read all of an FLZ720, click to last row shown", "could not connect", "< 0.3 s");
        return 1;
    }
    w.SwitchButtonGroup->button(6)->click();
    RegistersPage& page = *w.RegistersFrame;
    RegisterTableModel& table = *page.table;
    const RegisterLayout* last = table.registers().back().layout;
    const int last_row = table.rowCount() - 1;
    std::vector<double> times;
    std::vector<double> stalls;
    StallMeter meter;
    for (int run = 0; run < 10; ++run) {
        bool shown = false;
        // The last row is shown once the view has painted it with the chip's value.
        const auto watch = QObject::connect(&table, &QAbstractItemModel::dataChanged,
                                            [&](const QModelIndex&, const QModelIndex& bottom) {
                                                if (bottom.row() == last_row &&
                                                    table.shown(*last).source == RegisterTableModel::Source::Chip)
                                                    shown = true;
                                            });
        QElapsedTimer clock;
        meter.start();
        clock.start();
        page.ReadAllButton->click();
        const bool done = waitFor([&] { return shown && !page.busy(); }, 20000);
        QCoreApplication::processEvents();  // the repaint that shows it
        const double seconds = double(clock.nsecsElapsed()) / 1e9;
        const double stall = meter.stop_ms();
        QObject::disconnect(watch);
        if (!done) {
            row("Registers page: Read all of an FLZ720, click to last row shown", "did not finish", "< 0.3 s");
            return 1;
        }
        times.push_back(seconds);
        stalls.push_back(stall);
        // The next run starts afresh, the last row's source reset by a new identification.
        table.set_chip(table.chip());
        waitFor([] { return false; }, 200);
    }
    // The same meter over the same time with the window only polling: what the machine itself
    // holds the loop up by.
    std::vector<double> idle;
    for (int run = 0; run < 10; ++run) {
        meter.start();
        waitFor([] { return false; }, int(median(times) * 1000));
        idle.push_back(meter.stop_ms());
    }
    row("Registers page: Read all of an FLZ720 (15 registers), click to last row shown, median of 10",
        fmt("%.3f s", median(times)), "< 0.3 s");
    row("Registers page: GUI thread's longest stall during Read all, worst of 10",
        fmt("%.1f ms", *std::max_element(stalls.begin(), stalls.end())), "< 50 ms");
    row("Registers page: GUI thread's longest stall while only polling, same time, worst of 10",
        fmt("%.1f ms", *std::max_element(idle.begin(), idle.end())), "-");
    return 0;
}

int traceCost(const QString& simulator)
{
    MainWindow w;
    w.show();
    Board board;
    if (!board.start(simulator, QStringLiteral("710")) ||
        !connectWindow(w, board.port, QStringLiteral("FLZ710 Connected"))) {
        row("poll round of an FLZ710, without trace recording", "could not connect", "-");
        return 1;
    }
    QTemporaryDir dir;
    int answers = 0;
    QObject::connect(w.Registers, &RegisterClass::registerRead, [&](int, int, int) { ++answers; });
    // One round as the poller asks for it: three reads; it ends with the third answer decoded.
    const auto round = [&](double& cpu_ms) {
        const int before = answers;
        const double cpu0 = thread_cpu_ms();
        QElapsedTimer clock;
        clock.start();
        w.flz710_read_faults();
        w.flz710_read_ad_adc();
        w.flz710_read_lobat();
        waitFor([&] { return answers >= before + 3; }, 10000);
        cpu_ms = thread_cpu_ms() - cpu0;
        return double(clock.nsecsElapsed()) / 1e6;
    };
    TraceRecorder recorder(&CommandTable::code_name);
    if (!recorder.start(dir.filePath(QStringLiteral("bench.trace")), TraceRecorder::Clock::now())) {
        row("poll round of an FLZ710, with trace recording", "could not record", "-");
        return 1;
    }
    // Rounds with and without the recorder in turn, so that a machine's changing load weighs on
    // both alike.
    std::vector<double> plain, plain_cpu, traced, traced_cpu;
    for (int i = 0; i < 80; ++i) {
        const bool recording = i % 2 == 1;
        System_Mod::SYS_MOD_Set_Frame_Observer(recording ? &recorder : nullptr);
        double c = 0;
        const double ms = round(c);
        (recording ? traced : plain).push_back(ms);
        (recording ? traced_cpu : plain_cpu).push_back(c);
    }
    System_Mod::SYS_MOD_Set_Frame_Observer(nullptr);
    recorder.stop();
    row("poll round of an FLZ710 (3 reads, answers decoded), without trace recording, median of 40",
        fmt("%.2f ms", median(plain)), "-");
    row("poll round of an FLZ710 (3 reads, answers decoded), with trace recording, median of 40",
        fmt("%.2f ms", median(traced)), "-");
    row("trace recording: extra time per poll round (median with minus median without)",
        fmt("%.2f ms", std::max(0.0, median(traced) - median(plain))), "< 1 ms");
    row("trace recording: extra GUI-thread CPU per poll round (medians)",
        fmt("%.3f ms", std::max(0.0, median(traced_cpu) - median(plain_cpu))), "< 0.2 ms");
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    prefer_plain_event_loop();
    QApplication app(argc, argv);
    QFontDatabase::addApplicationFont(QStringLiteral("fonts/Barlow-SemiBold.ttf"));
    QFontDatabase::addApplicationFont(QStringLiteral("fonts/BarlowSemiCondensed-SemiBold.ttf"));
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const QString simulator = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    if (mode == QLatin1String("read-all") && !simulator.isEmpty())
        return readAll(simulator);
    if (mode == QLatin1String("trace") && !simulator.isEmpty())
        return traceCost(simulator);
    std::fprintf(stderr, "usage: bench_registers read-all|trace SIMULATOR\n");
    return 2;
}

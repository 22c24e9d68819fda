// Window benchmarks and the soak run. Prints tab-separated rows (name, measured, target), as
// bench_link does; progress goes to standard error.
//
//   bench_window first-paint               start as the console does; print FIRST_PAINT <ns>
//   bench_window connected SIM SECONDS [LINES]
//                                          CPU of the whole console connected to a simulated FLZ710,
//                                          the log view holding LINES lines first
//   bench_window soak SIM MINUTES          connected for MINUTES: answers, memory, CPU, exit time
//   bench_window log-view                  the log view's work per poll once full, and per trim

#include "BenchRows.h"

#include "FLZ7XXSystem.h"
#include "LogBox.h"
#include "MainWindow.h"
#include "PlainEventLoop.h"
#include "PortDialog.h"
#include "PyStyledWidgets.h"
#include "PyTextPushButton.h"
#include "RegisterClass.h"
#include "RunUntil.h"
#include "ShellWidgets.h"
#include "StartUp.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QFontDatabase>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using bench::row;
using bench::fmt;
using bench::cpu_seconds;
using bench::thread_cpu_ms;
using bench::rss_mb;

bool waitFor(const std::function<bool()>& condition, int timeout_ms) { return runUntil(condition, timeout_ms); }

// Runs the event loop as the console does (QTest::qWait would wake it every 10 ms itself).
void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void registerFonts()
{
    QFontDatabase::addApplicationFont(QStringLiteral("fonts/Barlow-SemiBold.ttf"));
    QFontDatabase::addApplicationFont(QStringLiteral("fonts/BarlowSemiCondensed-SemiBold.ttf"));
}

// Paint events reach the window's widgets; the first one ends the start-up.
class FirstPaint : public QObject
{
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !seen_) {
            seen_ = true;
            const auto now = std::chrono::steady_clock::now().time_since_epoch();
            std::printf("FIRST_PAINT %lld\n", static_cast<long long>(std::chrono::nanoseconds(now).count()));
            std::fflush(stdout);
            QTimer::singleShot(0, qApp, [] { QApplication::exit(0); });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool seen_ = false;
};

int firstPaint()
{
    // The console's own start-up, step by step.
    registerFonts();
    MainWindow window;
    FirstPaint probe;
    qApp->installEventFilter(&probe);
    centre_and_show(window);
    return QApplication::exec();
}

struct Session {
    QProcess board;
    QString port;
    QTemporaryDir folder;
    QString log;

    bool start(const QString& simulator)
    {
        log = folder.filePath(QStringLiteral("frames.log"));
        board.setProgram(simulator);
        board.setArguments({QStringLiteral("--chip"), QStringLiteral("710"), QStringLiteral("--log"), log});
        board.start();
        if (!board.waitForStarted(5000) || !board.waitForReadyRead(5000))
            return false;
        const QByteArray line = board.readLine();
        if (line.startsWith("PORT "))
            port = QString::fromLocal8Bit(line.mid(5).trimmed());
        return !port.isEmpty();
    }
    ~Session()
    {
        board.terminate();
        board.waitForFinished(5000);
    }
    // Answers the board sent, from its frame log.
    int answers() const
    {
        QFile file(log);
        if (!file.open(QIODevice::ReadOnly))
            return -1;
        return static_cast<int>(file.readAll().count("TX "));
    }
};

bool connectWindow(MainWindow& w, const QString& port)
{
    w.ConnectButton->click();
    if (!waitFor([&] { return w.UartDialog->isVisible(); }, 10000))
        return false;
    w.UartDialog->SerialPortCBox->lineEdit()->setText(port);
    w.UartDialog->AcceptButton->click();
    return waitFor([&] { return w.Device_Label->text() == QLatin1String("FLZ710 Connected"); }, 20000) &&
           waitFor([&] { return w.VBATValue->text() != QLatin1String("------------"); }, 20000);
}

int connected(const QString& simulator, int seconds, int prefilled_lines)
{
    registerFonts();
    Session session;
    MainWindow w;
    w.show();
    for (int i = 0; i < prefilled_lines; ++i)
        w.Main_Logs->log(QStringLiteral("DEBUG"), QStringLiteral("Reading Fault Information Register"));
    if (!session.start(simulator) || !connectWindow(w, session.port)) {
        row("console idle CPU, connected (FLZ710 polled once a second)", "could not connect", "< 0.5 % of one core");
        return 1;
    }
    const double c0 = cpu_seconds();
    QElapsedTimer wall;
    wall.start();
    runFor(seconds * 1000);
    const double share = 100.0 * (cpu_seconds() - c0) / (double(wall.elapsed()) / 1000.0);
    row("console idle CPU, connected (FLZ710 polled once a second)", fmt("%.3f %% of one core", share),
        "< 0.5 % of one core");
    return 0;
}

// The log view as a polled FLZ710 feeds it: six lines a shown burst, each burst laid out and
// painted, the view at the size it has in the window.
int logView()
{
    registerFonts();
    QWidget holder;
    auto* layout = new QVBoxLayout(&holder);
    auto* box = new LogBoxBase;
    layout->addWidget(box);
    holder.resize(1416, 170);
    holder.show();
    if (!QTest::qWaitForWindowExposed(&holder))
        return 1;
    const auto burst = [&] {
        for (int i = 0; i < 3; ++i)
            box->log(QStringLiteral("DEBUG"), QStringLiteral("Reading Fault Information Register"));
        for (int i = 0; i < 3; ++i)
            box->log(QStringLiteral("INFO"), QStringLiteral("RESPONSE: Success"));
        const double start = thread_cpu_ms();
        box->show_pending_lines();
        QCoreApplication::processEvents();  // the repaint
        return thread_cpu_ms() - start;
    };
    const auto lines = [&] { return box->document()->blockCount(); };
    std::vector<double> early;
    while (lines() < 600)
        early.push_back(burst());
    early.erase(early.begin(), early.begin() + early.size() / 2);  // past the first layouts
    while (lines() < LogBoxBase::kMaxLines)
        burst();
    std::vector<double> steady;
    std::vector<double> trims;
    while (trims.size() < 5) {
        const int before = lines();
        const double cost = burst();
        (lines() < before ? trims : steady).push_back(cost);
    }
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    double steady_sum = 0;
    for (const double cost : steady)
        steady_sum += cost;
    double trim_sum = 0;
    for (const double cost : trims)
        trim_sum += cost;
    row("log view: one poll's six lines, 300 to 600 lines shown (layout and repaint), median",
        fmt("%.2f ms", median(early)), "-");
    row("log view: one poll's six lines once full (layout and repaint), median", fmt("%.2f ms", median(steady)), "-");
    row("log view: the burst that drops the oldest lines, median of 5", fmt("%.1f ms", median(trims)), "-");
    row("log view: share of the full view's work spent dropping lines",
        fmt("%.0f %%", 100.0 * trim_sum / (trim_sum + steady_sum)), "-");
    return 0;
}

int soak(const QString& simulator, int minutes)
{
    registerFonts();
    Session session;
    auto window = std::make_unique<MainWindow>();
    MainWindow& w = *window;
    w.show();
    // Every record the window decodes logs its verdict once.
    long decoded = 0;
    QObject::connect(w.Registers, &RegisterClass::updateLogs, [&](const QString& level, const QString& text) {
        Q_UNUSED(level);
        if (text.startsWith(QLatin1String("RESPONSE: ")) || text == QLatin1String("CRC Mismatched") ||
            text == QLatin1String("DATA INCOMPLETE"))
            ++decoded;
    });
    if (!session.start(simulator) || !connectWindow(w, session.port)) {
        std::fprintf(stderr, "soak: could not connect\n");
        return 1;
    }
    runFor(60 * 1000);  // warm-up: caches, fonts, the first minute's allocations
    const double rss_start = rss_mb();
    double rss_max = rss_start;
    // The log view grows until it first drops its oldest lines (about a quarter of an hour of
    // polling); from then on the memory must stay flat.
    double rss_full = -1;
    int lines_before = w.Main_Logs->document()->blockCount();
    const double c0 = cpu_seconds();
    QElapsedTimer wall;
    wall.start();
    double minute_cpu = c0;
    QElapsedTimer minute_wall;
    minute_wall.start();
    for (int minute = 1; minute <= minutes; ++minute) {
        runFor(60 * 1000);
        const double cpu_now = cpu_seconds();
        const double minute_share = 100.0 * (cpu_now - minute_cpu) / (double(minute_wall.restart()) / 1000.0);
        minute_cpu = cpu_now;
        const double rss = rss_mb();
        rss_max = std::max(rss_max, rss);
        const int lines = w.Main_Logs->document()->blockCount();
        if (rss_full < 0 && lines < lines_before)
            rss_full = rss;
        lines_before = lines;
        std::fprintf(stderr,
                     "soak: minute %d of %d, CPU %.3f %%, resident %.1f MB, log lines %d, answers %d, decoded %ld\n",
                     minute, minutes, minute_share, rss, lines, session.answers(), decoded);
    }
    const double cpu = 100.0 * (cpu_seconds() - c0) / (double(wall.elapsed()) / 1000.0);
    const double rss_end = rss_mb();

    // Stop asking, let the last answers arrive, then compare both ends.
    w.isDeviceConnected = false;
    QTest::qWait(1500);
    const int answers = session.answers();
    row("soak: answers sent by the board", std::to_string(answers), "-");
    row("soak: answers decoded by the window", std::to_string(decoded), "-");
    row("soak: lost or doubled answers", std::to_string(std::labs(answers - decoded)), "< 1");
    row("soak: resident memory after warm-up, once the log view was full, at the end, peak",
        fmt("%.1f MB", rss_start) + ", " + (rss_full < 0 ? std::string("never full") : fmt("%.1f MB", rss_full)) +
            ", " + fmt("%.1f MB", rss_end) + ", " + fmt("%.1f MB", rss_max),
        "-");
    row("soak: resident memory growth once the log view was full",
        rss_full < 0 ? std::string("log view never full: soak longer") : fmt("%.1f MB", rss_end - rss_full), "< 2 MB");
    row("soak: console CPU, connected", fmt("%.3f %% of one core", cpu), "< 0.5 % of one core");

    // Exit as the user does: close, answer Yes, and the window is gone with its workers.
    QTimer yes;
    QObject::connect(&yes, &QTimer::timeout, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            box->button(QMessageBox::Yes)->click();
    });
    yes.start(5);
    w.isDeviceConnected = true;
    QElapsedTimer exiting;
    exiting.start();
    w.close();
    window.reset();
    row("soak: exit (close answered Yes to window gone)", fmt("%.0f ms", double(exiting.elapsed())), "< 1000 ms");
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    prefer_plain_event_loop();
    QApplication app(argc, argv);
    const QString mode = argc > 1 ? QString::fromLatin1(argv[1]) : QString();
    if (mode == QLatin1String("first-paint"))
        return firstPaint();
    if (mode == QLatin1String("log-view"))
        return logView();
    if (mode == QLatin1String("connected") && argc > 3)
        return connected(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]), argc > 4 ? std::atoi(argv[4]) : 0);
    if (mode == QLatin1String("soak") && argc > 3)
        return soak(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]));
    std::fprintf(stderr, "usage: bench_window first-paint | connected SIM SECONDS [LINES] | soak SIM MINUTES | log-view\n");
    return 2;
}

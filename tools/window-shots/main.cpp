// window-shots: renders the console's window for the documentation, as a new user sees it:
// after start-up, its About box, each section page, connected to a simulated FLZ710, the six configured
// pages of each chip, the Registers page of each chip after Read all, the window with a field that
// does not hold what the console wrote, Read all after a reconnect to a board holding other
// settings than the pages show, the logs frame showing warnings and errors only, and the timeline
// after a strobe-induced fault on an FLZ720
// and over three minutes of a real FLZ710 run. Run under a display (tools/window-shots/screenshots.sh
// uses Xvfb).
//
//   window-shots OUTPUT_DIR SIMULATOR_PATH [PICTURE.png ...]
//
// Named pictures are made alone: the port dialog's two, the focus ring, the About box, the
// timeline on a laptop screen (timeline-1366x768.png, for a run under a 1366 x 768 screen), and
// the reconnect after a replug with its restore bar (reconnect.png), and a session saved as a
// script (session-script.png, the script on standard output).

#include "AboutDialog.h"
#include "LogBox.h"
#include "MainWindow.h"
#include "PlainEventLoop.h"
#include "PortDialog.h"
#include "PyLedIndicator.h"
#include "PyStyledWidgets.h"
#include "PyTextPushButton.h"
#include "RegisterNames.h"
#include "RegisterTableModel.h"
#include "RegistersPage.h"
#include "PyToggle.h"
#include "RegisterClass.h"
#include "RunUntil.h"
#include "Serial_Class.h"
#include "ShellWidgets.h"
#include "SlidingStackedWidget.h"
#include "TimelineChart.h"
#include "TimelineModel.h"
#include "TimelineWindow.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QScreen>
#include <QScrollBar>
#include <QApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLineEdit>
#include <QPainter>
#include <QProcess>
#include <QTableView>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <iterator>
#include <memory>

namespace {

bool waitFor(const std::function<bool()>& condition, int timeout_ms = 20000)
{
    return runUntil(condition, timeout_ms);
}

// Lets toggles and lamps finish their animations before a picture is taken.
void settle() { QTest::qWait(700); }

bool save(const QImage& image, const QDir& folder, const QString& name)
{
    const bool ok = image.save(folder.filePath(name), "PNG");
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(folder.filePath(name)));
    return ok;
}

bool showPage(MainWindow& w, int page)
{
    w.SwitchButtonGroup->button(page)->click();
    return waitFor([&] { return w.FnStackedWidget->currentIndex() == page; });
}

class Board
{
public:
    Board(const QString& program, const QString& chip, const QStringList& more = {})
    {
        process_.setProgram(program);
        process_.setArguments(QStringList{QStringLiteral("--chip"), chip} + more);
        process_.start();
        if (process_.waitForStarted(5000) && process_.waitForReadyRead(5000)) {
            const QByteArray line = process_.readLine();
            if (line.startsWith("PORT "))
                port_ = QString::fromLocal8Bit(line.mid(5).trimmed());
        }
    }
    ~Board()
    {
        process_.terminate();
        process_.waitForFinished(5000);
    }
    QString port() const { return port_; }

private:
    QProcess process_;
    QString port_;
};

bool connectTo(MainWindow& w, const QString& port, const QString& label)
{
    w.ConnectButton->click();
    if (!waitFor([&] { return w.UartDialog->isVisible(); }))
        return false;
    w.UartDialog->SerialPortCBox->lineEdit()->setText(port);
    w.UartDialog->AcceptButton->click();
    return waitFor([&] { return w.Device_Label->text() == label && w.SlidingFrame->isEnabled(); });
}

void disconnect(MainWindow& w)
{
    if (w.ConnectButton->isChecked())
        w.ConnectButton->click();
    // The click only checks the button; the port closes when the handler has run.
    waitFor([&] { return !w.ConnectButton->isChecked() && !w.SlidingFrame->isEnabled(); });
}

// The page frame and the LED-enable frame of all six pages, two pages a row.
QImage pageSheet(MainWindow& w)
{
    QList<QImage> pages;
    for (int page = 0; page < 6; ++page) {
        showPage(w, page);
        settle();
        // From the window itself, so the white container shows behind the frames.
        const QRect area = w.SlidingFrame->geometry().united(w.LEDEnFrame->geometry());
        pages.append(w.grab(QRect(w.MainFrame->mapTo(&w, area.topLeft()), area.size())).toImage());
    }
    const QSize cell = pages.front().size();
    QImage sheet(cell.width() * 2 + 10, cell.height() * 3 + 20, QImage::Format_ARGB32);
    sheet.fill(QColor("#e6e6e6"));
    QPainter painter(&sheet);
    for (int i = 0; i < pages.size(); ++i)
        painter.drawImage((i % 2) * (cell.width() + 10), (i / 2) * (cell.height() + 10), pages.at(i));
    return sheet;
}

// The logs frame with only warnings and errors shown: an FLZ720's low-battery fault set and
// cleared, its polls hidden, the fault frame beside it naming the bit.
bool logFilterShot(MainWindow& w, const QString& simulator, const QDir& folder)
{
    Board board(simulator, QStringLiteral("720"), {QStringLiteral("--fault"), QStringLiteral("0x04")});
    if (board.port().isEmpty() || !connectTo(w, board.port(), QStringLiteral("FLZ720 Connected")))
        return false;
    w.Main_Logs->clear_display();
    bool ok = waitFor([&] { return w.TX2_LED->accessibleDescription() == QLatin1String("on"); });
    w.ReadFaults->click();
    ok &= waitFor([&] { return w.Main_Logs->toPlainText().contains(QLatin1String("fault cleared")); });
    // A few polls, then the filter: their lines stay in the log, hidden.
    QTest::qWait(2500);
    w.LogFilterCbox->setCurrentIndex(2);
    w.LogFilterCbox->showPopup();
    settle();
    // The two frames, and the open list above them (a window of its own), on the window's white.
    const QRect frames = w.FaultFrame->geometry().united(w.LogsFrame->geometry());
    const QPoint frames_at = w.MainFrame->mapToGlobal(frames.topLeft());
    QWidget* popup = w.LogFilterCbox->view()->window();
    const QRect list(popup->mapToGlobal(QPoint()), popup->size());
    const QRect all = QRect(frames_at, frames.size()).united(list);
    QImage shot(all.size(), QImage::Format_ARGB32);
    shot.fill(Qt::white);
    {
        QPainter painter(&shot);
        painter.drawImage(frames_at - all.topLeft(),
                          w.grab(QRect(w.MainFrame->mapTo(&w, frames.topLeft()), frames.size())).toImage());
        painter.drawImage(list.topLeft() - all.topLeft(), popup->grab().toImage());
    }
    w.LogFilterCbox->hidePopup();
    ok &= save(shot, folder, QStringLiteral("log-filter.png"));
    w.LogFilterCbox->setCurrentIndex(0);
    disconnect(w);
    return ok;
}

// The port dialog with its list open, `port` chosen.
bool portDialogPicture(MainWindow& w, const QString& port, const QDir& folder, const QString& name)
{
    w.ConnectButton->click();
    if (port.isEmpty() || !waitFor([&] { return w.UartDialog->isVisible(); }))
        return false;
    QComboBox* list = w.UartDialog->SerialPortCBox;
    list->setCurrentIndex(list->findText(port));
    settle();
    list->showPopup();
    waitFor([&] { return list->view()->isVisible(); }, 5000);
    settle();
    // The list is a window of its own: the picture is taken from the screen.
    const QRect dialog = w.UartDialog->frameGeometry();
    const QRect popup(list->view()->window()->mapToGlobal(QPoint()), list->view()->window()->size());
    const QRect area = dialog.united(popup).adjusted(-12, -12, 12, 12);
    const bool ok = save(QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage(),
                         folder, name);
    list->hidePopup();
    w.UartDialog->close();
    waitFor([&] { return !w.ConnectButton->isChecked(); });
    return ok;
}

// The port dialog with its list open: a simulated FLZ720 listed with what it is.
bool portDialogShot(MainWindow& w, const QString& simulator, const QDir& folder)
{
    Board board(simulator, QStringLiteral("720"));
    return portDialogPicture(w, board.port(), folder, QStringLiteral("port-dialog.png"));
}

// The same while flz7xx-ctl holds the simulated board's port: the entry names the program.
bool portDialogInUseShot(MainWindow& w, const QString& simulator, const QDir& folder)
{
    Board board(simulator, QStringLiteral("720"));
    if (board.port().isEmpty())
        return false;
    QProcess holder;
    holder.start(QFileInfo(simulator).dir().filePath(QStringLiteral("flz7xx-ctl")),
                 {QStringLiteral("--port"), board.port(), QStringLiteral("--settle-ms"), QStringLiteral("0"),
                  QStringLiteral("watch"), QStringLiteral("--interval"), QStringLiteral("1")});
    const bool held = holder.waitForStarted(5000) &&
                      waitFor([&] { return Serial_Class::_get_port_holder(board.port()).has_value(); }, 10000);
    const bool ok = held && portDialogPicture(w, board.port(), folder, QStringLiteral("port-dialog-in-use.png"));
    holder.terminate();
    holder.waitForFinished(5000);
    return ok;
}

// The window connected to an FLZ720 with an over-voltage fault lit, as a 1920 x 1080 screen with
// a task bar shows it, and on a 1366 x 768 laptop screen, scrolled to the top and to the bottom.
bool screenSizeShots(MainWindow& w, const QString& simulator, const QDir& folder)
{
    Board board(simulator, QStringLiteral("720"), {QStringLiteral("--fault"), QStringLiteral("0x80")});
    if (board.port().isEmpty() || !connectTo(w, board.port(), QStringLiteral("FLZ720 Connected")))
        return false;
    waitFor([&] { return w.OV_LED->accessibleDescription() == QLatin1String("on"); });
    showPage(w, 2);
    bool ok = true;
    const QSize full_hd(1920, 1080 - 40);
    w.resize(full_hd);
    settle();
    ok &= save(w.grab().toImage(), folder, QStringLiteral("window-1920x1080.png"));
    w.resize(1366, 768 - 40);
    QScrollBar* bar = w.BodyScroll->verticalScrollBar();
    bar->setValue(bar->minimum());
    settle();
    ok &= save(w.grab().toImage(), folder, QStringLiteral("window-1366x768-top.png"));
    bar->setValue(bar->maximum());
    settle();
    ok &= save(w.grab().toImage(), folder, QStringLiteral("window-1366x768-bottom.png"));
    disconnect(w);
    return ok;
}

// Read all on the Registers page, as a user clicks it.
bool readAll(MainWindow& w)
{
    RegistersPage& page = *w.RegistersFrame;
    page.ReadAllButton->click();
    return waitFor([&] { return !page.busy(); });
}

// A field typed into the table, written and read back.
bool edit(MainWindow& w, const char* reg, const char* field, int value)
{
    RegistersPage& page = *w.RegistersFrame;
    const ChipMap* chip = page.table->chip();
    const RegisterLookup found = RegisterNames::on_chip(QString::fromLatin1(reg), *chip);
    if (!found)
        return false;
    const FieldLookup f = RegisterNames::field(found.found.front(), QString::fromLatin1(field));
    const QModelIndex cell =
        page.table->index(page.table->row_of(*found.found.front().layout, *f.field), RegisterTableModel::ValueColumn);
    bool done = false;
    const auto watch = QObject::connect(&page, &RegistersPage::operationFinished, [&] { done = true; });
    page.RegisterTable->scrollTo(cell, QAbstractItemView::PositionAtCenter);
    page.table->setData(cell, value);
    const bool finished = waitFor([&] { return done; });
    QObject::disconnect(watch);
    return finished;
}

// The Registers page in its frame, from the window itself.
QImage registersPage(MainWindow& w)
{
    const QRect area = w.SlidingFrame->geometry().united(w.LEDEnFrame->geometry());
    return w.grab(QRect(w.MainFrame->mapTo(&w, area.topLeft()), area.size())).toImage();
}

// Lets the event loop run, as the console waits between a user's actions.
void pause(int ms) { QTest::qWait(ms); }

void release(QSlider* slider, int value)
{
    slider->setSliderDown(true);
    slider->setSliderPosition(value);
    slider->setSliderDown(false);
}

// The timeline window as the user leaves it: the span shown, the pointer over `hover`.
QImage timelinePicture(MainWindow& w, timeline::Millis from, timeline::Millis to, const QPoint* hover = nullptr)
{
    w.show_timeline();
    TimelineWindow& view = *w.Timeline_Window;
    view.resize(1400, 820);
    waitFor([&] { return view.isVisible(); });
    view.Chart->set_range(from, to);
    settle();
    if (hover)
        QTest::mouseMove(view.Chart->viewport(), *hover);
    settle();
    return view.grab().toImage();
}

// An FLZ720 whose over-voltage fault trips on the strobe: LED read-backs, a current change,
// the TxMask line, PWM, the pulse and its fault, Clear Faults.
bool timelineFlz720(MainWindow& w, const QString& simulator, const QDir& folder)
{
    Board board(simulator, QStringLiteral("720"), {QStringLiteral("--fault-on-strobe"), QStringLiteral("0x80")});
    if (board.port().isEmpty() || !connectTo(w, board.port(), QStringLiteral("FLZ720 Connected")))
        return false;
    const timeline::Millis start = TimelineModel::now();
    pause(2500);
    w.ReadLED1->click();
    w.ReadLED2->click();
    pause(1500);
    release(w.LED1FlashSlider, 80);
    pause(400);
    w.ReadLED1->click();
    pause(1500);
    w.Gpio1Toggle->click();  // "GPIO:" drives the TxMask line
    pause(2500);
    w.Gpio1Toggle->click();
    pause(1000);
    w.Strobe2Toggle->click();
    pause(500);
    release(w.PwmStrobeFreqSlider, 100);
    pause(2500);
    w.Strobe2Toggle->click();
    pause(1500);
    w.StrobeDurationSlider->setValue(400);
    w.StrobeToggle->click();
    waitFor([&] { return w.Timeline_Model->fault_set(0); });
    pause(3500);
    w.ReadFaults->click();
    pause(2500);
    w.ReadLED1->click();
    pause(1500);
    const timeline::Millis end = TimelineModel::now();
    // The pointer on the over-voltage bar, a little after it was set.
    timeline::Millis bar = end;
    for (std::size_t i = 0; i < w.Timeline_Model->fault_spans().size(); ++i) {
        if (w.Timeline_Model->fault_spans()[i].row == 0)
            bar = w.Timeline_Model->fault_spans()[i].start;
    }
    w.show_timeline();
    w.Timeline_Window->resize(1400, 820);
    // From this connection on: the fault the previous picture's board reported stays out of view.
    w.Timeline_Window->Chart->set_range(start, end + 1000);
    settle();
    const QPoint hover = w.Timeline_Window->Chart->fault_position(0, bar + 1500);
    const bool ok = save(timelinePicture(w, start, end + 1000, &hover), folder, QStringLiteral("timeline-flz720.png"));
    w.Timeline_Window->close();
    disconnect(w);
    return ok;
}

// Three minutes of a real FLZ710 run whose ADC result drifts: the converter's source changed
// twice, the torch on and off, a pulse and a flash-current change along the way.
bool timelineFlz710(MainWindow& w, const QString& simulator, const QDir& folder)
{
    Board board(simulator, QStringLiteral("710"), {QStringLiteral("--adc-drift")});
    if (board.port().isEmpty() || !connectTo(w, board.port(), QStringLiteral("FLZ710 Connected")))
        return false;
    const timeline::Millis start = TimelineModel::now();
    const auto choose = [&](int index) {
        w.ADCSelectCbox->setCurrentIndex(index);
        emit w.ADCSelectCbox->activated(index);
    };
    choose(1);  // LED forward voltage
    pause(40000);
    w.Gpio1Toggle->click();  // "Torch:"
    pause(15000);
    w.Gpio1Toggle->click();
    pause(10000);
    choose(2);  // die temperature
    pause(30000);
    release(w.FlashSlider, 80);
    w.StrobeDurationSlider->setValue(800);
    w.StrobeToggle->click();
    pause(30000);
    choose(3);  // external voltage
    pause(55000);
    const timeline::Millis end = TimelineModel::now();
    // The pointer on the pulse's start.
    timeline::Millis pulse = end;
    for (std::size_t i = 0; i < w.Timeline_Model->events().size(); ++i) {
        const timeline::Event& e = w.Timeline_Model->events()[i];
        if (e.lane == timeline::Lane::Strobe && e.edge == timeline::Edge::On)
            pulse = e.time;
    }
    w.show_timeline();
    w.Timeline_Window->resize(1400, 820);
    w.Timeline_Window->Chart->set_range(start - 5000, end + 5000);
    settle();
    const QPoint hover = w.Timeline_Window->Chart->lane_position(timeline::Lane::Strobe, pulse);
    const bool ok = save(timelinePicture(w, start - 5000, end + 5000, &hover), folder,
                         QStringLiteral("timeline-flz710.png"));
    w.Timeline_Window->close();
    disconnect(w);
    return ok;
}

// An FLZ710 unplugged after a setting was written and plugged in again on the same port: the
// log's reconnect lines and the restore bar across the window's top.
bool reconnectShot(MainWindow& w, const QString& simulator, const QDir& folder)
{
    QTemporaryDir dir;
    const QString link = dir.filePath(QStringLiteral("ttyACM0"));
    w.ReconnectToggle->setChecked(true);
    auto leaving = std::make_unique<Board>(simulator, QStringLiteral("710"),
                                           QStringList{QStringLiteral("--link"), link, QStringLiteral("--no-announce"),
                                                       QStringLiteral("--unplug-after-open"), QStringLiteral("3")});
    if (leaving->port().isEmpty() || !connectTo(w, link, QStringLiteral("FLZ710 Connected")))
        return false;
    w.FlashSlider->setValue(80);
    // "Connection interrupted.": answered as the user does.
    QTimer answer;
    answer.setInterval(50);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            box->accept();
    });
    answer.start();
    bool ok = waitFor([&] { return w.Main_Logs->toPlainText().contains(QLatin1String("Waiting for the board")); });
    answer.stop();
    leaving.reset();
    Board back(simulator, QStringLiteral("710"),
               {QStringLiteral("--link"), link, QStringLiteral("--no-announce")});
    ok &= waitFor([&] { return w.Restore_Bar->isVisible(); });
    settle();
    // The log shows the lines of the loss and the return, not the polls after them.
    w.Main_Logs->show_pending_lines();
    QTextCursor at = w.Main_Logs->document()->find(QStringLiteral("is back: reconnecting"));
    at.clearSelection();
    w.Main_Logs->setTextCursor(at);
    w.Main_Logs->verticalScrollBar()->setValue(
        w.Main_Logs->verticalScrollBar()->value() + w.Main_Logs->cursorRect().top() -
        w.Main_Logs->viewport()->height() * 3 / 4);
    settle();
    ok &= save(w.grab().toImage(), folder, QStringLiteral("reconnect.png"));
    disconnect(w);
    return ok;
}

// The About box with its versions, licences and keys.
bool aboutShot(MainWindow& w, const QString&, const QDir& folder)
{
    w.show_about();
    bool shown = waitFor([&] { return w.About_Dialog->isVisible(); });
    settle();
    shown &= save(w.About_Dialog->grab().toImage(), folder, QStringLiteral("about.png"));
    w.About_Dialog->reject();
    return shown;
}

// Tab walked from the Connect button to the checked "Strobe Mode:" switch on an FLZ720's first
// page: the ring around the focused control.
bool focusRingShot(MainWindow& w, const QString& simulator, const QDir& folder)
{
    Board board(simulator, QStringLiteral("720"));
    if (board.port().isEmpty() || !connectTo(w, board.port(), QStringLiteral("FLZ720 Connected")))
        return false;
    showPage(w, 0);
    w.activateWindow();
    waitFor([&] { return QApplication::activeWindow() == &w; });
    w.ConnectButton->setFocus(Qt::TabFocusReason);
    for (int i = 0; i < 40 && QApplication::focusWidget() != w.StrobeModeToggle; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    settle();
    const bool ok = QApplication::focusWidget() == w.StrobeModeToggle &&
                    save(registersPage(w), folder, QStringLiteral("focus-ring.png"));
    w.ConnectButton->setFocus(Qt::OtherFocusReason);
    disconnect(w);
    return ok;
}

// The timeline as it opens on a 1366 x 768 laptop screen (made under a screen of that size): an
// FLZ720 whose strobe pulse trips its over-voltage and DC current-limit faults, the pointer on
// the eighth fault row's bar.
bool timelineLaptop(MainWindow& w, const QString& simulator, const QDir& folder)
{
    Board board(simulator, QStringLiteral("720"), {QStringLiteral("--fault-on-strobe"), QStringLiteral("0x81")});
    if (board.port().isEmpty() || !connectTo(w, board.port(), QStringLiteral("FLZ720 Connected")))
        return false;
    const timeline::Millis start = TimelineModel::now();
    pause(2500);
    w.StrobeDurationSlider->setValue(400);
    w.StrobeToggle->click();
    waitFor([&] { return w.Timeline_Model->fault_set(7); });
    pause(3500);
    w.ReadFaults->click();
    pause(2500);
    const timeline::Millis end = TimelineModel::now();
    timeline::Millis bar = end;
    for (std::size_t i = 0; i < w.Timeline_Model->fault_spans().size(); ++i) {
        if (w.Timeline_Model->fault_spans()[i].row == 7)
            bar = w.Timeline_Model->fault_spans()[i].start;
    }
    w.show_timeline();
    TimelineWindow& view = *w.Timeline_Window;
    waitFor([&] { return view.isVisible(); });
    view.Chart->set_range(start - 1000, end + 1000);
    settle();
    QTest::mouseMove(view.Chart->viewport(), view.Chart->fault_position(7, bar + 1200));
    settle();
    const bool ok = save(view.grab().toImage(), folder, QStringLiteral("timeline-1366x768.png"));
    view.close();
    disconnect(w);
    return ok;
}

// A short FLZ720 session (two currents, the torch line, a pulse, PWM on, changed and off, Clear
// Faults) saved with "Save session as script…": the logs frame names the file, and the script
// is printed for the documentation.
bool sessionScriptShot(MainWindow& w, const QString& simulator, const QDir& folder)
{
    Board board(simulator, QStringLiteral("720"));
    if (board.port().isEmpty() || !connectTo(w, board.port(), QStringLiteral("FLZ720 Connected")))
        return false;
    showPage(w, 2);
    pause(800);
    release(w.LED1FlashSlider, 60);
    pause(400);
    release(w.LED1TorchAssistSlider, 40);
    pause(1200);
    showPage(w, 5);
    pause(700);
    w.Gpio1Toggle->click();
    pause(2300);
    w.Gpio1Toggle->click();
    pause(500);
    release(w.StrobeDurationSlider, 200);
    w.StrobeToggle->click();
    waitFor([&] { return !w.StrobeToggle->isChecked(); });
    pause(1500);
    w.Strobe2Toggle->click();
    pause(1000);
    release(w.PwmStrobeDutyCycleSlider, 50);
    pause(1000);
    release(w.PwmStrobeFreqSlider, 120);
    pause(3000);
    w.Strobe2Toggle->click();
    pause(600);
    w.ReadFaults->click();
    pause(300);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("flz720-session-%1.txt")
                                          .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-HHmmss"))));
    bool ok = w.save_session_script(path);
    QFile script(path);
    ok &= script.open(QIODevice::ReadOnly);
    std::printf("%s", script.readAll().constData());
    settle();
    ok &= save(w.grab().toImage(), folder, QStringLiteral("session-script.png"));
    showPage(w, 0);
    disconnect(w);
    return ok;
}

}  // namespace

int main(int argc, char** argv)
{
    prefer_plain_event_loop();
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: window-shots OUTPUT_DIR SIMULATOR_PATH [PICTURE.png ...]\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    const QString simulator = QString::fromLocal8Bit(argv[2]);
    // Further arguments name the only pictures to make, of those that need no others first.
    QStringList only;
    for (int i = 3; i < argc; ++i)
        only << QString::fromLocal8Bit(argv[i]);
    QFontDatabase::addApplicationFont(QStringLiteral("fonts/Barlow-SemiBold.ttf"));
    QFontDatabase::addApplicationFont(QStringLiteral("fonts/BarlowSemiCondensed-SemiBold.ttf"));

    MainWindow w;
    w.show();
    if (!QTest::qWaitForWindowExposed(&w))
        return 1;
    if (!only.isEmpty()) {
        const struct {
            const char* name;
            bool (*make)(MainWindow&, const QString&, const QDir&);
        } pictures[] = {{"port-dialog.png", portDialogShot},
                        {"port-dialog-in-use.png", portDialogInUseShot},
                        {"timeline-1366x768.png", timelineLaptop},
                        {"reconnect.png", reconnectShot},
                        {"about.png", aboutShot},
                        {"session-script.png", sessionScriptShot}};
        bool ok = true;
        for (const QString& name : only) {
            const auto* picture = std::find_if(std::begin(pictures), std::end(pictures),
                                               [&](const auto& p) { return name == QLatin1String(p.name); });
            if (picture == std::end(pictures)) {
                std::fprintf(stderr, "window-shots: no picture %s made on its own\n", qPrintable(name));
                return 2;
            }
            ok &= picture->make(w, simulator, folder);
        }
        return ok ? 0 : 1;
    }
    settle();
    bool ok = save(w.grab().toImage(), folder, QStringLiteral("window-start.png"));
    ok &= aboutShot(w, simulator, folder);
    for (int page = 1; page < 6; ++page) {
        ok &= showPage(w, page);
        settle();
        ok &= save(w.grab().toImage(), folder, QStringLiteral("window-page-%1.png").arg(page));
    }
    showPage(w, 0);

    const struct {
        const char* chip;
        const char* label;
    } chips[] = {{"710", "FLZ710 Connected"}, {"715", "FLZ715 Connected"}, {"720", "FLZ720 Connected"}};
    for (const auto& chip : chips) {
        Board board(simulator, QString::fromLatin1(chip.chip));
        if (board.port().isEmpty() || !connectTo(w, board.port(), QString::fromLatin1(chip.label))) {
            std::fprintf(stderr, "window-shots: cannot connect to the simulated FLZ%s\n", chip.chip);
            return 1;
        }
        if (QString::fromLatin1(chip.chip) == QLatin1String("710")) {
            // A poll round has come back: lamps and read-back labels are alive.
            waitFor([&] { return w.VBATValue->text() != QLatin1String("------------"); });
            showPage(w, 0);
            settle();
            ok &= save(w.grab().toImage(), folder, QStringLiteral("window-connected.png"));
        }
        ok &= save(pageSheet(w), folder, QStringLiteral("pages-flz%1.png").arg(QString::fromLatin1(chip.chip)));
        // The Registers page after a setting was changed in its table and Read all.
        ok &= showPage(w, 6);
        const struct {
            const char* chip;
            const char* reg;
            const char* field;
            int value;
        } edits[] = {{"710", "CURSET", "I_FL", 18}, {"715", "CURSET", "CUR", 9}, {"720", "LED1_FL", "I_FL1", 32}};
        for (const auto& e : edits)
            if (QLatin1String(e.chip) == QLatin1String(chip.chip))
                ok &= edit(w, e.reg, e.field, e.value);
        ok &= readAll(w);
        settle();
        ok &= save(registersPage(w), folder, QStringLiteral("registers-flz%1.png").arg(QString::fromLatin1(chip.chip)));
        showPage(w, 0);
        disconnect(w);
    }

    // A board whose CURSET bit 0 reads 0 whatever is written: after a flash current set on the
    // Current page, Read all marks the torch current the chip does not hold.
    {
        Board board(simulator, QStringLiteral("710"), {QStringLiteral("--stuck-bit"), QStringLiteral("21:0:0")});
        if (board.port().isEmpty() || !connectTo(w, board.port(), QStringLiteral("FLZ710 Connected"))) {
            std::fprintf(stderr, "window-shots: cannot connect to the simulated FLZ710 with a stuck bit\n");
            return 1;
        }
        ok &= showPage(w, 2);
        w.FlashSlider->setValue(80);
        ok &= showPage(w, 6);
        ok &= readAll(w);
        w.RegistersFrame->RegisterTable->scrollToTop();
        settle();
        ok &= save(w.grab().toImage(), folder, QStringLiteral("window-registers.png"));
        showPage(w, 0);
        disconnect(w);
    }
    // A board left holding other settings and connected again: the pages stand at their defaults,
    // and Read all marks where the chip differs and offers both ways to agree.
    {
        Board board(simulator, QStringLiteral("710"));
        if (board.port().isEmpty() || !connectTo(w, board.port(), QStringLiteral("FLZ710 Connected"))) {
            std::fprintf(stderr, "window-shots: cannot connect to the simulated FLZ710 for the reconnect\n");
            return 1;
        }
        release(w.FlashTimerSlider, 40);
        release(w.FlashSlider, 80);
        w.FLZ710FlashButton->click();
        release(w.TxMask1Slider, 90);
        pause(300);
        disconnect(w);
        ok &= connectTo(w, board.port(), QStringLiteral("FLZ710 Connected"));
        ok &= showPage(w, 6);
        ok &= readAll(w);
        w.RegistersFrame->RegisterTable->scrollToTop();
        settle();
        ok &= save(registersPage(w), folder, QStringLiteral("registers-read-all-differs.png"));
        showPage(w, 0);
        disconnect(w);
    }
    ok &= focusRingShot(w, simulator, folder);
    ok &= sessionScriptShot(w, simulator, folder);
    ok &= logFilterShot(w, simulator, folder);
    ok &= portDialogShot(w, simulator, folder);
    ok &= portDialogInUseShot(w, simulator, folder);
    ok &= screenSizeShots(w, simulator, folder);
    if (!timelineFlz720(w, simulator, folder) || !timelineFlz710(w, simulator, folder)) {
        std::fprintf(stderr, "window-shots: the timeline pictures failed\n");
        return 1;
    }
    return ok ? 0 : 1;
}

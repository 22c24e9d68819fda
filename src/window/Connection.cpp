// From the Connect button to an identified chip and back: the port dialog, open, device-ID read,
// identification, Disconnect, Reset, the lost-connection message and the exit confirmation.

#include "MainWindow.h"

#include "FLZ7XXSystem.h"
#include "LogBox.h"
#include "PollingWorkers.h"
#include "PortOpenError.h"
#include "PortDialog.h"
#include "PyStyledWidgets.h"
#include "PyTextPushButton.h"
#include "RegisterClass.h"
#include "RegisterNames.h"
#include "TimelineModel.h"
#include "RegistersPage.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QMessageBox>
#include <QSocketNotifier>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <stdexcept>
#include <thread>
#include <utility>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {

void console_line(const QString& text)
{
    std::puts(text.toLocal8Bit().constData());
    std::fflush(stdout);
}

struct KnownChip {
    const ChipMap& (*chip)();
    const char* label;
    void (MainWindow::*build)();
};
constexpr KnownChip kKnownChips[] = {
    {&RegisterMaps::flz710, "FLZ710 Connected", &MainWindow::build_710_ui},
    {&RegisterMaps::flz715, "FLZ715 Connected", &MainWindow::build_715_ui},
    {&RegisterMaps::flz720, "FLZ720 Connected", &MainWindow::build_720_ui},
};

}  // namespace

void MainWindow::configure_uart()
{
    // The user's own Connect or Disconnect ends any wait for a lost board.
    stop_reconnect_watch();
    // Connected by itself after a replug: the button only follows, there is no port to choose.
    if (ConnectButton->isChecked() && isDeviceConnected)
        return;
    if (ConnectButton->isChecked()) {
        UartDialog->show();
        UartDialog->activateWindow();
        const QStringList ports = Sys_mod->SYS_MOD_COM_Ports();
        UartDialog->setPorts(ports, System_Mod::SYS_MOD_COM_Port_Descriptions(),
                             System_Mod::SYS_MOD_COM_Port_Holders(ports));
        return;
    }
    isDeviceConnected = false;
    devid_timer->stop();
    // This connection's workers end here: none of them may report on a later connection.
    retire_workers();
    // Empty when no port is open: a failed open, a dismissed dialog, a board already lost.
    const QString port = std::exchange(connected_port, QString());
    try {
        // Nothing the console switched on stays on with nobody watching.
        switch_outputs_off(!port.isEmpty());
        Device_Label->setText(QStringLiteral("No FLZ7XX device connected"));
        Sys_mod->SYS_MOD_Close();
        set_ui_status(false);
    } catch (const std::exception& e) {
        console_line(QString::fromLocal8Bit(e.what()));
    }
    if (!port.isEmpty()) {
        Timeline_Model->end_connection(TimelineModel::now(), timeline::ConnectionEnd::Disconnect);
        log_after_requests(QStringLiteral("INFO"), QStringLiteral("Disconnected from %1").arg(port));
    }
    check_connected();
}

void MainWindow::dialog_accepted()
{
    console_line(QStringLiteral("Trying to connect..."));
    const QString port = UartDialog->SerialPortCBox->currentText();
    if (port.isEmpty())
        console_line(QStringLiteral("No port selected"));
    else
        open_connection(port);
    UartDialog->close();
}

void MainWindow::open_connection(const QString& port)
{
    Sys_mod->SYS_MOD_Settings({port, QStringLiteral("115200")});
    try {
        FLZ7XXSystem::uart_open_flag = open_port_responsively(port);
        if (!FLZ7XXSystem::uart_open_flag && !UartDialog->cancelRequested())
            report_failed_open(port);
        if (FLZ7XXSystem::uart_open_flag && UartDialog->cancelRequested()) {
            // Cancelled during the settle: the port closes again before anything is sent.
            Sys_mod->SYS_MOD_Close();
            FLZ7XXSystem::uart_open_flag = false;
        }
        if (FLZ7XXSystem::uart_open_flag) {
            console_line(QStringLiteral("UART Opened"));
            // A fault latched on an earlier connection would hold this one's answers back,
            // and an answer left from it must not be taken for this board's.
            forget_faults();
            while (Sys_mod->SYS_MOD_Is_Data_Available())
                Sys_mod->SYS_MOD_Data_Read();
            log_line(QStringLiteral("INFO"), QStringLiteral("Connected to %1").arg(port));
            Registers->read_DEVID();
            connected_port = port;
            remember_connected_board(port);
            devid_timer->start();
            isDeviceConnected = true;
            FLZ7XXSystem::read_loop = true;
            Sys_mod->Start_SYS_MOD_Read_Thread_Function();
            run_data_read();
            // Lets the device-ID answer arrive before the dialog goes away.
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
    } catch (const std::exception& e) {
        console_line(QStringLiteral("Error occurred in Interface Class <Open>: ") + QString::fromLocal8Bit(e.what()));
    }
}

bool MainWindow::open_port_responsively(const QString& port)
{
    // The open waits out the board's settle on a thread of its own while this one goes on
    // handling events: the dialog shows that it is connecting, and Cancel still works.
    UartDialog->showConnecting(port);
    QEventLoop waiting;
    bool opened = false;
    std::exception_ptr failure;
    // The opening thread says it is done through an eventfd, not a posted event: an event
    // allocated there and freed here would be a hand-over that only Qt's own futexes order,
    // which the race checker cannot see. The eventfd stays readable, so an open that ends
    // before the loop starts still ends the loop.
    const int done_fd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (done_fd < 0)
        throw std::runtime_error("Could not create the wake-up for the port opening");
    QSocketNotifier done(done_fd, QSocketNotifier::Read);
    QObject::connect(&done, &QSocketNotifier::activated, &waiting, &QEventLoop::quit);
    std::thread opening([&] {
        try {
            opened = Sys_mod->SYS_MOD_Open();
        } catch (...) {
            failure = std::current_exception();
        }
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write(done_fd, &one, sizeof one);
    });
    waiting.exec();
    opening.join();
    done.setEnabled(false);
    ::close(done_fd);
    UartDialog->showIdle();
    if (failure)
        std::rethrow_exception(failure);
    return opened;
}

void MainWindow::check_connected()
{
    ConnectButton->setChecked(isDeviceConnected);
}

void MainWindow::check_devID()
{
    const int devid = Registers->DEVID;
    console_line(QStringLiteral("CURRENT DEVID:  ") + RegisterClass::hex(devid));
    const KnownChip* chip = nullptr;
    for (const KnownChip& known : kKnownChips) {
        if (known.chip().devid == devid)
            chip = &known;
    }
    if (chip) {
        FLZ7XX_System->connected_flag = true;
        (this->*chip->build)();
        name_fault_lamps();
        RegistersFrame->chip_identified(devid, isDeviceConnected);
    } else {
        FLZ7XX_System->connected_flag = false;
        FLZ7XXSystem::read_loop = false;
        isDeviceConnected = false;
        // Both workers end now, not at the end of their waits: the reading worker waits for
        // records, the poller for its next second.
        Sys_mod->SYS_MOD_Wake_Readers();
        workers->notify();
    }
    publish_worker_view();
    // The label names a chip only while one is connected: Reset while idle re-runs the last
    // chip's configuration but connects nothing.
    if (!chip)
        Device_Label->setText(QStringLiteral("No FLZ7XX device connected"));
    else if (isDeviceConnected)
        Device_Label->setText(QString::fromLatin1(chip->label));
    show_board_in_about();
}

void MainWindow::log_line(const QString& level, const QString& text)
{
    Main_Logs->log(level, text);
}

void MainWindow::log_after_requests(const QString& level, const QString& text)
{
    // The register model's lines reach the view queued: this one follows those already sent.
    QMetaObject::invokeMethod(
        Main_Logs, [logs = Main_Logs, level, text] { logs->log(level, text); }, Qt::QueuedConnection);
}

void MainWindow::report_failed_open(const QString& port)
{
    const std::optional<PortOpenError> error = Sys_mod->SYS_MOD_Last_Open_Error();
    // Without a cause from the port (it was open already), the port is named alone.
    QString text = error ? describePortOpenError(*error) : QStringLiteral("cannot open port %1").arg(port);
    // A line of the log starts as a sentence does.
    text[0] = text[0].toUpper();
    log_line(QStringLiteral("ERROR"), text);
}

void MainWindow::report_silent_board()
{
    if (isDeviceConnected)
        log_line(QStringLiteral("ERROR"),
                 QStringLiteral("No answer to the device-ID read from %1 within a second: is the evaluation "
                                "board attached and powered?")
                     .arg(connected_port));
}

void MainWindow::report_unknown_device_id(int devid)
{
    QStringList expected;
    for (const KnownChip& known : kKnownChips)
        expected.append(QStringLiteral("%1 (%2)").arg(RegisterClass::hex(known.chip().devid),
                                                     QString::fromLatin1(known.label).section(QLatin1Char(' '), 0, 0)));
    log_line(QStringLiteral("ERROR"),
             QStringLiteral("The board on %1 reports device ID %2, which is not an FLZ7XX chip: expected %3 or %4")
                 .arg(connected_port, RegisterClass::hex(devid), expected.mid(0, expected.size() - 1).join(QStringLiteral(", ")),
                      expected.last()));
}

void MainWindow::reset_ui_status()
{
    const ChipMap* chip = RegisterNames::chip_by_devid(Registers->DEVID);
    log_line(QStringLiteral("INFO"), chip ? QStringLiteral("Reset: the pages show the %1's defaults").arg(QLatin1String(chip->name))
                                          : QStringLiteral("Reset"));
    check_devID();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ConnectButton->setChecked(false);
}

void MainWindow::display_connection_error()
{
    // A loss reported for a connection the user has already ended says nothing new.
    if (!isDeviceConnected)
        return;
    // Not connected from here on, before anything else runs: the port dialog's own late
    // check_connected must not set the button back to "Disconnect" while the box is open.
    isDeviceConnected = false;
    retire_workers();
    // Nothing can be sent any more; the page shows the lines and PWM as the lost board has them.
    const QString port = std::exchange(connected_port, QString());
    switch_outputs_off(false);
    Timeline_Model->end_connection(TimelineModel::now(), timeline::ConnectionEnd::Lost);
    const QString cause = Sys_mod->SYS_MOD_Lost_Cause();
    log_line(QStringLiteral("ERROR"), cause.isEmpty() ? QStringLiteral("Board on %1 lost").arg(port)
                                                      : QStringLiteral("Board on %1 lost: %2").arg(port, cause));
    // What the console wrote is kept, to be offered back when the chip is connected again.
    RegistersFrame->connection_lost();
    ConnectButton->setChecked(false);
    QMessageBox::critical(this, QStringLiteral("Oops..."), QStringLiteral("Connection interrupted."), QMessageBox::Ok);
    watch_for_lost_board(port);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    const auto answer = QMessageBox::question(this, QStringLiteral("Confirm Exit..."),
                                              QStringLiteral("Are you sure you want to exit ?"),
                                              QMessageBox::Yes | QMessageBox::No);
    event->ignore();
    if (answer != QMessageBox::Yes)
        return;
    strobe_timer->stop();
    isDeviceConnected = false;
    FLZ7XXSystem::read_loop = false;
    workers->notify();
    Sys_mod->SYS_MOD_Wake_Readers();
    // Nothing the console switched on stays on once it is gone.
    switch_outputs_off(!std::exchange(connected_port, QString()).isEmpty());
    Sys_mod->SYS_MOD_Close();
    event->accept();
}

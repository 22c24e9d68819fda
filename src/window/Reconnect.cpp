// After a lost board: the "Reconnect automatically" switch in the logs frame's header
// (remembered between runs), the watch for the same board to come back (its USB serial number
// where it has one, else its port name) and the connection made without a click when it does.

#include "MainWindow.h"

#include "FLZ7XXSystem.h"
#include "LogBox.h"
#include "PyStyledWidgets.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QFont>
#include <QVBoxLayout>
#include <QRegularExpression>
#include <QSettings>
#include <QTimer>

namespace {

const QString kReconnectKey = QStringLiteral("connection/reconnect_automatically");
constexpr int kWatchPeriodMs = 500;
// A board that came back but could not be opened is tried again this much later.
constexpr int kRetryPeriodMs = 2000;

// Where the console keeps what it remembers between runs.
QSettings* console_settings(QObject* parent)
{
    return new QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("flz7xx"),
                         QStringLiteral("flz7xx-gui"), parent);
}

// The USB serial number in a port's description ("Arduino board, USB VID:PID=2341:0043 SER=7523"),
// empty when it names none.
QString serial_number_in(const QString& description)
{
    static const QRegularExpression serial(QStringLiteral("\\bSER=([^\\s,()]+)"));
    return serial.match(description).captured(1);
}

}  // namespace

void MainWindow::build_reconnect()
{
    Settings = console_settings(this);
    ReconnectToggle = new QCheckBox(QStringLiteral("Reconnect automatically"));
    ReconnectToggle->setObjectName(QStringLiteral("ReconnectToggle"));
    ReconnectToggle->setFont(QFont(kKitFontFamily));
    ReconnectToggle->setStyleSheet(QStringLiteral("QCheckBox {font-size: 13px; color: #1A69B3;}"));
    ReconnectToggle->setAccessibleName(QStringLiteral("Reconnect automatically"));
    ReconnectToggle->setToolTip(QStringLiteral("After a lost connection, connect again by itself when the same "
                                               "board comes back"));
    ReconnectToggle->setChecked(Settings->value(kReconnectKey, true).toBool());
    // Under the frame's title, below the header's buttons: the header has no room beside them
    // on a laptop screen. The title comes first in the grid, so Tab reaches the switch first.
    LogsLayout->removeWidget(LogsLabel);
    LogsLayout->removeItem(LogsButtonRow);
    LogsLayout->removeWidget(Main_Logs);
    auto* title = new QVBoxLayout;
    title->setSpacing(0);
    title->addWidget(LogsLabel);
    // Clear of the header's buttons, which stand 35 px tall beside the title.
    title->addSpacing(14);
    title->addWidget(ReconnectToggle);
    LogsLayout->addLayout(title, 0, 0, Qt::AlignLeft | Qt::AlignTop);
    LogsLayout->addLayout(LogsButtonRow, 0, 0, Qt::AlignRight | Qt::AlignTop);
    LogsLayout->addWidget(Main_Logs, 1, 0);

    reconnect_timer = new QTimer(this);
    reconnect_timer->setSingleShot(true);
    connect(reconnect_timer, &QTimer::timeout, this, &MainWindow::look_for_lost_board);
    connect(ReconnectToggle, &QCheckBox::toggled, this, [this](bool on) {
        Settings->setValue(kReconnectKey, on);
        Settings->sync();
        if (!on && reconnect_timer->isActive()) {
            stop_reconnect_watch();
            log_line(QStringLiteral("INFO"), QStringLiteral("No longer waiting for the lost board"));
        }
    });
}

void MainWindow::remember_connected_board(const QString& port)
{
    connected_serial = serial_number_in(System_Mod::SYS_MOD_COM_Port_Descriptions().value(port));
}

void MainWindow::watch_for_lost_board(const QString& port)
{
    if (!ReconnectToggle->isChecked() || port.isEmpty() || isDeviceConnected)
        return;
    lost_port = port;
    lost_serial = connected_serial;
    log_line(QStringLiteral("INFO"),
             lost_serial.isEmpty()
                 ? QStringLiteral("Waiting for the board on %1 to come back, to reconnect").arg(lost_port)
                 : QStringLiteral("Waiting for the board with serial number %1 to come back, to reconnect")
                       .arg(lost_serial));
    reconnect_timer->start(kWatchPeriodMs);
}

void MainWindow::stop_reconnect_watch()
{
    if (reconnect_timer)
        reconnect_timer->stop();
    lost_port.clear();
    lost_serial.clear();
}

QString MainWindow::lost_board_port() const
{
    // The serial number follows the board to whichever port it gets; without one, the port
    // name is all there is to go by.
    if (!lost_serial.isEmpty()) {
        const QMap<QString, QString> descriptions = System_Mod::SYS_MOD_COM_Port_Descriptions();
        for (auto it = descriptions.cbegin(); it != descriptions.cend(); ++it)
            if (serial_number_in(it.value()) == lost_serial)
                return it.key();
        return QString();
    }
    return QFileInfo::exists(lost_port) ? lost_port : QString();
}

void MainWindow::look_for_lost_board()
{
    if (lost_port.isEmpty() || isDeviceConnected || !ReconnectToggle->isChecked())
        return;
    const QString port = lost_board_port();
    if (port.isEmpty()) {
        reconnect_timer->start(kWatchPeriodMs);
        return;
    }
    log_line(QStringLiteral("INFO"), QStringLiteral("Board on %1 is back: reconnecting").arg(port));
    const QString watched = lost_port;
    const QString serial = lost_serial;
    open_connection(port);
    check_connected();
    if (isDeviceConnected) {
        lost_port.clear();
        lost_serial.clear();
        return;
    }
    // Not ready yet (its permissions may follow its device file): tried again a little later,
    // unless the user connected or disconnected meanwhile.
    if (lost_port == watched && lost_serial == serial)
        reconnect_timer->start(kRetryPeriodMs);
}

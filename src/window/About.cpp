// The window's About box: F1 or a click on the product logo opens it; the version is the log
// view's first line.

#include "AboutDialog.h"
#include "BoardVersionQuery.h"
#include "FLZ7XXSystem.h"
#include "PyStyledWidgets.h"
#include "PyTextPushButton.h"
#include "RegisterClass.h"
#include "RegisterNames.h"
#include "LogBox.h"
#include "MainWindow.h"

#include <QKeySequence>
#include <QPushButton>
#include <QShortcut>

void MainWindow::build_about()
{
    About_Dialog = new AboutDialog(this);
    AboutShortcut = new QShortcut(QKeySequence::HelpContents, this);
    AboutShortcut->setWhatsThis(QStringLiteral("This About box"));
    connect(AboutShortcut, &QShortcut::activated, this, &MainWindow::show_about);
    new ClickToOpen(FLZ_Logo, [this] { show_about(); });
    FLZ_Logo->setToolTip(QStringLiteral("About the FLZ7XX console (F1)"));
    FLZ_Logo->setAccessibleName(QStringLiteral("About"));
    Version_Query = new BoardVersionQuery(*Registers, this);
    connect(About_Dialog->AskBoardButton, &QPushButton::clicked, this, &MainWindow::ask_board_version);
    connect(Version_Query, &BoardVersionQuery::answered, this, &MainWindow::board_version_answered);
    // A question of one connection is not answered by the next board.
    connect(ConnectButton, &QAbstractButton::toggled, this, [this](bool) {
        Version_Query->cancel();
        show_board_in_about();
    });
    // Nothing else is logged before the event loop runs: register traffic arrives queued.
    Main_Logs->log(QStringLiteral("INFO"), console_version_line());
}

void MainWindow::show_about()
{
    show_board_in_about();
    About_Dialog->show();
    About_Dialog->raise();
    About_Dialog->activateWindow();
}

void MainWindow::show_board_in_about()
{
    const ChipMap* chip = RegisterNames::chip_by_devid(Registers->DEVID);
    const bool connected = isDeviceConnected && chip && FLZ7XX_System->connected_flag;
    About_Dialog->AskBoardButton->setEnabled(connected && !Version_Query->busy());
    if (!connected)
        About_Dialog->BoardLabel->setText(QStringLiteral("Board: no chip connected"));
    else if (!Version_Query->busy())
        About_Dialog->BoardLabel->setText(QStringLiteral("Board: %1").arg(QLatin1String(chip->name)));
}

void MainWindow::ask_board_version()
{
    show_board_in_about();
    if (!About_Dialog->AskBoardButton->isEnabled())
        return;
    // A latched fault holds every answer back: the version would only time out.
    if (Registers->FLZ710_FLT_INF != 0 || Registers->FLZ720_FLT_INF != 0) {
        About_Dialog->BoardLabel->setText(QStringLiteral("Board: clear the faults first"));
        return;
    }
    if (!Version_Query->ask())
        return;
    About_Dialog->AskBoardButton->setEnabled(false);
    About_Dialog->BoardLabel->setText(QStringLiteral("Board: asking..."));
}

void MainWindow::board_version_answered(const QString& version)
{
    const ChipMap* chip = RegisterNames::chip_by_devid(Registers->DEVID);
    const QString name = chip ? QLatin1String(chip->name) : QStringLiteral("chip");
    About_Dialog->BoardLabel->setText(QStringLiteral("Board: %1, software %2").arg(name, version));
    About_Dialog->AskBoardButton->setEnabled(isDeviceConnected);
    log_line(QStringLiteral("INFO"), QStringLiteral("Board software on %1 (%2): %3").arg(connected_port, name, version));
}

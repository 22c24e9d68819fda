// The window's About box: F1 or a click on the product logo opens it; the version is the log
// view's first line.

#include "AboutDialog.h"
#include "LogBox.h"
#include "MainWindow.h"

#include <QKeySequence>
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
    // Nothing else is logged before the event loop runs: register traffic arrives queued.
    Main_Logs->log(QStringLiteral("INFO"), console_version_line());
}

void MainWindow::show_about()
{
    About_Dialog->show();
    About_Dialog->raise();
    About_Dialog->activateWindow();
}

// The Registers page's place in the window: the page in the stack behind its switch button, the
// bar that offers to restore a lost board's settings across the window's top, and the logs
// frame's Save log… button.

#include "MainWindow.h"

#include "LogBox.h"
#include "PyTextPushButton.h"
#include "ShellWidgets.h"
#include "RegistersPage.h"
#include "SlidingStackedWidget.h"

#include <QFile>
#include <QButtonGroup>
#include <QFileDialog>
#include <QGridLayout>
#include <QVBoxLayout>

#include <algorithm>

void MainWindow::build_registers_page()
{
    // Page 6, behind the switch button of the same id.
    RegistersFrame = new RegistersPage(*this);
    FnStackedWidget->addWidget(RegistersFrame);
    // The table reads best wide: on its page the LED-enable frame (whose fields the table edits
    // too) steps aside and the page frame spans its column as well.
    connect(SwitchButtonGroup, &QButtonGroup::idClicked, this, [this](int page) {
        const bool registers = page == FnStackedWidget->indexOf(RegistersFrame);
        activate_layouts();
        const int usual = container->sizeHint().height() - registers_extra_height;
        MainFrameLayout->removeWidget(SlidingFrame);
        MainFrameLayout->addWidget(SlidingFrame, 1, 0, 1, registers ? 3 : 2);
        LEDEnFrame->setVisible(!registers);
        RegistersFrame->set_page_shown(registers);
        activate_layouts();
        registers_extra_height = registers ? std::max(0, container->sizeHint().height() - usual) : 0;
        update_top_padding();
    });
    Restore_Bar = RegistersFrame->Restore_Bar;
    OuterLayout->insertWidget(0, Restore_Bar);

    SaveLogBtn = new PyTextPushButton(QStringLiteral("Save log…"), 70, 35, QColor("#1A69B3"), QColor("#E3E6F1"),
                                      QColor("#1A69B3"));
    SaveLogBtn->setObjectName(QStringLiteral("SaveLogBtn"));
    LogsButtonRow->insertWidget(0, SaveLogBtn);
    connect(SaveLogBtn, &QAbstractButton::clicked, this, [this] {
        const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Save the log"),
                                                          QStringLiteral("flz7xx-log.txt"),
                                                          QStringLiteral("Text (*.txt);;All files (*)"));
        if (!path.isEmpty())
            save_log(path);
    });
    build_session_script();
}

bool MainWindow::save_log(const QString& path)
{
    // Lines still waiting to be shown belong to the log too.
    Main_Logs->show_pending_lines();
    QFile file(path);
    QString text = Main_Logs->toPlainText();
    if (!text.isEmpty() && !text.endsWith(QLatin1Char('\n')))
        text += QLatin1Char('\n');
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text) || file.write(text.toUtf8()) < 0) {
        Main_Logs->log(QStringLiteral("ERROR"), QStringLiteral("Log not saved: %1: %2").arg(path, file.errorString()));
        return false;
    }
    file.close();
    Main_Logs->log(QStringLiteral("INFO"), QStringLiteral("Log saved to %1").arg(path));
    return true;
}

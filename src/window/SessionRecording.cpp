// The session script's glue: from each identification on, the register model's writes, line
// switches and PWM frames and the Clear Faults button go into the script; the logs frame's
// "Save session as script…" writes it for flz7xx-ctl run.

#include "MainWindow.h"
#include "Accent.h"
#include "SaveNames.h"

#include "AboutDialog.h"
#include "OutputSwitches.h"
#include "LogBox.h"
#include "PyTextPushButton.h"
#include "RegisterClass.h"
#include "RegisterLayouts.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

#include <chrono>

namespace {

qint64 now_ms()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

void MainWindow::build_session_script()
{
    SaveSessionBtn = new PyTextPushButton(QStringLiteral("Save session as script…"), 70, 35, QColor(kAccent),
                                          QColor("#E3E6F1"), QColor(kAccent));
    SaveSessionBtn->setObjectName(QStringLiteral("SaveSessionBtn"));
    // Left of Save log…, which stays beside Clear Logs; the size of its neighbours, so that the
    // header still fits a laptop screen beside the Logs title (the text takes two lines).
    LogsButtonRow->insertWidget(LogsButtonRow->indexOf(SaveLogBtn), SaveSessionBtn);
    update_session_button();
    connect(SaveSessionBtn, &QAbstractButton::clicked, this, [this] {
        if (!Session_Script.chip() || Session_Script.empty())
            return;
        const QString suggested = QDir(documents_folder())
                                      .filePath(dated_file_name(Session_Script.chip()->name, QStringLiteral("session"),
                                                                QStringLiteral("txt")));
        const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Save the session as a script"),
                                                          suggested, QStringLiteral("Scripts (*.txt);;All files (*)"));
        if (!path.isEmpty())
            save_session_script(path);
    });

    // Every write and line switch, whoever on the window sent it; reads never come here.
    connect(Registers, &RegisterClass::registerWritten, this, [this](int command, int value, bool sent) {
        if (!sent)
            return;
        // A running strobe timer is what will end this strobe-on: a pulse of its length.
        const bool strobe_on = command == RegisterMaps::Line::STROBE.code && value == OutputSwitches::ON;
        Session_Script.register_written(command, value, now_ms(),
                                        strobe_on && strobe_timer->isActive() ? strobe_timer->interval() : 0);
        update_session_button();
    });
    connect(Registers, &RegisterClass::pwmSent, this, [this](int command, int first, int second, bool sent) {
        if (!sent)
            return;
        Session_Script.pwm_sent(command, first, second, now_ms());
        update_session_button();
    });
    connect(ReadFaults, &QAbstractButton::clicked, this, [this] {
        if (!isDeviceConnected)
            return;
        Session_Script.faults_cleared(now_ms());
        update_session_button();
    });
}

void MainWindow::start_session_script(const ChipMap& chip)
{
    Session_Script.start(chip, QDateTime::currentDateTime());
    update_session_button();
}

void MainWindow::update_session_button()
{
    const bool something = Session_Script.chip() && !Session_Script.empty();
    SaveSessionBtn->setEnabled(something);
    SaveSessionBtn->setToolTip(
        something ? QStringLiteral("Save what was sent to the chip since it was identified as a flz7xx-ctl run script")
        : Session_Script.chip()
            ? QStringLiteral("Nothing to save yet: no write, line switch, pulse, PWM or Clear Faults since the chip "
                             "was identified")
            : QStringLiteral("Nothing to save yet: no chip has been identified"));
}

bool MainWindow::save_session_script(const QString& path)
{
    QFile file(path);
    const QByteArray text = Session_Script.text(console_version_line(), QDateTime::currentDateTime()).toUtf8();
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text) || file.write(text) < 0) {
        Main_Logs->log(QStringLiteral("ERROR"),
                       QStringLiteral("Session script not saved: %1: %2").arg(path, file.errorString()));
        return false;
    }
    file.close();
    Main_Logs->log(QStringLiteral("INFO"), QStringLiteral("Session saved as a script to %1").arg(path));
    return true;
}

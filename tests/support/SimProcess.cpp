/*
 * Starts the simulator with a --log file of its own in the temp folder and takes its port from a
 * first output line "PORT <path>"; with no such line, port_ stays empty and started() is false.
 * The log is read back from the file on each call, and waitForLogLines polls it. stop asks the
 * process to terminate and kills it if it lingers; the destructor stops it and deletes the log.
 */
#include "SimProcess.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>

#include <signal.h>
#include <sys/prctl.h>

SimProcess::SimProcess(const QStringList& arguments)
{
    // A fresh UUID in the name keeps tests that run in parallel from sharing one log file.
    log_path_ = QDir::temp().filePath(QStringLiteral("flz7xx-sim-%1.log").arg(QUuid::createUuid().toString(QUuid::Id128)));
    QStringList args = arguments;
    args << QStringLiteral("--log") << log_path_;
    process_.setProgram(QStringLiteral(FLZ_BIN_DIR "/flz7xx-board-sim"));
    process_.setArguments(args);
    process_.setProcessChannelMode(QProcess::SeparateChannels);
    // A test that dies must not leave its board running.
    process_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    process_.start();
    if (!process_.waitForStarted(10000))
        return;
    QDeadlineTimer deadline(15000);
    QByteArray line;
    // Loops until one whole line has come: a partial "PORT /dev/p" without its newline is not yet
    // a readable line, so it waits for more within what is left of the 15 s.
    while (!deadline.hasExpired() && !line.endsWith('\n')) {
        if (!process_.canReadLine() && !process_.waitForReadyRead(static_cast<int>(deadline.remainingTime())))
            break;
        if (process_.canReadLine())
            line = process_.readLine();
    }
    // "PORT " is five characters; mid(5) keeps the path, and trimmed drops the newline.
    if (line.startsWith("PORT "))
        port_ = QString::fromLocal8Bit(line.mid(5).trimmed());
}

SimProcess::~SimProcess()
{
    stop();
    QFile::remove(log_path_);
}

void SimProcess::stop()
{
    if (process_.state() == QProcess::NotRunning)
        return;
    process_.terminate();
    // SIGTERM first, then SIGKILL after 10 s, so a hung simulator still ends.
    if (!process_.waitForFinished(10000)) {
        process_.kill();
        process_.waitForFinished(5000);
    }
}

QStringList SimProcess::logLines() const
{
    QFile file(log_path_);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QStringList lines;
    while (!file.atEnd()) {
        // Blank lines are dropped, so waitForLogLines counts only lines with text.
        const QString line = QString::fromLatin1(file.readLine()).trimmed();
        if (!line.isEmpty())
            lines << line;
    }
    return lines;
}

bool SimProcess::waitForLogLines(int count, int timeout_ms) const
{
    QDeadlineTimer deadline(timeout_ms);
    for (;;) {
        // Rereads the whole file on each pass.
        if (logLines().size() >= count)
            return true;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(5);  // polling a file: there is no change notification worth the setup
    }
}

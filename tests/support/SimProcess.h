#pragma once
// Runs build/bin/flz7xx-board-sim for end-to-end tests and hands out the port it opened.

#include <QProcess>
#include <QString>
#include <QStringList>

class SimProcess {
public:
    explicit SimProcess(const QStringList& arguments = {});
    ~SimProcess();

    bool started() const { return !port_.isEmpty(); }
    QString port() const { return port_; }
    QString logPath() const { return log_path_; }
    // Lines of the simulator's --log file (it is always started with one).
    QStringList logLines() const;
    // Waits until the log holds at least `count` lines; false when the deadline passes.
    bool waitForLogLines(int count, int timeout_ms = 10000) const;
    void stop();
    QProcess& process() { return process_; }

private:
    QProcess process_;
    QString port_;
    QString log_path_;
};

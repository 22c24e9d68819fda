#pragma once
// The Registers page's transactions with the chip: a batch of register reads and writes sent one
// at a time from the GUI thread's event loop, each waiting for its answer before the next goes
// out, so the window never freezes for more than one send and the poller's reads go on between.
//
// It also tells every answer apart: the board answers a write and a read of a register with the
// same response code, one answer per request in the order they went out, so every request the
// register model sends (from a page, the poller or here) is noted, and each answer is matched
// to the oldest request of its code still waiting.

#include "RegisterNames.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <vector>

class RegisterClass;

struct RegisterJob {
    enum class Kind { Read, Write };
    Kind kind;
    NamedRegister reg;
    int byte = 0;                  // Write: the register's new byte (its settings are taken from it)
    std::optional<int> answer;     // the value the board answered, once it did
    bool answer_ok = false;        // the answer reported success
    int sent_byte = 0;             // Write: the byte the register's load sent

    RegisterJob(Kind k, const NamedRegister& r, int b = 0) : kind(k), reg(r), byte(b) {}
    static RegisterJob read(const NamedRegister& reg) { return RegisterJob(Kind::Read, reg); }
    static RegisterJob write(const NamedRegister& reg, int byte) { return RegisterJob(Kind::Write, reg, byte); }
};

class RegisterTraffic : public QObject
{
    Q_OBJECT

public:
    using Clock = std::chrono::steady_clock;
    // Why nothing may be sent now ("the chip is not connected"), or empty when it may.
    using Gate = std::function<QString()>;
    static constexpr std::chrono::milliseconds ANSWER_TIMEOUT{1000};

    RegisterTraffic(RegisterClass& registers, Gate gate, QObject* parent = nullptr);

    bool busy() const { return running_; }
    // Starts a batch; false (and nothing sent) while another runs or the gate is closed, with
    // the reason in `why`.
    bool run(std::vector<RegisterJob> jobs, QString* why = nullptr);
    // Ends the running batch at once, saying why; nothing more is sent for it.
    void cancel(const QString& why);
    // The connection has ended: no request of it will be answered, and none may take an answer
    // of the next one.
    void forget_requests();
    const std::vector<RegisterJob>& jobs() const { return jobs_; }
    qint64 elapsed_ms() const { return started_.msecsTo(QDateTime::currentDateTimeUtc()); }
    QDateTime started_at() const { return started_; }

signals:
    // Every answer to a read of a register, whoever asked for it.
    void chipRead(int command, int value, bool ok, const QDateTime& at);
    // A line for the log view, at "DEBUG", "INFO", "WARNING" or "ERROR".
    void logLine(const QString& level, const QString& text);
    // Every register write the model sent, or failed to send.
    void consoleWrote(int command, int value, bool sent, const QDateTime& at);
    // The batch has ended: every job answered, or it stopped at the first one that could not
    // be sent or was not answered, saying why.
    void finished(bool complete, const QString& why);

private:
    enum class Request { Write, Read };
    // An answer not come within this long is given up: its request no longer waits in line.
    static constexpr std::chrono::seconds FORGET_AFTER{3};

    void on_written(int command, int value, bool sent);
    void on_read_requested(int command, bool sent);
    void on_answer(int response, int status, int value);
    void send_next();
    void answered(int value, bool ok);
    void stop(const QString& why);

    RegisterClass& registers_;
    Gate gate_;
    // Per response code, the requests waiting for their answer, oldest first, with when they went out.
    std::map<int, std::deque<std::pair<Request, Clock::time_point>>> waiting_for_;
    std::vector<RegisterJob> jobs_;
    std::size_t next_ = 0;
    bool running_ = false;
    bool waiting_ = false;  // for the answer to jobs_[next_]
    QDateTime started_;
    QTimer timeout_;
};

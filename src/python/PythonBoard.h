#pragma once
// A board for the Python module: flz7xx-ctl's session, opened, identified and asked on a worker
// thread of its own, so that the caller can wait without holding the interpreter and Ctrl-C ends
// any wait through the session's stop signal.

#include "BoardSession.h"
#include "FrameTrace.h"
#include "Snapshot.h"
#include "StopSignal.h"
#include "StuckBits.h"

#include <QString>

#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>
#include <vector>

// What went wrong, sorted into the module's exceptions.
struct BoardFailure : std::runtime_error {
    enum class Kind { Port, No_Answer, Chip, Board, Bad_Value, Unknown_Name, Closed };
    BoardFailure(Kind kind, const QString& message) : std::runtime_error(message.toStdString()), kind(kind) {}
    Kind kind;
};

// Runs one job at a time on its thread; the caller waits in slices and may ask the job to stop.
class CallWorker {
public:
    CallWorker();
    ~CallWorker();
    CallWorker(const CallWorker&) = delete;
    CallWorker& operator=(const CallWorker&) = delete;

    void post(std::function<void()> job);
    // True once the job posted last has ended; waits up to `period` for it.
    bool wait_done(std::chrono::milliseconds period);
    // The job's exception, if it threw; call once it is done.
    std::exception_ptr take_error();

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_wake_;
    std::function<void()> job_;
    bool done_ = true;
    bool quit_ = false;
    std::exception_ptr error_;
    std::thread thread_;
};

struct WriteOutcome {
    int byte = 0;                       // what was sent
    std::optional<int> read_back;       // none where a read reports none of the written bits
    std::vector<StuckBitReport> stuck;
};

class PythonBoard {
public:
    struct Options {
        std::optional<QString> port;
        std::chrono::milliseconds settle{2000};
        std::chrono::milliseconds timeout{500};
        QString trace;  // a file, "-" for standard error, empty for none
    };
    explicit PythonBoard(const Options& options);
    ~PythonBoard();

    // Each of these blocks: the module calls them on the worker (run_blocking in the binding).
    void open();  // port chosen, opened, settled and the chip identified
    void close();
    bool is_open() const { return session_ != nullptr; }

    const ChipMap& chip() const;
    QString port() const;
    NamedRegister named(const QString& name) const;  // on this chip, or Unknown_Name
    int read(const NamedRegister& reg);
    // Read, modify, write, read back, as `flz7xx-ctl write`; values are checked before anything is sent.
    WriteOutcome write(const NamedRegister& reg, const std::vector<std::pair<QString, int>>& values);
    Snapshot dump();
    // Settings of the snapshot written, then read back; the bits that did not stick.
    std::vector<StuckBitReport> apply(const Snapshot& snapshot);
    // The fault register's set bits, by the names the console gives them for the pins' roles now.
    std::pair<int, QStringList> faults();
    // The registers `watch` polls: the fault register and, on an FLZ710, ADC and low battery.
    std::vector<NamedRegister> watched() const;
    QStringList fault_names(const NamedRegister& reg, int byte) const;

    // The control lines ("strobe", "torch", "txmask") and the FLZ720's PWM; checked before sending.
    void line(const QString& name, bool on);
    // The line on for `ms` milliseconds, then off; off also when the wait is stopped.
    void pulse(const QString& name, int ms);
    void pwm(const QString& line, int hz, int duty_percent);
    void pwm_off();
    // Whatever this board switched on, switched off; failures are left unsaid (the close is near).
    void lines_off() noexcept;

    // Reads the register `count` times in one job, as flz7xx-ctl's loop would; seconds taken.
    double time_reads(const NamedRegister& reg, int count);

    CallWorker& worker() { return worker_; }
    // Held by a caller from posting its job to taking its result: Python threads take turns.
    std::mutex& call_mutex() { return call_mutex_; }
    StopSignal& stop() { return stop_; }

private:
    void open_session();
    // Sends what `send` sends through the register model and takes each answer.
    void exchange(const QString& request, const std::function<void()>& send);
    BoardSession& session();
    RegisterValues fault_roles();

    Options options_;
    StopSignal stop_{StopSignal::RequestsOnly{}};
    FrameTrace trace_;
    std::unique_ptr<BoardSession> session_;
    const ChipMap* chip_ = nullptr;
    QString opening_port_;
    QStringList lines_on_;  // guarded by the worker: only jobs touch it
    bool pwm_on_ = false;
    std::optional<RegisterValues> roles_;
    std::mutex call_mutex_;
    CallWorker worker_;  // last: its thread ends before the session goes
};

// A usage, board or no-answer error of flz7xx-ctl as the module's failure of `kind_if_board`.
[[noreturn]] void rethrow_ctl(const std::exception& error, BoardFailure::Kind kind_if_board);

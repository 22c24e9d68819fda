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
struct Board_Failure : std::runtime_error {
    enum class Kind { Port, No_Answer, Chip, Board, Bad_Value, Unknown_Name, Closed };
    Board_Failure(Kind kind, const QString& message) : std::runtime_error(message.toStdString()), kind(kind) {}
    Kind kind;
};

// Runs one job at a time on its thread; the caller waits in slices and may ask the job to stop.
class Call_Worker {
public:
    Call_Worker();
    ~Call_Worker();
    Call_Worker(const Call_Worker&) = delete;
    Call_Worker& operator=(const Call_Worker&) = delete;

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

struct Write_Outcome {
    int byte = 0;                       // what was sent
    std::optional<int> read_back;       // none where a read reports none of the written bits
    std::vector<Stuck_Bit_Report> stuck;
};

class Python_Board {
public:
    struct Options {
        std::optional<QString> port;
        std::chrono::milliseconds settle{2000};
        std::chrono::milliseconds timeout{500};
        QString trace;  // a file, "-" for standard error, empty for none
    };
    explicit Python_Board(const Options& options);
    ~Python_Board();

    // Each of these blocks: the module calls them on the worker (run_blocking in the binding).
    void open();  // port chosen, opened, settled and the chip identified
    void close();
    bool is_open() const { return session_ != nullptr; }

    const Chip_Map& chip() const;
    QString port() const;
    Named_Register named(const QString& name) const;  // on this chip, or Unknown_Name
    int read(const Named_Register& reg);
    // Read, modify, write, read back, as `flz7xx-ctl write`; values are checked before anything is sent.
    Write_Outcome write(const Named_Register& reg, const std::vector<std::pair<QString, int>>& values);
    Snapshot dump();
    // Settings of the snapshot written, then read back; the bits that did not stick.
    std::vector<Stuck_Bit_Report> apply(const Snapshot& snapshot);
    // The fault register's set bits, by the names the console gives them for the pins' roles now.
    std::pair<int, QStringList> faults();
    // The registers `watch` polls: the fault register and, on an FLZ710, ADC and low battery.
    std::vector<Named_Register> watched() const;
    QStringList fault_names(const Named_Register& reg, int byte) const;

    // The control lines ("strobe", "torch", "txmask") and the FLZ720's PWM; checked before sending.
    void line(const QString& name, bool on);
    // The line on for `ms` milliseconds, then off; off also when the wait is stopped.
    void pulse(const QString& name, int ms);
    void pwm(const QString& line, int hz, int duty_percent);
    void pwm_off();
    // Whatever this board switched on, switched off; failures are left unsaid (the close is near).
    void lines_off() noexcept;

    // Reads the register `count` times in one job, as flz7xx-ctl's loop would; seconds taken.
    double time_reads(const Named_Register& reg, int count);

    Call_Worker& worker() { return worker_; }
    // Held by a caller from posting its job to taking its result: Python threads take turns.
    std::mutex& call_mutex() { return call_mutex_; }
    Stop_Signal& stop() { return stop_; }

private:
    void open_session();
    // Sends what `send` sends through the register model and takes each answer.
    void exchange(const QString& request, const std::function<void()>& send);
    Board_Session& session();
    Register_Values fault_roles();

    Options options_;
    Stop_Signal stop_{Stop_Signal::Requests_Only{}};
    Frame_Trace trace_;
    std::unique_ptr<Board_Session> session_;
    const Chip_Map* chip_ = nullptr;
    QString opening_port_;
    QStringList lines_on_;  // guarded by the worker: only jobs touch it
    bool pwm_on_ = false;
    std::optional<Register_Values> roles_;
    std::mutex call_mutex_;
    Call_Worker worker_;  // last: its thread ends before the session goes
};

// A usage, board or no-answer error of flz7xx-ctl as the module's failure of `kind_if_board`.
[[noreturn]] void rethrow_ctl(const std::exception& error, Board_Failure::Kind kind_if_board);

#pragma once
// One connection to a board through the console's own system module: the port opened with its
// settle, one frame per request, and the wait for the answer with the matching response code.
// Whatever was received before a request is dropped first, so that every answer taken belongs
// to the request just sent. Every answer the session received and took for no request (a
// repeat, a late answer, a stranger) is counted, traced and reported when the session closes.

#include "FrameTrace.h"
#include "RegisterNames.h"

#include <QString>

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class FLZ7XXSystem;
class RegisterClass;
class StopSignal;

struct SessionOptions {
    QString port;
    std::chrono::milliseconds settle{2000};
    std::chrono::milliseconds timeout{500};  // per answer
    StopSignal* stop = nullptr;              // ends the settle and any wait for an answer at once
    // How a request goes out; the system module's frame send when empty. A caller that feeds
    // the link from a byte source of its own (the fuzzer) answers here in the board's place.
    std::function<bool(int command, int length, int d0, int d1)> send;
    // Told once at the close when the board sent answers nobody asked for; the text is the
    // message for the user.
    std::function<void(const QString& message)> warn;
};

// Thrown when the stop signal ended a wait: the command ends as asked, not as failed.
struct StopRequested {};

class BoardSession {
public:
    BoardSession(const SessionOptions& options, FrameTrace& trace);
    ~BoardSession();  // closes the port unless close() did
    BoardSession(const BoardSession&) = delete;
    BoardSession& operator=(const BoardSession&) = delete;

    // Throws a board error, worded by the link, when the port does not open.
    void open();
    // Reads the device ID; an ID of no known chip is a chip error.
    const ChipMap& identify();
    int read(const NamedRegister& reg);
    void write(const NamedRegister& reg, int byte);
    // Runs `send`, which sends frames through the system module (the register model's own loads,
    // the board LED switch), then takes the answer to each frame it sent, in their order; returns
    // the D1 of each. Failures throw, naming `request`.
    std::vector<int> exchange(const QString& request, const std::function<void()>& send);

    // Whether Ctrl-C ends a wait for an answer; off while lines are put back after a stop.
    void set_stoppable(bool stoppable) { stoppable_ = stoppable; }

    // The board software's version from the three version commands, major first; nothing when
    // the board does not answer one of them within the timeout or refuses it. A lost port throws.
    std::optional<std::array<int, 3>> board_version();

    // Closes the port and accounts for what arrived after the last answer taken. The system
    // module goes with it: model() is not to be used afterwards.
    void close();
    // Answers received and taken for no request: dropped before a request, skipped while
    // waiting for another, or left at the close. Final once closed.
    int unrequested_answers() const { return unrequested_; }
    // "the board sent 2 answers nobody asked for".
    static QString unrequested_text(int count);

    // A register model with the chip defaults, for packing on top of them.
    RegisterClass& model();
    const QString& port() const { return options_.port; }
    FrameTrace& trace() { return trace_; }

    // A frame of no register (a control line, a PWM command) and the wait for its answer's D1;
    // `request` names it in errors ("strobe line on (FLZ7XX_MOD_CMD_STROBE)").
    int command(int command, int d0, int d1, const QString& request) { return transact(command, d0, d1, request); }

private:
    // Sends one request and returns the D1 of its answer; failures throw, naming `request`.
    int transact(int command, int d0, int d1, const QString& request);
    // Waits for the answer with the code `awaited` and returns its D1.
    int await_answer(int awaited, const QString& request);
    void sent_or_throw(bool sent, const QString& request);
    void drop_earlier_input();
    // Traces and counts each whole frame among `bytes` and each record as one nobody asked for.
    void unrequested(const std::vector<FP_Record>& records, const QByteArray& bytes, const QString& why);
    [[noreturn]] void port_lost(const QString& request);

    SessionOptions options_;
    FrameTrace& trace_;
    std::unique_ptr<FLZ7XXSystem> system_;
    std::unique_ptr<RegisterClass> model_;
    bool open_ = false;
    bool stoppable_ = true;
    int unrequested_ = 0;
};

#pragma once
// Records the frame trace of a running console to a file, in the lines flz7xx-ctl --trace
// writes (FrameTrace.h). The system module's threads only queue what they saw; a writer thread
// of its own formats and writes, so recording holds up neither the GUI nor the receive path.
// The queue is bounded: when the writer falls behind, frames are left out and a note says how
// many, rather than the senders waiting.

#include "FrameObserver.h"
#include "FrameTrace.h"

#include <QString>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

class TraceRecorder final : public FrameObserver {
public:
    static constexpr std::size_t QUEUE_BOUND = 4096;
    // The writer gathers what came for this long before it writes: a poll's frames go to the
    // file in one write, and a frame costs its sender no wake-up of the writer.
    static constexpr std::chrono::milliseconds BATCH_PERIOD{50};

    explicit TraceRecorder(FrameTrace::CodeNamer namer);
    ~TraceRecorder() override;  // stops
    TraceRecorder(const TraceRecorder&) = delete;
    TraceRecorder& operator=(const TraceRecorder&) = delete;

    // Creates the file (an existing one is replaced) and starts the writer, the times counted
    // from `clock_start`. False, with the system's reason in `error`, when the file cannot be made.
    bool start(const QString& path, Clock::time_point clock_start, QString* error = nullptr);
    // Writes every line still queued, then ends the writer and closes the file.
    void stop();
    bool recording() const;
    QString path() const { return path_; }

    // A "--" line of the recorder's own, timed now.
    void note(const QString& text);
    // Lines written so far and frames left out because the queue was full.
    std::uint64_t lines_written() const;
    std::uint64_t frames_left_out() const;
    // The writer holds on a sent frame until its verdict comes (what a test waits for before
    // it fills the queue).
    bool writer_awaits_verdict() const;

    void port_opened(const QString& port, Clock::time_point at, std::chrono::milliseconds settle) override;
    void frame_sending(const QByteArray& frame, Clock::time_point at) override;
    void frame_sent(bool written) override;
    void frame_received(const FP_Record& record, Clock::time_point at) override;

private:
    struct Event {
        enum class Kind { Sent, Received, Note, Clock };
        Event(Kind k, Clock::time_point t) : kind(k), at(t) {}
        Kind kind;
        Clock::time_point at;
        QByteArray frame;      // Sent
        std::uint64_t id = 0;  // Sent: its verdict arrives with frame_sent
        FP_Record record;      // Received
        QString text;          // Note
    };

    void push(Event event);
    bool enqueue(Event event);  // with mutex_ held; true for the first of a batch
    void write_loop();
    QString format(const Event& event, bool written);  // writer thread

    FrameTrace names_;
    QString path_;
    std::FILE* file_ = nullptr;  // the writer's while it runs
    Clock::time_point clock_start_;  // writer thread

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Event> queue_;        // guarded by mutex_
    bool stopping_ = false;          // guarded by mutex_
    bool running_ = false;           // guarded by mutex_
    std::uint64_t left_out_ = 0;     // guarded by mutex_: all frames left out so far
    std::uint64_t left_out_told_ = 0;  // writer thread: how many a note has named
    std::uint64_t written_ = 0;      // guarded by mutex_
    // Frames announced and whether each reached the port, by id; guarded by mutex_. The writer
    // waits for a frame's verdict before its line, so an answer that came during the send's
    // pause never stands above its request.
    std::uint64_t next_id_ = 1;
    std::deque<std::uint64_t> unsent_;
    std::map<std::uint64_t, bool> verdicts_;
    bool awaiting_verdict_ = false;  // guarded by mutex_: the writer waits for one
    std::thread writer_;
};

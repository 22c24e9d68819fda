#pragma once
// Coordination of the window's two polling workers (the reading worker and the fault poller)
// running on Qt's global thread pool.
//
// Every connect starts a new generation; workers of an earlier generation end at their next
// check, so exactly one reading worker consumes the record queue and at most one poller asks.
// Workers sleep on a condition variable, so a stop, a cleared fault or a retired generation
// wakes them at once instead of after their full pause.

#include "RegisterValues.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

class PollingWorkers
{
public:
    // Retires the running workers and returns the generation for the next pair.
    std::uint64_t begin_generation();
    // The stop request of the reading worker of the current generation, raised when the next
    // generation begins; the worker's wait on the record queue ends on it.
    std::shared_ptr<const std::atomic<bool>> reader_stop() const;
    bool is_current(std::uint64_t generation) const;

    // Sleeps up to `duration`, less when the generation is retired or `done_early` turns true
    // (checked whenever notify() is called). Returns whether the generation is still current.
    bool sleep(std::uint64_t generation, std::chrono::milliseconds duration, const std::function<bool()>& done_early);
    // Wakes every sleeper so it looks at the flags again.
    void notify();

    // A worker is counted from the moment it is handed to the pool until its task is destroyed,
    // not only while it runs: a task queued behind busy pool threads still reaches its window
    // later, so the window must wait for it too.
    class Running
    {
    public:
        explicit Running(PollingWorkers& owner);
        ~Running();
        Running(const Running&) = delete;
        Running& operator=(const Running&) = delete;

    private:
        PollingWorkers& owner_;
    };
    // Runs `post` (which posts a signal to the GUI thread) only while `generation` is current,
    // under the lock that retiring a generation takes: once a generation is retired, none of
    // its workers posts anything more.
    bool emit_if_current(std::uint64_t generation, const std::function<void()>& post);
    // True when no worker is counted any more; false when the deadline passes first.
    bool wait_until_idle(std::chrono::milliseconds deadline);
    int running() const;

    // What the workers may read of the chip: written on the GUI thread after every decode.
    std::atomic<int> devid{RegisterValues{}.DEVID};  // the register model's before any answer
    std::atomic<bool> fault_latched{false};

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::uint64_t generation_ = 0;
    std::shared_ptr<std::atomic<bool>> reader_stop_ = std::make_shared<std::atomic<bool>>(false);
    int running_ = 0;
};

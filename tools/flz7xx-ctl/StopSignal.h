#pragma once
// Ctrl-C and SIGTERM as a request to stop: a thread of its own takes the signals, so the loop
// that watches the board waits on a condition variable instead of being torn down mid-frame.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

class StopSignal {
public:
    // Blocks SIGINT and SIGTERM for the calling thread and every thread started after it, so
    // build it before anything else starts a thread.
    StopSignal();
    // Without signals: the stop comes only from request_stop(), for a host (Python) that takes
    // Ctrl-C itself.
    struct RequestsOnly {};
    explicit StopSignal(RequestsOnly);
    ~StopSignal();
    StopSignal(const StopSignal&) = delete;
    StopSignal& operator=(const StopSignal&) = delete;

    bool stopped() const { return stopped_.load(); }
    // For waits elsewhere that also end on a stop: the flag, set before the waker runs.
    const std::atomic<bool>& flag() const { return stopped_; }
    // Run once a stop is requested, to wake a wait that watches flag(); null for none.
    void set_waker(std::function<void()> waker);
    // Sleeps for `period` or until a stop is requested; true when it was.
    bool wait_for(std::chrono::milliseconds period);
    // Asks for a stop as Ctrl-C does.
    void request_stop();
    // Lets waits run again after a stop that was dealt with.
    void clear() { stopped_.store(false); }

private:
    std::atomic<bool> stopped_{false};
    std::atomic<bool> closing_{false};
    std::atomic<bool> waiting_{true};  // the waiter has not taken a signal yet
    std::mutex mutex_;
    std::condition_variable wake_;
    std::function<void()> waker_;  // guarded by mutex_
    std::thread waiter_;
};

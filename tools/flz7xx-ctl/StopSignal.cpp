/*
 * Turns SIGINT and SIGTERM into a stop flag. The constructor blocks both signals, and a waiter
 * thread takes one through sigwait. request_stop then sets the flag under the mutex, wakes
 * wait_for and runs the waker. The destructor sets closing_, so its own SIGTERM ends the waiter
 * without requesting a stop.
 */
#include "StopSignal.h"

#include <pthread.h>
#include <signal.h>

namespace {
sigset_t stop_signals()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}
}  // namespace

StopSignal::StopSignal()
{
    const sigset_t set = stop_signals();
    // Threads started later, the waiter included, inherit this mask, so a stop signal is held for
    // sigwait instead of getting its default action.
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    waiter_ = std::thread([this] {
        const sigset_t wanted = stop_signals();
        int signal_number = 0;
        // Retried until sigwait succeeds.
        while (sigwait(&wanted, &signal_number) != 0) {
        }
        waiting_.store(false);
        if (!closing_.load())
            request_stop();
    });
}

StopSignal::StopSignal(RequestsOnly) { waiting_.store(false); }

StopSignal::~StopSignal()
{
    if (!waiter_.joinable())
        return;
    closing_.store(true);
    // The waiter sleeps in sigwait; a signal aimed at it alone wakes it without touching the rest.
    if (waiting_.load())
        pthread_kill(waiter_.native_handle(), SIGTERM);
    waiter_.join();
}

void StopSignal::request_stop()
{
    std::function<void()> waker;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        stopped_.store(true);
        // Copied under the lock and called after it is released, so a waker that takes this mutex
        // cannot deadlock.
        waker = waker_;
    }
    wake_.notify_all();
    if (waker)
        waker();
}

void StopSignal::set_waker(std::function<void()> waker)
{
    std::lock_guard<std::mutex> guard(mutex_);
    waker_ = std::move(waker);
}

bool StopSignal::wait_for(std::chrono::milliseconds period)
{
    std::unique_lock<std::mutex> lock(mutex_);
    return wake_.wait_for(lock, period, [this] { return stopped_.load(); });
}

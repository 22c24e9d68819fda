/*
 * Coordinates the window's polling workers through one mutex and one condition variable that guard
 * the generation number, the current reading worker's stop flag and the count of live workers.
 * begin_generation retires the old generation, while is_current, sleep and emit_if_current let a
 * worker notice retirement. Running counts a worker for its task's lifetime, and wait_until_idle
 * blocks until that count reaches zero. Every change is followed by a notify_all, so each waiter
 * re-checks its condition.
 */
#include "PollingWorkers.h"

std::uint64_t PollingWorkers::begin_generation()
{
    std::uint64_t next = 0;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        next = ++generation_;
        // The old flag is raised before it is replaced, because the retired reader keeps its own
        // shared pointer to it and so still sees the stop. The next reader receives a fresh,
        // unraised flag.
        reader_stop_->store(true);
        reader_stop_ = std::make_shared<std::atomic<bool>>(false);
    }
    // Notified after the lock is released, so woken sleepers can take the mutex at once and find
    // their generation retired.
    changed_.notify_all();
    return next;
}

std::shared_ptr<const std::atomic<bool>> PollingWorkers::reader_stop() const
{
    std::lock_guard<std::mutex> guard(mutex_);
    return reader_stop_;
}

bool PollingWorkers::is_current(std::uint64_t generation) const
{
    std::lock_guard<std::mutex> guard(mutex_);
    return generation == generation_;
}

bool PollingWorkers::emit_if_current(std::uint64_t generation, const std::function<void()>& post)
{
    std::lock_guard<std::mutex> guard(mutex_);
    if (generation != generation_)
        return false;
    post();
    return true;
}

bool PollingWorkers::sleep(std::uint64_t generation, std::chrono::milliseconds duration,
                           const std::function<bool()>& done_early)
{
    std::unique_lock<std::mutex> guard(mutex_);
    // The predicate runs under mutex_, so done_early must not call back into this object, since
    // std::mutex is not recursive.
    changed_.wait_for(guard, duration, [&] { return generation != generation_ || done_early(); });
    // A timeout or an early finish on a still-current generation returns true, and only retirement
    // returns false.
    return generation == generation_;
}

void PollingWorkers::notify()
{
    // Taking the mutex orders the flag change before a sleeper's next look at it.
    { std::lock_guard<std::mutex> guard(mutex_); }
    changed_.notify_all();
}

PollingWorkers::Running::Running(PollingWorkers& owner) : owner_(owner)
{
    std::lock_guard<std::mutex> guard(owner_.mutex_);
    ++owner_.running_;
}

PollingWorkers::Running::~Running()
{
    // Notified under the lock: a window waiting to destroy its workers' coordination cannot
    // wake and free it before this guard has finished with it.
    std::lock_guard<std::mutex> guard(owner_.mutex_);
    --owner_.running_;
    owner_.changed_.notify_all();
}

bool PollingWorkers::wait_until_idle(std::chrono::milliseconds deadline)
{
    std::unique_lock<std::mutex> guard(mutex_);
    // wait_for with a predicate returns the predicate's final value, so false means the deadline
    // passed with workers still counted.
    return changed_.wait_for(guard, deadline, [&] { return running_ == 0; });
}

int PollingWorkers::running() const
{
    std::lock_guard<std::mutex> guard(mutex_);
    return running_;
}

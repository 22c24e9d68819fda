#pragma once
// Bounded first-in first-out queue between two threads.
// Store and take never wait; consumers that want to sleep until data arrives use wait_for_data.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <new>
#include <utility>
#include <variant>

template <typename T>
class Queues_Class {
public:
    // The oldest item, or a result code: 0 when the queue was empty, -2 when the take failed.
    using TakeResult = std::variant<T, int>;

    static constexpr int STORED = 0;
    static constexpr int FULL = -1;
    static constexpr int FAILED = -2;
    static constexpr int EMPTY = 0;

    Queues_Class() = default;
    Queues_Class(const Queues_Class&) = delete;
    Queues_Class& operator=(const Queues_Class&) = delete;

    void _set_queues_maxsize(int maxsize)
    {
        std::lock_guard<std::mutex> guard(mutex_);
        maxsize_ = maxsize;
    }

    int _get_queues_maxsize() const
    {
        std::lock_guard<std::mutex> guard(mutex_);
        return maxsize_;
    }

    // 0 stored, -1 refused because full, -2 refused for any other reason.
    int _set_queues_data(T data)
    {
        {
            std::lock_guard<std::mutex> guard(mutex_);
            if (static_cast<int>(items_.size()) >= maxsize_)
                return FULL;
            try {
                items_.push_back(std::move(data));
            } catch (const std::bad_alloc&) {
                return FAILED;
            }
        }
        available_.notify_all();
        return STORED;
    }

    TakeResult _get_queues_data()
    {
        std::lock_guard<std::mutex> guard(mutex_);
        if (items_.empty())
            return TakeResult(std::in_place_index<1>, EMPTY);
        TakeResult result(std::in_place_index<0>, std::move(items_.front()));
        items_.pop_front();
        return result;
    }

    int _get_queues_size() const
    {
        std::lock_guard<std::mutex> guard(mutex_);
        return static_cast<int>(items_.size());
    }

    bool _get_queues_status_if_empty() const
    {
        std::lock_guard<std::mutex> guard(mutex_);
        return items_.empty();
    }

    bool _get_queues_status_if_full() const
    {
        std::lock_guard<std::mutex> guard(mutex_);
        return static_cast<int>(items_.size()) >= maxsize_;
    }

    // Sleeps until an item waits, the timeout passes or wake_waiters() is called.
    // Returns true when an item waits.
    bool wait_for_data(std::chrono::milliseconds timeout) const { return wait_until_data(timeout, nullptr); }

    // The same, and also ends as soon as `stop` is true. Whoever sets `stop` calls wake_waiters()
    // afterwards; `stop` is read under the queue's mutex, so the request is never missed, even
    // when it comes before the wait begins.
    bool wait_for_data(std::chrono::milliseconds timeout, const std::atomic<bool>& stop) const
    {
        return wait_until_data(timeout, &stop);
    }

    // Lets every waiting consumer return at once, e.g. so that it can notice a stop request.
    void wake_waiters()
    {
        {
            std::lock_guard<std::mutex> guard(mutex_);
            ++wake_generation_;
        }
        available_.notify_all();
    }

private:
    bool wait_until_data(std::chrono::milliseconds timeout, const std::atomic<bool>* stop) const
    {
        std::unique_lock<std::mutex> guard(mutex_);
        const std::uint64_t generation = wake_generation_;
        available_.wait_for(guard, timeout, [&] {
            return !items_.empty() || wake_generation_ != generation || (stop && stop->load());
        });
        return !items_.empty();
    }

    mutable std::mutex mutex_;
    mutable std::condition_variable available_;
    std::deque<T> items_;
    int maxsize_ = 12;
    std::uint64_t wake_generation_ = 0;
};

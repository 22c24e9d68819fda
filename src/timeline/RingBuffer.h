#pragma once
// A first-in first-out store of fixed capacity that drops its oldest item when full: the bound
// and the loss are decided here, once. Every item keeps the running number it was pushed with,
// so a holder can find it again for as long as it has not been dropped.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

template <class T>
class RingBuffer
{
public:
    explicit RingBuffer(std::size_t capacity) : capacity_(capacity)
    {
        if (capacity_ == 0)
            throw std::invalid_argument("RingBuffer needs a capacity");
    }

    std::size_t capacity() const { return capacity_; }
    std::size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }

    // The running number of the next push; the oldest kept item's is end_seq() - size().
    std::uint64_t end_seq() const { return pushed_; }
    std::uint64_t first_seq() const { return pushed_ - items_.size(); }
    bool holds_seq(std::uint64_t seq) const { return seq >= first_seq() && seq < pushed_; }

    std::uint64_t push(const T& item)
    {
        if (items_.size() < capacity_) {
            // Grown by hand so that the storage never exceeds the capacity.
            if (items_.size() == items_.capacity())
                items_.reserve(std::min(capacity_, std::max<std::size_t>(64, items_.capacity() * 2)));
            items_.push_back(item);
        } else {
            items_[head_] = item;
            head_ = (head_ + 1) % capacity_;
        }
        return pushed_++;
    }

    // By age: 0 is the oldest kept item.
    const T& operator[](std::size_t i) const { return items_[physical(i)]; }
    T& operator[](std::size_t i) { return items_[physical(i)]; }
    const T& back() const { return (*this)[size() - 1]; }
    T& at_seq(std::uint64_t seq) { return (*this)[static_cast<std::size_t>(seq - first_seq())]; }
    const T& at_seq(std::uint64_t seq) const { return (*this)[static_cast<std::size_t>(seq - first_seq())]; }

    // The first index, by age, for which `before` is false; the items must be partitioned by it.
    template <class Before>
    std::size_t partition_point(Before before) const
    {
        std::size_t low = 0;
        std::size_t high = size();
        while (low < high) {
            const std::size_t mid = low + (high - low) / 2;
            if (before((*this)[mid]))
                low = mid + 1;
            else
                high = mid;
        }
        return low;
    }

    // What the store holds on the heap, reserved or used.
    std::size_t memory_bytes() const { return items_.capacity() * sizeof(T); }

private:
    std::size_t physical(std::size_t i) const { return items_.size() < capacity_ ? i : (head_ + i) % capacity_; }

    std::size_t capacity_;
    std::vector<T> items_;
    std::size_t head_ = 0;  // the oldest item's slot once full
    std::uint64_t pushed_ = 0;
};

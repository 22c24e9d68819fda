#pragma once
// Waits for a condition with a generous deadline instead of sleeping a guessed time.

#include <chrono>
#include <thread>

template <typename F>
bool eventually(F condition, std::chrono::milliseconds deadline = std::chrono::seconds(20))
{
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (std::chrono::steady_clock::now() < end) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return condition();
}

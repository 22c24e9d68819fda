#pragma once
// Runs the Qt event loop until a condition holds; false when the deadline passed first.
// Deadlines are generous: machines running tests are often loaded.

#include <QDeadlineTimer>
#include <QTest>

#include <functional>

inline bool runUntil(const std::function<bool()>& condition, int timeout_ms)
{
    QDeadlineTimer deadline(timeout_ms);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(5);
    }
    return true;
}

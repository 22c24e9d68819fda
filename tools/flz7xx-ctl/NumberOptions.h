#pragma once
// The numeric options, checked: each returns the value or throws a usage error that names where
// the value came from and says the allowed range in words.

#include <QString>

#include <chrono>

namespace NumberOptions {
constexpr long long DAY_MS = 86400000;
constexpr int MAX_COUNT = 1000000;
constexpr double MIN_INTERVAL_S = 0.01;
constexpr double MAX_INTERVAL_S = 86400;

// A whole number of milliseconds from `low` to a day: --settle-ms (0), --timeout-ms (1).
std::chrono::milliseconds milliseconds(const QString& source, const QString& text, long long low);
// A whole number from 1 to MAX_COUNT: --count.
int count(const QString& source, const QString& text);
// Decimal seconds from MIN_INTERVAL_S to a day: --interval.
std::chrono::milliseconds seconds(const QString& source, const QString& text);
}  // namespace NumberOptions

/*
 * Checks each numeric option's text against a strict pattern before converting it, so text such as
 * "-5", " 5", "nan" or "0x10" never reaches the conversion. Each parser then checks the range and
 * refuses with a usage error that names the value's source, repeats the text and states the range
 * in words.
 */
#include "NumberOptions.h"

#include "CtlError.h"

#include <QRegularExpression>

#include <cmath>
#include <optional>

namespace {

[[noreturn]] void refuse(const QString& source, const QString& text, const QString& range)
{
    throw CtlError(ExitCode::USAGE, QStringLiteral("%1: '%2' is not %3").arg(source, text, range));
}

// Digits only: no sign, no spaces, no exponent, no hexadecimal.
std::optional<long long> whole(const QString& text)
{
    // At most 18 digits keeps every match below 10^18, inside long long, so toLongLong cannot
    // overflow; leading zeros pass, as "007" for 7.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,18}$"));
    if (!digits.match(text).hasMatch())
        return std::nullopt;
    return text.toLongLong();
}

}  // namespace

std::chrono::milliseconds NumberOptions::milliseconds(const QString& source, const QString& text, long long low)
{
    const std::optional<long long> value = whole(text);
    if (!value || *value < low || *value > DAY_MS)
        refuse(source, text,
               QStringLiteral("a whole number of milliseconds from %1 to %2 (a day)").arg(low).arg(DAY_MS));
    return std::chrono::milliseconds(*value);
}

int NumberOptions::count(const QString& source, const QString& text)
{
    const std::optional<long long> value = whole(text);
    if (!value || *value < 1 || *value > MAX_COUNT)
        refuse(source, text, QStringLiteral("a whole number from 1 to %1").arg(MAX_COUNT));
    return static_cast<int>(*value);
}

std::chrono::milliseconds NumberOptions::seconds(const QString& source, const QString& text)
{
    // Plain decimal notation, as "0.5", "2" or "1e-1": no "nan", "inf" or hexadecimal.
    static const QRegularExpression decimal(QStringLiteral(R"(^([0-9]+\.?[0-9]*|\.[0-9]+)([eE][-+]?[0-9]{1,3})?$)"));
    bool ok = false;
    // Text the pattern rejects leaves ok false and is refused below.
    const double value = decimal.match(text).hasMatch() ? text.toDouble(&ok) : 0.0;
    if (!ok || !std::isfinite(value) || value < MIN_INTERVAL_S || value > MAX_INTERVAL_S)
        refuse(source, text, QStringLiteral("a number from 0.01 to 86400 seconds (a day)"));
    // Rounded to whole milliseconds: "0.5" gives 500 and "0.0123" gives 12.
    return std::chrono::milliseconds(std::llround(value * 1000.0));
}

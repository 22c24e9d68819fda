#pragma once
// The tool's exit codes and the one error type that carries a message and its code to main.

#include <QString>

#include <stdexcept>

namespace ExitCode {
constexpr int OK = 0;
constexpr int DIFFERENT = 1;  // diff found a difference, apply found a bit that did not stick
constexpr int USAGE = 2;      // bad option, name, value or snapshot
constexpr int BOARD = 3;      // port, board or chip error, a failing answer
constexpr int NO_ANSWER = 4;  // no answer within the timeout
constexpr int STOPPED = 130;  // Ctrl-C ended a pulse, a script or a sweep
}  // namespace ExitCode

class CtlError : public std::runtime_error {
public:
    CtlError(int exit_code, const QString& message)
        : std::runtime_error(message.toStdString()), exit_code_(exit_code)
    {
    }
    int exit_code() const { return exit_code_; }
    QString message() const { return QString::fromStdString(what()); }

private:
    int exit_code_;
};

// A command line the tool cannot take: exit 2 with the message.
[[noreturn]] inline void usage(const QString& message) { throw CtlError(ExitCode::USAGE, message); }

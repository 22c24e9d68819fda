/*
 * Connects one board for a command and writes its results to standard output. The constructor
 * opens the trace first, then builds a BoardSession from the global options with that trace and a
 * warning sink on standard error, opens the port, stamps the time and identifies the chip. A
 * throwing step leaves the constructor by its exception. The Output writers encode as UTF-8 and
 * flush after every write, so a reader on a pipe gets each result as soon as it is made.
 */
#include "BoardPorts.h"
#include "CommandTable.h"
#include "Commands.h"
#include "CtlError.h"

#include <cstdio>

ConnectedBoard::ConnectedBoard(const GlobalOptions& options) : trace_(&CommandTable::code_name)
{
    if (!trace_.open(options.trace))
        throw CtlError(ExitCode::USAGE, QStringLiteral("cannot write the trace to %1").arg(options.trace));
    // With --port given, the named port goes to choose with an empty supported list; with none
    // named, the supported ports are offered instead.
    const QString port =
        BoardPorts::choose(options.port, options.port ? std::vector<HardwarePort>{} : BoardPorts::supported());
    SessionOptions session;
    session.port = port;
    session.settle = options.settle;
    session.timeout = options.timeout;
    session.stop = options.stop;
    // Told on standard error, beside the result: the values printed came from answers asked for.
    session.warn = [](const QString& message) {
        const QByteArray line = "flz7xx-ctl: " + message.toUtf8() + '\n';
        std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stderr);
        std::fflush(stderr);
    };
    session_ = std::make_unique<BoardSession>(session, trace_);
    session_->open();
    opened_at_ = std::chrono::steady_clock::now();
    chip_ = &session_->identify();
}

qint64 ConnectedBoard::elapsed_ms() const
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - opened_at_).count();
}

void Output::line(const QString& text)
{
    const QByteArray bytes = text.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

void Output::json(const QJsonDocument& document)
{
    const QByteArray bytes = document.toJson(QJsonDocument::Indented);
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

void Output::json(const OrderedJson& document)
{
    const QByteArray bytes = document.indented();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

void Output::json_line(const OrderedJson& document) { line(QString::fromUtf8(document.compact())); }

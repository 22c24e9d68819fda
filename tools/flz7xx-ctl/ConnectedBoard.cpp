#include "BoardPorts.h"
#include "Commands.h"
#include "CtlError.h"

#include <cstdio>

Connected_Board::Connected_Board(const Global_Options& options)
{
    if (!trace_.open(options.trace))
        throw Ctl_Error(Exit_Code::USAGE, QStringLiteral("cannot write the trace to %1").arg(options.trace));
    const QString port =
        Board_Ports::choose(options.port, options.port ? std::vector<HardwarePort>{} : Board_Ports::supported());
    Session_Options session;
    session.port = port;
    session.settle = std::chrono::milliseconds(options.settle_ms);
    session.timeout = std::chrono::milliseconds(options.timeout_ms);
    session_ = std::make_unique<Board_Session>(session, trace_);
    session_->open();
    opened_at_ = std::chrono::steady_clock::now();
    chip_ = &session_->identify();
}

qint64 Connected_Board::elapsed_ms() const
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

#include "RegisterTraffic.h"

#include "RegisterClass.h"

namespace {

QString request_text(const RegisterJob& job)
{
    return job.kind == RegisterJob::Kind::Read
               ? QStringLiteral("read of %1").arg(job.reg.title())
               : QStringLiteral("write of %1 to %2").arg(RegisterNames::byte_text(job.byte), job.reg.title());
}

}  // namespace

RegisterTraffic::RegisterTraffic(RegisterClass& registers, Gate gate, QObject* parent)
    : QObject(parent), registers_(registers), gate_(std::move(gate))
{
    // Requests are noted as they go out, before any answer can be taken apart.
    connect(&registers_, &RegisterClass::registerWritten, this, &RegisterTraffic::on_written, Qt::DirectConnection);
    connect(&registers_, &RegisterClass::registerReadRequested, this, &RegisterTraffic::on_read_requested,
            Qt::DirectConnection);
    // Answers are decoded under the window's lock: whatever follows from them, a send above all,
    // runs after it.
    connect(&registers_, &RegisterClass::registerRead, this, &RegisterTraffic::on_answer, Qt::QueuedConnection);
    timeout_.setSingleShot(true);
    timeout_.setInterval(ANSWER_TIMEOUT);
    connect(&timeout_, &QTimer::timeout, this, [this] {
        if (running_ && waiting_)
            stop(QStringLiteral("no answer to the %1 within %2 ms")
                     .arg(request_text(jobs_[next_]))
                     .arg(ANSWER_TIMEOUT.count()));
    });
}

bool RegisterTraffic::run(std::vector<RegisterJob> jobs, QString* why)
{
    QString refusal = running_ ? QStringLiteral("the page is still busy with the last request") : gate_();
    if (refusal.isEmpty() && jobs.empty())
        refusal = QStringLiteral("there is nothing to send");
    if (!refusal.isEmpty()) {
        if (why)
            *why = refusal;
        return false;
    }
    jobs_ = std::move(jobs);
    next_ = 0;
    running_ = true;
    waiting_ = false;
    started_ = QDateTime::currentDateTimeUtc();
    send_next();
    return true;
}

void RegisterTraffic::send_next()
{
    if (next_ >= jobs_.size()) {
        running_ = false;
        emit finished(true, QString());
        return;
    }
    const QString closed = gate_();
    if (!closed.isEmpty()) {
        stop(closed);
        return;
    }
    RegisterJob& job = jobs_[next_];
    const RegisterLayout& layout = *job.reg.layout;
    waiting_ = true;
    timeout_.start();
    if (job.kind == RegisterJob::Kind::Read) {
        emit logLine(QStringLiteral("DEBUG"), QStringLiteral("Reading %1").arg(job.reg.title()));
        registers_.read_register(job.reg.command(), job.reg.mnemonic() + QStringLiteral(" is Read"),
                                 QStringLiteral("Reading Register ") + job.reg.mnemonic() + QStringLiteral(" failed.."));
        return;
    }
    // The register's settings come from the new byte; what the chip measures stays as last read.
    for (const FieldLayout* f : RegisterNames::fields_of(layout))
        if (f->kind == FieldKind::Setting && f->use != FieldUse::Decoded)
            registers_.*f->member = RegisterNames::field_value(*f, job.byte);
    // Nothing after the load: a refusal may already have ended this batch and started the next.
    registers_.load_layout(layout);
}

void RegisterTraffic::on_written(int command, int value, bool sent)
{
    if (sent)
        waiting_for_[command + 1].emplace_back(Request::Write, Clock::now());
    emit consoleWrote(command, value, sent, QDateTime::currentDateTime());
    if (!running_ || !waiting_ || jobs_[next_].kind != RegisterJob::Kind::Write ||
        jobs_[next_].reg.command() != command)
        return;
    jobs_[next_].sent_byte = value;
    if (!sent)
        stop(QStringLiteral("the %1 could not be sent").arg(request_text(jobs_[next_])));
}

void RegisterTraffic::on_read_requested(int command, bool sent)
{
    if (sent)
        waiting_for_[command + 1].emplace_back(Request::Read, Clock::now());
    else if (running_ && waiting_ && jobs_[next_].kind == RegisterJob::Kind::Read &&
             jobs_[next_].reg.command() == command)
        stop(QStringLiteral("the %1 could not be sent").arg(request_text(jobs_[next_])));
}

void RegisterTraffic::on_answer(int response, int status, int value)
{
    // The oldest request of this code still waiting is the one answered; one whose answer never
    // came (a silent board, an answer lost) leaves the line after a while.
    Request request = Request::Read;
    auto line = waiting_for_.find(response);
    if (line != waiting_for_.end()) {
        auto& requests = line->second;
        const auto now = Clock::now();
        while (!requests.empty() && now - requests.front().second > FORGET_AFTER)
            requests.pop_front();
        // An answer no request waits for is taken as a read: it cannot be taken for a write.
        if (!requests.empty()) {
            request = requests.front().first;
            requests.pop_front();
        }
    }
    const bool ok = status == 0;
    const int command = response - 1;
    if (request == Request::Read)
        emit chipRead(command, value, ok, QDateTime::currentDateTime());
    if (!running_ || !waiting_)
        return;
    const RegisterJob& job = jobs_[next_];
    const bool awaited = job.reg.command() == command &&
                         (job.kind == RegisterJob::Kind::Read) == (request == Request::Read);
    if (awaited)
        answered(value, ok);
}

void RegisterTraffic::answered(int value, bool ok)
{
    timeout_.stop();
    waiting_ = false;
    RegisterJob& job = jobs_[next_];
    job.answer = value;
    job.answer_ok = ok;
    if (!ok) {
        stop(QStringLiteral("the board refused the %1").arg(request_text(job)));
        return;
    }
    ++next_;
    // The next request leaves from the event loop: what waits there (a repaint, a poll) goes first.
    QTimer::singleShot(0, this, &RegisterTraffic::send_next);
}

void RegisterTraffic::cancel(const QString& why)
{
    if (running_)
        stop(why);
}

void RegisterTraffic::forget_requests() { waiting_for_.clear(); }

void RegisterTraffic::stop(const QString& why)
{
    timeout_.stop();
    waiting_ = false;
    running_ = false;
    emit logLine(QStringLiteral("ERROR"), QStringLiteral("Stopped: %1").arg(why));
    emit finished(false, why);
}

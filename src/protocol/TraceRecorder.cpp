/*
 * Lets the protocol threads report frame events while a writer thread of its own formats them and
 * writes them to the trace file. Producers append events to a bounded deque under `mutex_`; the
 * writer gathers a batch for `BATCH_PERIOD`, formats it and writes it with a single fwrite. A sent
 * frame's line waits until its verdict arrives: `frame_sending` gives each frame an id and appends
 * it to `unsent_`, and `frame_sent` pairs the oldest entry there with its result in `verdicts_`.
 * `start` must come before any event is kept, and `stop` drains the queue, joins the writer and
 * then closes the file.
 */
#include "TraceRecorder.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

TraceRecorder::TraceRecorder(FrameTrace::CodeNamer namer) : names_(namer) {}

TraceRecorder::~TraceRecorder() { stop(); }

bool TraceRecorder::start(const QString& path, Clock::time_point clock_start, QString* error)
{
    // Ends any earlier recording first, so its writer and file are finished before they are
    // replaced.
    stop();
    std::FILE* file = std::fopen(QFile::encodeName(path).constData(), "w");
    if (!file) {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    path_ = path;
    file_ = file;
    clock_start_ = clock_start;
    {
        // Producers may call in at any moment, so the shared state is reset under the lock;
        // `next_id_` is not reset and keeps counting up.
        std::lock_guard<std::mutex> guard(mutex_);
        queue_.clear();
        unsent_.clear();
        verdicts_.clear();
        stopping_ = false;
        running_ = true;
        left_out_ = 0;
        written_ = 0;
    }
    // Written outside the lock because it belongs to the writer, and the writer does not exist
    // yet.
    left_out_told_ = 0;
    // The writer starts last, so it sees `file_` and `clock_start_` already set.
    writer_ = std::thread([this] { write_loop(); });
    return true;
}

void TraceRecorder::stop()
{
    {
        std::lock_guard<std::mutex> guard(mutex_);
        if (!running_)
            return;
        // From here on `push` and `frame_sending` refuse new events, and the writer drains what is
        // left and then ends.
        stopping_ = true;
    }
    wake_.notify_one();
    // The join comes before fclose, so the writer's last fwrite always reaches an open file.
    if (writer_.joinable())
        writer_.join();
    std::fclose(file_);
    file_ = nullptr;
    std::lock_guard<std::mutex> guard(mutex_);
    running_ = false;
}

bool TraceRecorder::recording() const
{
    std::lock_guard<std::mutex> guard(mutex_);
    // False as soon as a stop begins, even before the writer has finished.
    return running_ && !stopping_;
}

std::uint64_t TraceRecorder::lines_written() const
{
    std::lock_guard<std::mutex> guard(mutex_);
    return written_;
}

std::uint64_t TraceRecorder::frames_left_out() const
{
    std::lock_guard<std::mutex> guard(mutex_);
    return left_out_;
}

bool TraceRecorder::writer_awaits_verdict() const
{
    std::lock_guard<std::mutex> guard(mutex_);
    return awaiting_verdict_;
}

void TraceRecorder::note(const QString& text)
{
    Event event{Event::Kind::Note, Clock::now()};
    event.text = text;
    push(std::move(event));
}

void TraceRecorder::port_opened(const QString& port, Clock::time_point at, std::chrono::milliseconds settle)
{
    // The Clock event moves the writer's time origin to `at`, so the open note that follows reads
    // 0 ms.
    push(Event{Event::Kind::Clock, at});
    Event opening{Event::Kind::Note, at};
    opening.text = FrameTrace::open_note(port, settle);
    push(std::move(opening));
    // Timed now, so its time shows how long after the start of the open the port was ready.
    Event open{Event::Kind::Note, Clock::now()};
    open.text = QStringLiteral("port open");
    push(std::move(open));
}

void TraceRecorder::frame_sending(const QByteArray& frame, Clock::time_point at)
{
    Event event{Event::Kind::Sent, at};
    event.frame = frame;
    {
        std::lock_guard<std::mutex> guard(mutex_);
        if (!running_ || stopping_)
            return;
        // A frame left out still has its verdict coming: 0 takes it and keeps nothing.
        if (queue_.size() >= QUEUE_BOUND) {
            ++left_out_;
            unsent_.push_back(0);
            return;
        }
        // Ids start at 1, because 0 in `unsent_` marks a frame that was left out.
        event.id = next_id_++;
        unsent_.push_back(event.id);
        // Only the event that lands in an empty queue wakes the writer.
        if (!enqueue(std::move(event)))
            return;
    }
    wake_.notify_one();
}

void TraceRecorder::frame_sent(bool written)
{
    {
        std::lock_guard<std::mutex> guard(mutex_);
        // A verdict arriving while no frame is announced is ignored.
        if (unsent_.empty())
            return;
        // Verdicts pair with announcements in order: the oldest frame still unsent takes this
        // result.
        if (unsent_.front() != 0)
            verdicts_[unsent_.front()] = written;
        unsent_.pop_front();
        // The writer is woken only while it is held on a verdict; otherwise it picks the result up
        // when it reaches that frame.
        if (!awaiting_verdict_)
            return;
    }
    wake_.notify_one();
}

void TraceRecorder::frame_received(const FP_Record& record, Clock::time_point at)
{
    Event event{Event::Kind::Received, at};
    event.record = record;
    push(std::move(event));
}

void TraceRecorder::push(Event event)
{
    {
        std::lock_guard<std::mutex> guard(mutex_);
        if (!running_ || stopping_)
            return;
        // The one place frames are given up: a writer this far behind is not waited for.
        if (queue_.size() >= QUEUE_BOUND) {
            ++left_out_;
            return;
        }
        if (!enqueue(std::move(event)))
            return;
    }
    wake_.notify_one();
}

bool TraceRecorder::enqueue(Event event)
{
    // Only the first line of a batch wakes the writer; it gathers the rest itself.
    const bool first = queue_.empty();
    queue_.push_back(std::move(event));
    return first;
}

void TraceRecorder::write_loop()
{
    // Reused on every turn so its storage is kept between batches.
    std::vector<Event> batch;
    for (;;) {
        std::uint64_t left_out = 0;
        bool last = false;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            if (!stopping_)
                wake_.wait_for(lock, BATCH_PERIOD, [this] { return stopping_; });
            batch.assign(std::make_move_iterator(queue_.begin()), std::make_move_iterator(queue_.end()));
            queue_.clear();
            left_out = left_out_;
            // After `stopping_` nothing more is queued, so the batch taken on this turn is the
            // last one.
            last = stopping_;
        }
        QByteArray text;
        std::uint64_t lines = 0;
        for (const Event& event : batch) {
            bool written = true;
            if (event.kind == Event::Kind::Sent) {
                // The send returns within its pause; a recorder stopped meanwhile takes it as sent.
                std::unique_lock<std::mutex> lock(mutex_);
                awaiting_verdict_ = true;
                // The wait releases the lock, so producers can keep queueing and `frame_sent` can
                // deliver the verdict meanwhile.
                wake_.wait(lock, [&] { return stopping_ || verdicts_.count(event.id) != 0; });
                awaiting_verdict_ = false;
                const auto verdict = verdicts_.find(event.id);
                if (verdict != verdicts_.end()) {
                    written = verdict->second;
                    verdicts_.erase(verdict);
                }
            }
            const QString line = format(event, written);
            // Clock events, and received records without four fields, produce no line.
            if (line.isEmpty())
                continue;
            text += line.toUtf8();
            text += '\n';
            ++lines;
        }
        // Names only the frames dropped since the last note: with 7 left out in total and 3
        // already named, the note reads "4 frames not recorded".
        if (left_out > left_out_told_) {
            const double ms = std::chrono::duration<double, std::milli>(Clock::now() - clock_start_).count();
            text += FrameTrace::line_text(ms, QStringLiteral("--"),
                                           QStringLiteral("%1 frames not recorded: the trace writer fell behind")
                                               .arg(left_out - left_out_told_))
                        .toUtf8();
            text += '\n';
            ++lines;
            left_out_told_ = left_out;
        }
        if (!text.isEmpty()) {
            std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), file_);
            // Flushed on every batch, so the file is up to date within about one batch period.
            std::fflush(file_);
        }
        {
            std::lock_guard<std::mutex> guard(mutex_);
            // The count includes the "not recorded" note line.
            written_ += lines;
        }
        batch.clear();
        if (last)
            return;
    }
}

QString TraceRecorder::format(const Event& event, bool written)
{
    const auto ms = [this](Clock::time_point at) {
        return std::chrono::duration<double, std::milli>(at - clock_start_).count();
    };
    switch (event.kind) {
    case Event::Kind::Clock:
        // Times of all later events are counted from this point.
        clock_start_ = event.at;
        return QString();
    case Event::Kind::Note:
        return FrameTrace::line_text(ms(event.at), QStringLiteral("--"), event.text);
    case Event::Kind::Sent:
        return FrameTrace::line_text(ms(event.at), QStringLiteral("TX"),
                                      names_.sent_text(event.frame, FrameTrace::request_verdict(event.frame, written)));
    case Event::Kind::Received: {
        const FP_Record& record = event.record;
        if (record.fields.size() != 4)
            return QString();
        return FrameTrace::line_text(ms(event.at), QStringLiteral("RX"),
                                      names_.received_text(record, FrameTrace::answer_verdict(record)));
    }
    }
    return QString();
}

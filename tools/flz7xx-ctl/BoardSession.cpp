/*
 * Drives one board connection through the console's system module. The constructor builds the
 * module with standard output muted, and open() opens the port and waits out the settle. Each
 * request goes through transact() or exchange(): these drop leftover input, send, trace the frame,
 * then use await_answer() to wait for the record whose response code is the request's code plus
 * one. Every record that matched no request is counted in unrequested_ and traced. close() adds
 * whatever remains and reports the total through the warn callback, and a StopSignal, when given,
 * can cut short both the settle and the answer waits.
 */
#include "BoardSession.h"

#include "BoardVersion.h"
#include "CommandTable.h"
#include "CtlError.h"
#include "FLZ7XXSystem.h"
#include "FrameStreamAligner.h"
#include "RegisterClass.h"
#include "StopSignal.h"
#include "UART_Class.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <thread>

namespace {

// The longest single wait on the queue; between slices await_answer checks for a lost port, so a
// 500 ms timeout is spent as about five waits of 100 ms.
constexpr std::chrono::milliseconds PORT_CHECK_PERIOD{100};

// Where an answer nobody asked for was found, for its trace line.
const QString DROPPED = QStringLiteral("dropped: received before this request (a late or repeated answer)");
const QString LEFT_AT_CLOSE =
    QStringLiteral("left at the close: received after the last answer (a late or repeated answer)");
const QString NOBODY_ASKED = QStringLiteral(", nobody asked for");

// The whole frames among received bytes, as the records they would have become.
std::vector<FP_Record> records_in(const QByteArray& bytes)
{
    std::vector<FP_Record> records;
    // A fresh aligner on each call, so a frame cut off at the end of `bytes` yields no record and
    // is never joined with later input; each whole frame gets a parser of its own.
    FrameStreamAligner finder;
    for (const QByteArray& frame : finder.append(bytes)) {
        Frame_Protocol_Parser parser;
        parser.FP_Set_Elements(frame);
        records.push_back(parser.FP_Get_Record());
    }
    return records;
}

// Resolved when the tool is compiled: a command table without it fails the build.
constexpr int DEVID_COMMAND = CommandTable::code_of("FLZ7XX_MOD_DEVID");

// The system module greets standard output when it is built; the tool's standard output is
// for its results only, so the greeting goes nowhere.
class QuietStdout {
public:
    QuietStdout()
    {
        // Flushes first so text already buffered for the real stdout goes there rather than into
        // /dev/null; the destructor flushes again so the greeting is discarded before the
        // descriptor is put back.
        std::fflush(stdout);
        saved_ = ::dup(STDOUT_FILENO);
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        // When dup failed there is nothing to restore, so stdout is left alone; the null
        // descriptor is closed either way, since dup2 made its own copy.
        if (saved_ >= 0 && null >= 0)
            ::dup2(null, STDOUT_FILENO);
        if (null >= 0)
            ::close(null);
    }
    ~QuietStdout()
    {
        std::fflush(stdout);
        if (saved_ >= 0) {
            ::dup2(saved_, STDOUT_FILENO);
            ::close(saved_);
        }
    }
    QuietStdout(const QuietStdout&) = delete;
    QuietStdout& operator=(const QuietStdout&) = delete;

private:
    // -1 means nothing was saved, and the destructor then restores nothing.
    int saved_ = -1;
};

}  // namespace

BoardSession::BoardSession(const SessionOptions& options, FrameTrace& trace) : options_(options), trace_(trace)
{
    // Lives until the constructor returns, so only the building of the system module and the
    // register model is muted.
    QuietStdout quiet;
    system_ = std::make_unique<FLZ7XXSystem>();
    model_ = std::make_unique<RegisterClass>(*system_);
    // The waker lets a stop wake threads blocked on the module's queues at once instead of when
    // their wait runs out.
    if (options_.stop)
        options_.stop->set_waker([] { System_Mod::SYS_MOD_Queues().wake_waiters(); });
}

BoardSession::~BoardSession()
{
    close();
    // The waker is removed after close(), so the stop signal, which the caller owns, no longer
    // reaches into the module once the session is gone.
    if (options_.stop)
        options_.stop->set_waker(nullptr);
}

void BoardSession::close()
{
    // Makes close() idempotent: the destructor calls it again after an explicit close, and open()
    // sets the flag only once the port really opened.
    if (!open_)
        return;
    open_ = false;
    System_Mod& sys = system_->system_module();
    // A repeat of the last answer came with it: the receive path holds it by now.
    const DiscardedInput left = sys.SYS_MOD_Discard_Input();
    // Counted before the port closes, so the total given to warn includes what came after the last
    // answer.
    unrequested(left.records, left.bytes, LEFT_AT_CLOSE);
    const bool closed = sys.SYS_MOD_Close();
    trace_.note(closed ? QStringLiteral("close %1").arg(options_.port)
                       : QStringLiteral("close %1: the port was already closed").arg(options_.port));
    // The warning is given at most once per session, and only when something was counted and a
    // warn callback exists.
    if (unrequested_ > 0 && options_.warn)
        options_.warn(unrequested_text(unrequested_));
}

QString BoardSession::unrequested_text(int count)
{
    return QStringLiteral("the board sent %1 answer%2 nobody asked for")
        .arg(count)
        .arg(count == 1 ? QString() : QStringLiteral("s"));
}

RegisterClass& BoardSession::model() { return *model_; }

void BoardSession::open()
{
    System_Mod& sys = system_->system_module();
    // The settle is waited here, where Ctrl-C can end it; the link starts receiving at once.
    UART_Class::Set_Open_Settle_Time(std::chrono::milliseconds(0));
    sys.SYS_MOD_Settings({options_.port, QStringLiteral("115200")});
    trace_.start();
    trace_.note(FrameTrace::open_note(options_.port, options_.settle));
    if (!sys.SYS_MOD_Open()) {
        trace_.note(QStringLiteral("open failed"));
        const std::optional<PortOpenError> cause = sys.SYS_MOD_Last_Open_Error();
        // The link's own description of the failure is preferred; the generic text is used only
        // when the link gave none.
        throw CtlError(ExitCode::BOARD, cause ? describePortOpenError(*cause)
                                                : QStringLiteral("cannot open port %1").arg(options_.port));
    }
    // Set before the settle, so a StopRequested thrown there still leaves the destructor to close
    // the port.
    open_ = true;
    sys.Start_SYS_MOD_Read_Thread_Function();
    if (options_.stop) {
        // wait_for returns true when a stop came during the settle; without a stop signal the
        // settle cannot be cut short.
        if (options_.stop->wait_for(options_.settle))
            throw StopRequested{};
    } else {
        std::this_thread::sleep_for(options_.settle);
    }
    trace_.note(QStringLiteral("port open"));
    // A board that resets on open may have said something meanwhile; an earlier program's
    // abandoned request may have been answered while nobody listened.
    drop_earlier_input();
}

void BoardSession::drop_earlier_input()
{
    const DiscardedInput dropped = system_->system_module().SYS_MOD_Discard_Input();
    // Raw bytes are traced as hex only when some arrived; the records and whole frames among them
    // are counted by unrequested().
    if (!dropped.bytes.isEmpty())
        trace_.note(QStringLiteral("dropped %1 byte%2 received before this request: %3")
                        .arg(dropped.bytes.size())
                        .arg(dropped.bytes.size() == 1 ? QString() : QStringLiteral("s"))
                        .arg(FrameTrace::hex_bytes(dropped.bytes)));
    unrequested(dropped.records, dropped.bytes, DROPPED);
}

void BoardSession::unrequested(const std::vector<FP_Record>& records, const QByteArray& bytes, const QString& why)
{
    // Parsed records come first, then the whole frames found in the raw bytes; for example, one
    // record plus bytes holding two whole frames raise unrequested_ by three.
    std::vector<FP_Record> all = records;
    for (FP_Record& record : records_in(bytes))
        all.push_back(std::move(record));
    for (const FP_Record& record : all) {
        ++unrequested_;
        trace_.received(record, why + NOBODY_ASKED);
    }
}

const ChipMap& BoardSession::identify()
{
    const int devid = transact(DEVID_COMMAND, RegisterClass::READ, RegisterClass::DONTCARE,
                               QStringLiteral("device-ID read (FLZ7XX_MOD_DEVID)"));
    // A null result means no known chip has this ID, and the error lists every chip from
    // RegisterMaps for comparison.
    const ChipMap* chip = RegisterNames::chip_by_devid(devid);
    if (!chip) {
        QStringList known;
        for (const ChipMap& c : RegisterMaps::chips())
            known << RegisterNames::chip_text(c);
        throw CtlError(ExitCode::BOARD, QStringLiteral("unknown device ID %1 on %2 (known chips: %3)")
                                              .arg(RegisterNames::byte_text(devid), options_.port,
                                                   known.join(QStringLiteral(", "))));
    }
    return *chip;
}

int BoardSession::read(const NamedRegister& reg)
{
    return transact(reg.command(), RegisterClass::READ, RegisterClass::DONTCARE,
                    QStringLiteral("read of %1 (%2)").arg(reg.title(), QLatin1String(reg.layout->command)));
}

void BoardSession::write(const NamedRegister& reg, int byte)
{
    transact(reg.command(), RegisterClass::WRITE, byte,
             QStringLiteral("write of %1 to %2 (%3)")
                 .arg(RegisterNames::byte_text(byte), reg.title(), QLatin1String(reg.layout->command)));
}

std::optional<std::array<int, 3>> BoardSession::board_version()
{
    static const char* const parts[] = {"major", "feature", "minor"};
    const std::array<int, 3> commands = BoardVersion::commands();
    std::array<int, 3> version{};
    // Reads major, feature and minor in order and stops at the first that fails, so a version
    // comes back only when all three answered.
    for (std::size_t i = 0; i < commands.size(); ++i) {
        try {
            version[i] = transact(commands[i], RegisterClass::READ, RegisterClass::DONTCARE,
                                  QStringLiteral("%1 version read (%2)")
                                      .arg(QLatin1String(parts[i]), CommandTable::code_name(commands[i])));
        } catch (const CtlError&) {
            // A board software without the command is no failure; a board gone is.
            if (system_->system_module().SYS_MOD_Disconnected_flg())
                throw;
            // Reached for a timeout and for a refused command alike; a StopRequested is not caught
            // here and still ends the command.
            trace_.note(QStringLiteral("board software version unknown"));
            return std::nullopt;
        }
    }
    return version;
}

void BoardSession::port_lost(const QString& request)
{
    trace_.note(QStringLiteral("port lost"));
    throw CtlError(ExitCode::BOARD,
                    QStringLiteral("port %1 lost during the %2 (board unplugged?)").arg(options_.port, request));
}

int BoardSession::transact(int command, int d0, int d1, const QString& request)
{
    System_Mod& sys = system_->system_module();
    // Leftovers are dropped first, so any matching answer taken afterwards arrived after this
    // send.
    drop_earlier_input();
    // Taken before sending, so the trace stamps the frame with when it went out rather than after
    // a slow write.
    const auto sent_at = std::chrono::steady_clock::now();
    const bool sent = options_.send ? options_.send(command, RegisterClass::LENGTH, d0, d1)
                                    : sys.SYS_MOD_Register(command, RegisterClass::LENGTH, d0, d1);
    // The builder still holds the frame just written: the trace shows exactly those bytes.
    const QByteArray frame = System_Mod::FLZ7XX_MOD().FLZ7XX_Get_Frame_Bytes();
    // Traced before sent_or_throw, so a frame that failed to go out still shows in the trace with
    // its verdict.
    trace_.sent(frame, FrameTrace::request_verdict(frame, sent), sent_at);
    sent_or_throw(sent, request);
    // The answer carries the request code plus one; for example, a request with code 4 waits for a
    // record whose first field is 5.
    return await_answer(command + 1, request);
}

void BoardSession::sent_or_throw(bool sent, const QString& request)
{
    if (sent)
        return;
    // A send failure with the port gone is reported as a lost port, not as a plain send error.
    if (system_->system_module().SYS_MOD_Disconnected_flg())
        port_lost(request);
    throw CtlError(ExitCode::BOARD, QStringLiteral("could not send the %1 to %2").arg(request, options_.port));
}

std::vector<int> BoardSession::exchange(const QString& request, const std::function<void()>& send)
{
    // Collects what the system module sends meanwhile; answers are taken from the queue below.
    class SentFrames : public FrameObserver {
    public:
        struct Sent {
            QByteArray frame;
            Clock::time_point at;
            bool written = false;
        };
        std::vector<Sent> frames;
        void port_opened(const QString&, Clock::time_point, std::chrono::milliseconds) override {}
        void frame_sending(const QByteArray& frame, Clock::time_point at) override { frames.push_back({frame, at}); }
        void frame_sent(bool written) override
        {
            if (!frames.empty())
                frames.back().written = written;
        }
        void frame_received(const FP_Record&, Clock::time_point) override {}
    };
    drop_earlier_input();
    SentFrames sent;
    // The observer is a local object, so it is removed on every path, including when send throws,
    // before it goes out of scope.
    System_Mod::SYS_MOD_Set_Frame_Observer(&sent);
    try {
        send();
    } catch (...) {
        System_Mod::SYS_MOD_Set_Frame_Observer(nullptr);
        throw;
    }
    System_Mod::SYS_MOD_Set_Frame_Observer(nullptr);
    // All frames are traced first, then answers are awaited in send order; the first unsent frame
    // or failed answer throws, and later frames' answers are left for the next drop.
    for (const SentFrames::Sent& frame : sent.frames)
        trace_.sent(frame.frame, FrameTrace::request_verdict(frame.frame, frame.written), frame.at);
    std::vector<int> answers;
    for (const SentFrames::Sent& frame : sent.frames) {
        sent_or_throw(frame.written, request);
        // Byte 2 of the sent frame is taken as its command code and read unsigned, so codes above
        // 127 do not turn negative before one is added.
        answers.push_back(await_answer(static_cast<std::uint8_t>(frame.frame.at(2)) + 1, request));
    }
    return answers;
}

int BoardSession::await_answer(int awaited, const QString& request)
{
    System_Mod& sys = system_->system_module();
    // One deadline covers the whole wait, however many skipped records arrive before the answer.
    const auto deadline = std::chrono::steady_clock::now() + options_.timeout;
    static const std::atomic<bool> never{false};
    // With set_stoppable(false) or no stop signal, a flag that is never set is watched, so Ctrl-C
    // cannot end this wait.
    const std::atomic<bool>& stop = options_.stop && stoppable_ ? options_.stop->flag() : never;
    // Past the deadline what already waits is still looked at, a queue's worth at most: an answer
    // that is there is never given up for a look that came late.
    int late_looks = System_Mod::RECORD_QUEUE_BOUND;
    for (;;) {
        // Rounded up, so a remainder under one millisecond still gives one more wait instead of
        // ending early.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // In slices, so that an unplugged board is noticed long before a generous timeout.
        const bool waiting = left.count() > 0 ? sys.SYS_MOD_Wait_For_Data(std::min(left, PORT_CHECK_PERIOD), stop)
                                              : late_looks-- > 0 && sys.SYS_MOD_Is_Data_Available();
        // With no data, a stop and then a lost port take precedence over the timeout; a slice that
        // ended before the deadline just loops again.
        if (!waiting) {
            if (stop.load()) {
                trace_.note(QStringLiteral("stopped while waiting for the answer"));
                throw StopRequested{};
            }
            if (sys.SYS_MOD_Disconnected_flg())
                port_lost(request);
            if (std::chrono::steady_clock::now() < deadline)
                continue;
            trace_.note(QStringLiteral("no answer within %1 ms").arg(options_.timeout.count()));
            throw CtlError(ExitCode::NO_ANSWER, QStringLiteral("no answer to the %1 within %2 ms on %3")
                                                      .arg(request)
                                                      .arg(options_.timeout.count())
                                                      .arg(options_.port));
        }
        const RecordResult taken = sys.SYS_MOD_Data_Read();
        // Results that are not records, and records without exactly four fields, are skipped
        // without being counted as unrequested.
        if (!std::holds_alternative<FP_Record>(taken))
            continue;
        const FP_Record record = std::get<FP_Record>(taken);
        if (record.fields.size() != 4)
            continue;
        const QString verdict = FrameTrace::answer_verdict(record);
        // A record with another response code belongs to no request here, so it is counted and the
        // wait goes on under the same deadline.
        if (record.fields[0] != awaited) {
            ++unrequested_;
            trace_.received(record, verdict + QStringLiteral(", not the answer awaited: skipped") + NOBODY_ASKED);
            continue;
        }
        trace_.received(record, verdict);
        const bool crc_ok = FrameTrace::answer_crc_ok(record);
        const bool status_ok = FrameTrace::answer_status_ok(record);
        // The CRC is checked before the status, so a corrupted answer is never reported as a
        // refusal.
        if (!crc_ok)
            throw CtlError(ExitCode::BOARD, QStringLiteral("the answer to the %1 failed its CRC check").arg(request));
        if (!status_ok)
            throw CtlError(ExitCode::BOARD, QStringLiteral("the board refused the %1 (answer LEN %2, D0 %3)")
                                                  .arg(request)
                                                  .arg(record.fields[1])
                                                  .arg(RegisterNames::byte_text(record.fields[2])));
        // The fields are code, LEN, D0 and D1; the caller gets D1.
        return record.fields[3];
    }
}

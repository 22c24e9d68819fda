/*
 * Serves a Python-facing board. PythonBoard holds at most one BoardSession, and a process-wide
 * guard allows only one open board at a time. The session's CtlErrors are turned into BoardFailure
 * kinds by `rethrow_ctl`. On top of the session's register model it builds register reads, checked
 * writes, snapshots and their re-application, fault names, and output-line and PWM switching.
 * `open` must succeed before any of these, and `close` switches off the lines and PWM turned on
 * through this object before it ends the session. CallWorker runs one posted job at a time on a
 * thread of its own and hands back completion and any exception.
 */
#include "PythonBoard.h"

#include "BoardPorts.h"
#include "CommandTable.h"
#include "CtlError.h"
#include "CtlLookups.h"
#include "OutputSwitches.h"
#include "RegisterCatalog.h"
#include "RegisterClass.h"

#include <QDateTime>

CallWorker::CallWorker()
    : thread_([this] {
          // The lock is held at all times except while a job runs.
          std::unique_lock<std::mutex> lock(mutex_);
          for (;;) {
              wake_.wait(lock, [this] { return job_ || quit_; });
              // The thread returns only when asked to quit with no job pending, so a job posted
              // before destruction still runs.
              if (!job_)
                  return;
              std::function<void()> job = std::move(job_);
              job_ = nullptr;
              lock.unlock();
              // Any exception from the job is captured here and handed over later by `take_error`.
              std::exception_ptr error;
              try {
                  job();
              } catch (...) {
                  error = std::current_exception();
              }
              lock.lock();
              error_ = error;
              // `error_` is set before `done_` under the same lock, so a waiter that sees done
              // also sees the error.
              done_ = true;
              done_wake_.notify_all();
          }
      })
{
}

CallWorker::~CallWorker()
{
    {
        std::lock_guard<std::mutex> guard(mutex_);
        quit_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void CallWorker::post(std::function<void()> job)
{
    {
        std::lock_guard<std::mutex> guard(mutex_);
        // A job not yet taken is replaced, and the state of the previous job is cleared.
        job_ = std::move(job);
        done_ = false;
        error_ = nullptr;
    }
    wake_.notify_all();
}

bool CallWorker::wait_done(std::chrono::milliseconds period)
{
    std::unique_lock<std::mutex> lock(mutex_);
    // False when the period passes first; the job keeps running and can be waited for again.
    return done_wake_.wait_for(lock, period, [this] { return done_; });
}

std::exception_ptr CallWorker::take_error()
{
    std::lock_guard<std::mutex> guard(mutex_);
    // Clears the stored error, so each error is handed out only once.
    return std::exchange(error_, nullptr);
}

void rethrow_ctl(const std::exception& error, BoardFailure::Kind kind_if_board)
{
    // Every path throws, so callers need nothing after the call. NO_ANSWER becomes No_Answer,
    // USAGE becomes Bad_Value, and any other error becomes `kind_if_board`.
    const auto* ctl = dynamic_cast<const CtlError*>(&error);
    const QString message = QString::fromStdString(error.what());
    if (!ctl)
        throw BoardFailure(kind_if_board, message);
    switch (ctl->exit_code()) {
    case ExitCode::NO_ANSWER:
        throw BoardFailure(BoardFailure::Kind::No_Answer, message);
    case ExitCode::USAGE:
        throw BoardFailure(BoardFailure::Kind::Bad_Value, message);
    default:
        throw BoardFailure(kind_if_board, message);
    }
}

namespace {
// The system module's queues are the process's own: one open board at a time.
std::mutex open_mutex;
const PythonBoard* open_board = nullptr;
}  // namespace

PythonBoard::PythonBoard(const Options& options) : options_(options), trace_(&CommandTable::code_name) {}

PythonBoard::~PythonBoard()
{
    close();
}

void PythonBoard::open()
{
    // Opening an open board does nothing.
    if (session_)
        return;
    {
        std::lock_guard<std::mutex> guard(open_mutex);
        // The process-wide slot is claimed before the session starts, so a second board cannot
        // open meanwhile, and it is given back if opening fails.
        if (open_board)
            throw BoardFailure(BoardFailure::Kind::Port,
                                QStringLiteral("a board is open in this program already; one at a time: close it first"));
        open_board = this;
    }
    try {
        open_session();
    } catch (...) {
        std::lock_guard<std::mutex> guard(open_mutex);
        open_board = nullptr;
        throw;
    }
}

void PythonBoard::open_session()
{
    // The trace file is opened before the port, so the open itself can be traced.
    if (!trace_.open(options_.trace))
        throw BoardFailure(BoardFailure::Kind::Bad_Value, QStringLiteral("cannot write the trace to %1").arg(options_.trace));
    SessionOptions session;
    try {
        // The list of supported boards is handed over only when no port was named.
        session.port = BoardPorts::choose(options_.port,
                                           options_.port ? std::vector<HardwarePort>{} : BoardPorts::supported());
    } catch (const CtlError& error) {
        throw BoardFailure(BoardFailure::Kind::Port, error.message());
    }
    // Kept so `port()` can name the port while the open is under way, or after it failed.
    opening_port_ = session.port;
    session.settle = options_.settle;
    session.timeout = options_.timeout;
    session.stop = &stop_;
    auto opened = std::make_unique<BoardSession>(session, trace_);
    try {
        opened->open();
    } catch (const CtlError& error) {
        throw BoardFailure(BoardFailure::Kind::Port, error.message());
    }
    try {
        chip_ = &opened->identify();
    } catch (const CtlError& error) {
        // An error that starts with "unknown device ID" counts as a Chip failure; any other error
        // counts as a Board failure.
        const bool unknown_chip = error.message().startsWith(QStringLiteral("unknown device ID"));
        rethrow_ctl(error, unknown_chip ? BoardFailure::Kind::Chip : BoardFailure::Kind::Board);
    }
    // `session_` is set only after identification, so a failed open leaves the board closed.
    session_ = std::move(opened);
}

void PythonBoard::close()
{
    if (!session_)
        return;
    // Switched off while the session can still send.
    lines_off();
    session_->close();
    session_.reset();
    // The cached pin roles are dropped, because the next open may find another chip.
    roles_.reset();
    std::lock_guard<std::mutex> guard(open_mutex);
    // The slot is cleared only if this board holds it.
    if (open_board == this)
        open_board = nullptr;
}

BoardSession& PythonBoard::session()
{
    if (!session_)
        throw BoardFailure(BoardFailure::Kind::Closed, QStringLiteral("the board is closed"));
    return *session_;
}

const ChipMap& PythonBoard::chip() const
{
    if (!chip_)
        throw BoardFailure(BoardFailure::Kind::Closed, QStringLiteral("the board is not open"));
    return *chip_;
}

QString PythonBoard::port() const { return session_ ? session_->port() : opening_port_; }

NamedRegister PythonBoard::named(const QString& name) const
{
    const RegisterLookup lookup = RegisterNames::on_chip(name, chip());
    if (!lookup)
        throw BoardFailure(BoardFailure::Kind::Unknown_Name, lookup.error);
    // Of several matches, the first is used.
    return lookup.found.front();
}

int PythonBoard::read(const NamedRegister& reg)
{
    try {
        return session().read(reg);
    } catch (const CtlError& error) {
        rethrow_ctl(error, BoardFailure::Kind::Board);
    }
}

WriteOutcome PythonBoard::write(const NamedRegister& reg, const std::vector<std::pair<QString, int>>& values)
{
    if (!RegisterMaps::loadable(*reg.layout))
        throw BoardFailure(BoardFailure::Kind::Bad_Value, QStringLiteral("%1 is read-only: the chip sets it").arg(reg.title()));
    // Every name and value checked before anything is sent.
    std::vector<std::pair<const FieldLayout*, int>> planned;
    // Every name is resolved and every value is vetted before the model is touched or anything is
    // sent.
    for (const auto& [name, value] : values) {
        const FieldLookup lookup = RegisterNames::field(reg, name);
        if (!lookup)
            throw BoardFailure(BoardFailure::Kind::Unknown_Name, lookup.error);
        const FieldLayout& field = *lookup.field;
        if (!RegisterCatalog::is_writable(field))
            throw BoardFailure(BoardFailure::Kind::Bad_Value, QStringLiteral("%1 %2 is a reading the chip sets; it is not written")
                                                                    .arg(reg.title(), QLatin1String(field.name)));
        // Fields are compared by layout address, so the same field named twice is refused.
        for (const auto& earlier : planned)
            if (earlier.first == &field)
                throw BoardFailure(BoardFailure::Kind::Bad_Value,
                                    QStringLiteral("%1 %2 is given twice").arg(reg.title(), QLatin1String(field.name)));
        if (const std::optional<QString> why = RegisterCatalog::refusal(reg, field, value))
            throw BoardFailure(BoardFailure::Kind::Bad_Value,
                                QStringLiteral("%1=%2: %3").arg(QLatin1String(field.name)).arg(value).arg(*why));
        planned.emplace_back(&field, value);
    }
    RegisterClass& model = session().model();
    // A register whose read reports none of the bits a write sets starts from the defaults.
    const bool reported = RegisterCatalog::kept_setting_mask(*reg.layout) != 0;
    // When the register's read reports kept bits, the current byte is read from the board;
    // otherwise its default byte is used.
    const int before = reported ? read(reg) : RegisterCatalog::default_byte(*reg.layout);
    for (const FieldLayout* f : RegisterNames::fields_of(*reg.layout))
        model.*f->member = RegisterNames::field_value(*f, before);
    for (const auto& [field, value] : planned)
        model.*field->member = value;
    // The whole register is checked: a field that was not named but holds a value not allowed must
    // be set in the same call.
    for (const FieldLayout* f : RegisterNames::fields_of(*reg.layout)) {
        if (RegisterCatalog::is_writable(*f) && !RegisterCatalog::allows(*f, model.*f->member))
            throw BoardFailure(BoardFailure::Kind::Bad_Value,
                                QStringLiteral("%1 holds %2=%3, which is not an allowed value (allowed: %4); set %2 too")
                                    .arg(reg.title(), QLatin1String(f->name))
                                    .arg(model.*f->member)
                                    .arg(RegisterCatalog::allowed_text(*f)));
    }
    WriteOutcome outcome;
    outcome.byte = RegisterMaps::pack(*reg.layout, model);
    try {
        session().write(reg, outcome.byte);
    } catch (const CtlError& error) {
        rethrow_ctl(error, BoardFailure::Kind::Board);
    }
    // Read back only when the read reports the bits, and compared with what was sent to find stuck
    // bits.
    if (reported) {
        outcome.read_back = read(reg);
        outcome.stuck = stuck_bits(reg, outcome.byte, *outcome.read_back);
    }
    return outcome;
}

Snapshot PythonBoard::dump()
{
    const auto started = std::chrono::steady_clock::now();
    Snapshot snapshot;
    snapshot.chip = &chip();
    snapshot.device_id = chip().devid;
    snapshot.port = port();
    snapshot.taken_at = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
    // One read per register, in the order `registers_of` gives; `duration_ms` covers them all.
    for (const NamedRegister& reg : RegisterNames::registers_of(chip()))
        snapshot.registers.push_back({reg, read(reg)});
    snapshot.duration_ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
    return snapshot;
}

std::vector<StuckBitReport> PythonBoard::apply(const Snapshot& snapshot)
{
    // The chip maps are compared by address, so a snapshot matches only the map the board
    // identified as.
    if (snapshot.chip != &chip())
        throw BoardFailure(BoardFailure::Kind::Chip, QStringLiteral("the snapshot is of the %1, but the board has an %2; nothing written")
                                                           .arg(QLatin1String(snapshot.chip->name), RegisterNames::chip_text(chip())));
    if (const std::optional<QString> why = snapshot.unsendable(QStringLiteral("the snapshot")))
        throw BoardFailure(BoardFailure::Kind::Bad_Value, *why + QStringLiteral("; nothing was sent"));
    // Settings only: the chip's readings (faults, ADC results, read-backs) are not configuration.
    RegisterClass& model = session().model();
    std::vector<std::pair<NamedRegister, int>> written;
    for (const SnapshotRegister& r : snapshot.registers) {
        // Registers that hold readings rather than settings are skipped.
        if (!RegisterCatalog::holds_settings(*r.reg.layout))
            continue;
        for (const FieldLayout* f : RegisterNames::fields_of(*r.reg.layout))
            model.*f->member = RegisterNames::field_value(*f, r.byte);
        // The byte is packed from the model, so it is the snapshot's field values in the
        // register's layout.
        const int byte = RegisterMaps::pack(*r.reg.layout, model);
        try {
            session().write(r.reg, byte);
        } catch (const CtlError& error) {
            rethrow_ctl(error, BoardFailure::Kind::Board);
        }
        // The read-backs happen only after all writes; a write that fails partway throws with the
        // registers before it already written.
        written.emplace_back(r.reg, byte);
    }
    std::vector<StuckBitReport> stuck;
    for (const auto& [reg, byte] : written) {
        const std::vector<StuckBitReport> bits = stuck_bits(reg, byte, read(reg));
        stuck.insert(stuck.end(), bits.begin(), bits.end());
    }
    return stuck;
}

RegisterValues PythonBoard::fault_roles()
{
    // Read once: nobody else can change a pin's role while this holds the port.
    if (roles_)
        return *roles_;
    RegisterValues roles;
    for (const FieldLayout* f : RegisterNames::fields_of(RegisterMaps::fault_register(chip()))) {
        if (!f->role)
            continue;
        roles.*f->role = f->role_value == 0 ? 1 : 0;  // until read, the bit keeps its own name
        const RegisterLayout* holder = RegisterMaps::register_of(chip(), f->role);
        // The register holding the role is read, and the holder field with the same member sets
        // the role.
        for (const NamedRegister& reg : RegisterNames::registers_of(chip())) {
            if (reg.layout != holder)
                continue;
            const int byte = read(reg);
            for (const FieldLayout* role : RegisterNames::fields_of(*holder))
                if (role->member == f->role)
                    roles.*f->role = RegisterNames::field_value(*role, byte);
        }
    }
    roles_ = roles;
    return roles;
}

QStringList PythonBoard::fault_names(const NamedRegister& reg, int byte) const
{
    QStringList names;
    if (!RegisterNames::is_fault_register(*reg.layout))
        return names;
    // Roles are passed on only once they have been read; before that each fault bit keeps its own
    // name.
    const RegisterValues roles = roles_.value_or(RegisterValues{});
    for (const FieldLayout* f : RegisterNames::fields_of(*reg.layout))
        if (f->fault && RegisterNames::field_value(*f, byte) != 0)
            names << QLatin1String(RegisterMaps::fault_name(*f, roles_ ? &roles : nullptr));
    return names;
}

std::pair<int, QStringList> PythonBoard::faults()
{
    // Called first so the role cache is filled for `fault_names`.
    fault_roles();
    const RegisterLayout& layout = RegisterMaps::fault_register(chip());
    for (const NamedRegister& reg : RegisterNames::registers_of(chip())) {
        if (reg.layout != &layout)
            continue;
        const int byte = read(reg);
        return {byte, fault_names(reg, byte)};
    }
    // A chip with no fault register among its registers yields byte 0 and no names.
    return {0, {}};
}

std::vector<NamedRegister> PythonBoard::watched() const
{
    std::vector<NamedRegister> list;
    for (const NamedRegister& reg : RegisterNames::registers_of(chip())) {
        // A register is kept when a decoded response of the faults, ADC or low-battery kind
        // belongs to its layout.
        for (const DecodedResponse& response : RegisterMaps::decoded_responses()) {
            if (response.layout == reg.layout &&
                (response.kind == AnswerKind::Faults || response.kind == AnswerKind::Adc ||
                 response.kind == AnswerKind::Low_Battery))
                list.push_back(reg);
        }
    }
    return list;
}

namespace {

using OutputSwitches::LINE_NAMES;
using OutputSwitches::NamedLine;
using OutputSwitches::NamedPwmLine;
using OutputSwitches::PWM_LINE_NAMES;

template <class Table>
QString names_of(const Table& table)
{
    QStringList names;
    for (const auto& entry : table)
        names << QLatin1String(entry.name);
    // Gives the names for error messages, such as "a, b".
    return names.join(QStringLiteral(", "));
}

}  // namespace

void PythonBoard::exchange(const QString& request, const std::function<void()>& send)
{
    try {
        session().exchange(request, send);
    } catch (const CtlError& error) {
        rethrow_ctl(error, BoardFailure::Kind::Board);
    }
}

void PythonBoard::line(const QString& name, bool on)
{
    // Names are matched after lowering the case, and the lowered key is what `lines_on_` stores.
    const QString key = name.toLower();
    const NamedLine* found = nullptr;
    for (const NamedLine& entry : LINE_NAMES)
        if (key == QLatin1String(entry.name))
            found = &entry;
    if (!found)
        throw BoardFailure(BoardFailure::Kind::Bad_Value,
                            QStringLiteral("no line %1 (lines: %2)").arg(name, names_of(LINE_NAMES)));
    // Counted as on once asked for: a frame that went out unanswered may still have switched it.
    if (on && !lines_on_.contains(key))
        lines_on_ << key;
    RegisterClass& model = session().model();
    // The window's own switching rule: the model's level, then its load.
    exchange(QStringLiteral("%1 line %2").arg(key, on ? QStringLiteral("on") : QStringLiteral("off")),
             [&] { OutputSwitches::switch_line(model, found->line, on); });
    // Removed only after the off exchange succeeded; a failed off leaves the line counted as on.
    if (!on)
        lines_on_.removeAll(key);
}

void PythonBoard::pulse(const QString& name, int ms)
{
    line(name, true);
    // A stop throws with the line still on, and since it is counted in `lines_on_`, close switches
    // it off.
    if (stop_.wait_for(std::chrono::milliseconds(ms)))
        throw StopRequested{};
    line(name, false);
}

void PythonBoard::pwm(const QString& line, int hz, int duty_percent)
{
    // Only a chip whose name ends in "720" is taken to have PWM.
    if (!QString::fromLatin1(chip().name).endsWith(QStringLiteral("720")))
        throw BoardFailure(BoardFailure::Kind::Chip, QStringLiteral("the %1 has no PWM; the FLZ720 has").arg(QLatin1String(chip().name)));
    if (hz < OutputSwitches::PWM_MIN_HZ || hz > OutputSwitches::PWM_MAX_HZ)
        throw BoardFailure(BoardFailure::Kind::Bad_Value, QStringLiteral("hz=%1: the PWM runs at %2 to %3 Hz")
                                                                .arg(hz).arg(OutputSwitches::PWM_MIN_HZ).arg(OutputSwitches::PWM_MAX_HZ));
    if (duty_percent < OutputSwitches::PWM_MIN_DUTY || duty_percent > OutputSwitches::PWM_MAX_DUTY)
        throw BoardFailure(BoardFailure::Kind::Bad_Value, QStringLiteral("duty=%1: the duty cycle is %2 to %3 %")
                                                                .arg(duty_percent).arg(OutputSwitches::PWM_MIN_DUTY).arg(OutputSwitches::PWM_MAX_DUTY));
    const QString key = line.toLower();
    const NamedPwmLine* found = nullptr;
    for (const NamedPwmLine& entry : PWM_LINE_NAMES)
        if (key == QLatin1String(entry.name))
            found = &entry;
    if (!found)
        throw BoardFailure(BoardFailure::Kind::Bad_Value,
                            QStringLiteral("no PWM line %1 (PWM lines: %2)").arg(line, names_of(PWM_LINE_NAMES)));
    RegisterClass& model = session().model();
    // The shared rule sends the enable once, then the line's frequency and duty frames.
    exchange(QStringLiteral("PWM %1 at %2 Hz, %3 %").arg(key).arg(hz).arg(duty_percent),
             [&] { OutputSwitches::pwm_on(model, found->line, hz, duty_percent); });
    // Set only after the exchange returned, so a failed exchange leaves `pwm_on_` as it was.
    pwm_on_ = true;
}

void PythonBoard::pwm_off()
{
    // One enable serves both lines: the disable stops both.
    pwm_on_ = false;
    RegisterClass& model = session().model();
    exchange(QStringLiteral("PWM off"), [&] { OutputSwitches::pwm_off(model); });
}

void PythonBoard::lines_off() noexcept
{
    if (!session_)
        return;
    // Loops over a copy, because `line` removes entries from `lines_on_`.
    const QStringList on = lines_on_;
    for (const QString& name : on) {
        try {
            line(name, false);
        } catch (...) {
            // A line that cannot be switched off is dropped, so close carries on with the rest.
            lines_on_.removeAll(name);
        }
    }
    if (pwm_on_) {
        try {
            pwm_off();
        } catch (...) {
        }
    }
}

double PythonBoard::time_reads(const NamedRegister& reg, int count)
{
    const auto started = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i)
        read(reg);
    // Total seconds for all `count` reads, not the time per read.
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
}

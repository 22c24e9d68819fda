#include "PythonBoard.h"

#include "BoardPorts.h"
#include "CommandTable.h"
#include "CtlError.h"
#include "CtlLookups.h"
#include "OutputSwitches.h"
#include "RegisterCatalog.h"
#include "RegisterClass.h"

#include <QDateTime>

Call_Worker::Call_Worker()
    : thread_([this] {
          std::unique_lock<std::mutex> lock(mutex_);
          for (;;) {
              wake_.wait(lock, [this] { return job_ || quit_; });
              if (!job_)
                  return;
              std::function<void()> job = std::move(job_);
              job_ = nullptr;
              lock.unlock();
              std::exception_ptr error;
              try {
                  job();
              } catch (...) {
                  error = std::current_exception();
              }
              lock.lock();
              error_ = error;
              done_ = true;
              done_wake_.notify_all();
          }
      })
{
}

Call_Worker::~Call_Worker()
{
    {
        std::lock_guard<std::mutex> guard(mutex_);
        quit_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void Call_Worker::post(std::function<void()> job)
{
    {
        std::lock_guard<std::mutex> guard(mutex_);
        job_ = std::move(job);
        done_ = false;
        error_ = nullptr;
    }
    wake_.notify_all();
}

bool Call_Worker::wait_done(std::chrono::milliseconds period)
{
    std::unique_lock<std::mutex> lock(mutex_);
    return done_wake_.wait_for(lock, period, [this] { return done_; });
}

std::exception_ptr Call_Worker::take_error()
{
    std::lock_guard<std::mutex> guard(mutex_);
    return std::exchange(error_, nullptr);
}

void rethrow_ctl(const std::exception& error, Board_Failure::Kind kind_if_board)
{
    const auto* ctl = dynamic_cast<const Ctl_Error*>(&error);
    const QString message = QString::fromStdString(error.what());
    if (!ctl)
        throw Board_Failure(kind_if_board, message);
    switch (ctl->exit_code()) {
    case Exit_Code::NO_ANSWER:
        throw Board_Failure(Board_Failure::Kind::No_Answer, message);
    case Exit_Code::USAGE:
        throw Board_Failure(Board_Failure::Kind::Bad_Value, message);
    default:
        throw Board_Failure(kind_if_board, message);
    }
}

namespace {
// The system module's queues are the process's own: one open board at a time.
std::mutex open_mutex;
const Python_Board* open_board = nullptr;
}  // namespace

Python_Board::Python_Board(const Options& options) : options_(options), trace_(&Command_Table::code_name) {}

Python_Board::~Python_Board()
{
    close();
}

void Python_Board::open()
{
    if (session_)
        return;
    {
        std::lock_guard<std::mutex> guard(open_mutex);
        if (open_board)
            throw Board_Failure(Board_Failure::Kind::Port,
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

void Python_Board::open_session()
{
    if (!trace_.open(options_.trace))
        throw Board_Failure(Board_Failure::Kind::Bad_Value, QStringLiteral("cannot write the trace to %1").arg(options_.trace));
    Session_Options session;
    try {
        session.port = Board_Ports::choose(options_.port,
                                           options_.port ? std::vector<HardwarePort>{} : Board_Ports::supported());
    } catch (const Ctl_Error& error) {
        throw Board_Failure(Board_Failure::Kind::Port, error.message());
    }
    opening_port_ = session.port;
    session.settle = options_.settle;
    session.timeout = options_.timeout;
    session.stop = &stop_;
    auto opened = std::make_unique<Board_Session>(session, trace_);
    try {
        opened->open();
    } catch (const Ctl_Error& error) {
        throw Board_Failure(Board_Failure::Kind::Port, error.message());
    }
    try {
        chip_ = &opened->identify();
    } catch (const Ctl_Error& error) {
        const bool unknown_chip = error.message().startsWith(QStringLiteral("unknown device ID"));
        rethrow_ctl(error, unknown_chip ? Board_Failure::Kind::Chip : Board_Failure::Kind::Board);
    }
    session_ = std::move(opened);
}

void Python_Board::close()
{
    if (!session_)
        return;
    lines_off();
    session_->close();
    session_.reset();
    roles_.reset();
    std::lock_guard<std::mutex> guard(open_mutex);
    if (open_board == this)
        open_board = nullptr;
}

Board_Session& Python_Board::session()
{
    if (!session_)
        throw Board_Failure(Board_Failure::Kind::Closed, QStringLiteral("the board is closed"));
    return *session_;
}

const Chip_Map& Python_Board::chip() const
{
    if (!chip_)
        throw Board_Failure(Board_Failure::Kind::Closed, QStringLiteral("the board is not open"));
    return *chip_;
}

QString Python_Board::port() const { return session_ ? session_->port() : opening_port_; }

Named_Register Python_Board::named(const QString& name) const
{
    const Register_Lookup lookup = Register_Names::on_chip(name, chip());
    if (!lookup)
        throw Board_Failure(Board_Failure::Kind::Unknown_Name, lookup.error);
    return lookup.found.front();
}

int Python_Board::read(const Named_Register& reg)
{
    try {
        return session().read(reg);
    } catch (const Ctl_Error& error) {
        rethrow_ctl(error, Board_Failure::Kind::Board);
    }
}

Write_Outcome Python_Board::write(const Named_Register& reg, const std::vector<std::pair<QString, int>>& values)
{
    if (!Register_Maps::loadable(*reg.layout))
        throw Board_Failure(Board_Failure::Kind::Bad_Value, QStringLiteral("%1 is read-only: the chip sets it").arg(reg.title()));
    // Every name and value checked before anything is sent.
    std::vector<std::pair<const Field_Layout*, int>> planned;
    for (const auto& [name, value] : values) {
        const Field_Lookup lookup = Register_Names::field(reg, name);
        if (!lookup)
            throw Board_Failure(Board_Failure::Kind::Unknown_Name, lookup.error);
        const Field_Layout& field = *lookup.field;
        if (!Register_Catalog::is_writable(field))
            throw Board_Failure(Board_Failure::Kind::Bad_Value, QStringLiteral("%1 %2 is a reading the chip sets; it is not written")
                                                                    .arg(reg.title(), QLatin1String(field.name)));
        for (const auto& earlier : planned)
            if (earlier.first == &field)
                throw Board_Failure(Board_Failure::Kind::Bad_Value,
                                    QStringLiteral("%1 %2 is given twice").arg(reg.title(), QLatin1String(field.name)));
        if (const std::optional<QString> why = Register_Catalog::refusal(reg, field, value))
            throw Board_Failure(Board_Failure::Kind::Bad_Value,
                                QStringLiteral("%1=%2: %3").arg(QLatin1String(field.name)).arg(value).arg(*why));
        planned.emplace_back(&field, value);
    }
    RegisterClass& model = session().model();
    // A register whose read reports none of the bits a write sets starts from the defaults.
    const bool reported = Register_Catalog::kept_setting_mask(*reg.layout) != 0;
    const int before = reported ? read(reg) : Register_Catalog::default_byte(*reg.layout);
    for (const Field_Layout* f : Register_Names::fields_of(*reg.layout))
        model.*f->member = Register_Names::field_value(*f, before);
    for (const auto& [field, value] : planned)
        model.*field->member = value;
    for (const Field_Layout* f : Register_Names::fields_of(*reg.layout)) {
        if (Register_Catalog::is_writable(*f) && !Register_Catalog::allows(*f, model.*f->member))
            throw Board_Failure(Board_Failure::Kind::Bad_Value,
                                QStringLiteral("%1 holds %2=%3, which is not an allowed value (allowed: %4); set %2 too")
                                    .arg(reg.title(), QLatin1String(f->name))
                                    .arg(model.*f->member)
                                    .arg(Register_Catalog::allowed_text(*f)));
    }
    Write_Outcome outcome;
    outcome.byte = Register_Maps::pack(*reg.layout, model);
    try {
        session().write(reg, outcome.byte);
    } catch (const Ctl_Error& error) {
        rethrow_ctl(error, Board_Failure::Kind::Board);
    }
    if (reported) {
        outcome.read_back = read(reg);
        outcome.stuck = stuck_bits(reg, outcome.byte, *outcome.read_back);
    }
    return outcome;
}

Snapshot Python_Board::dump()
{
    const auto started = std::chrono::steady_clock::now();
    Snapshot snapshot;
    snapshot.chip = &chip();
    snapshot.device_id = chip().devid;
    snapshot.port = port();
    snapshot.taken_at = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
    for (const Named_Register& reg : Register_Names::registers_of(chip()))
        snapshot.registers.push_back({reg, read(reg)});
    snapshot.duration_ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
    return snapshot;
}

std::vector<Stuck_Bit_Report> Python_Board::apply(const Snapshot& snapshot)
{
    if (snapshot.chip != &chip())
        throw Board_Failure(Board_Failure::Kind::Chip, QStringLiteral("the snapshot is of the %1, but the board has an %2; nothing written")
                                                           .arg(QLatin1String(snapshot.chip->name), Register_Names::chip_text(chip())));
    if (const std::optional<QString> why = snapshot.unsendable(QStringLiteral("the snapshot")))
        throw Board_Failure(Board_Failure::Kind::Bad_Value, *why + QStringLiteral("; nothing was sent"));
    // Settings only: the chip's readings (faults, ADC results, read-backs) are not configuration.
    RegisterClass& model = session().model();
    std::vector<std::pair<Named_Register, int>> written;
    for (const Snapshot_Register& r : snapshot.registers) {
        if (!Register_Catalog::holds_settings(*r.reg.layout))
            continue;
        for (const Field_Layout* f : Register_Names::fields_of(*r.reg.layout))
            model.*f->member = Register_Names::field_value(*f, r.byte);
        const int byte = Register_Maps::pack(*r.reg.layout, model);
        try {
            session().write(r.reg, byte);
        } catch (const Ctl_Error& error) {
            rethrow_ctl(error, Board_Failure::Kind::Board);
        }
        written.emplace_back(r.reg, byte);
    }
    std::vector<Stuck_Bit_Report> stuck;
    for (const auto& [reg, byte] : written) {
        const std::vector<Stuck_Bit_Report> bits = stuck_bits(reg, byte, read(reg));
        stuck.insert(stuck.end(), bits.begin(), bits.end());
    }
    return stuck;
}

Register_Values Python_Board::fault_roles()
{
    // Read once: nobody else can change a pin's role while this holds the port.
    if (roles_)
        return *roles_;
    Register_Values roles;
    for (const Field_Layout* f : Register_Names::fields_of(Register_Maps::fault_register(chip()))) {
        if (!f->role)
            continue;
        roles.*f->role = f->role_value == 0 ? 1 : 0;  // until read, the bit keeps its own name
        const Register_Layout* holder = Register_Maps::register_of(chip(), f->role);
        for (const Named_Register& reg : Register_Names::registers_of(chip())) {
            if (reg.layout != holder)
                continue;
            const int byte = read(reg);
            for (const Field_Layout* role : Register_Names::fields_of(*holder))
                if (role->member == f->role)
                    roles.*f->role = Register_Names::field_value(*role, byte);
        }
    }
    roles_ = roles;
    return roles;
}

QStringList Python_Board::fault_names(const Named_Register& reg, int byte) const
{
    QStringList names;
    if (!Register_Names::is_fault_register(*reg.layout))
        return names;
    const Register_Values roles = roles_.value_or(Register_Values{});
    for (const Field_Layout* f : Register_Names::fields_of(*reg.layout))
        if (f->fault && Register_Names::field_value(*f, byte) != 0)
            names << QLatin1String(Register_Maps::fault_name(*f, roles_ ? &roles : nullptr));
    return names;
}

std::pair<int, QStringList> Python_Board::faults()
{
    fault_roles();
    const Register_Layout& layout = Register_Maps::fault_register(chip());
    for (const Named_Register& reg : Register_Names::registers_of(chip())) {
        if (reg.layout != &layout)
            continue;
        const int byte = read(reg);
        return {byte, fault_names(reg, byte)};
    }
    return {0, {}};
}

std::vector<Named_Register> Python_Board::watched() const
{
    std::vector<Named_Register> list;
    for (const Named_Register& reg : Register_Names::registers_of(chip())) {
        for (const Decoded_Response& response : Register_Maps::decoded_responses()) {
            if (response.layout == reg.layout &&
                (response.kind == Answer_Kind::Faults || response.kind == Answer_Kind::Adc ||
                 response.kind == Answer_Kind::Low_Battery))
                list.push_back(reg);
        }
    }
    return list;
}

namespace {

struct Named_Line {
    const char* name;
    Output_Switches::Line line;
};
constexpr Named_Line LINE_NAMES[] = {{"strobe", Output_Switches::Line::Strobe},
                                     {"torch", Output_Switches::Line::Torch},
                                     {"txmask", Output_Switches::Line::Txmask}};

struct Named_Pwm_Line {
    const char* name;
    Output_Switches::Pwm_Line line;
};
constexpr Named_Pwm_Line PWM_LINE_NAMES[] = {{"strobe", Output_Switches::Pwm_Line::Strobe},
                                             {"gpio2", Output_Switches::Pwm_Line::Gpio2}};

template <class Table>
QString names_of(const Table& table)
{
    QStringList names;
    for (const auto& entry : table)
        names << QLatin1String(entry.name);
    return names.join(QStringLiteral(", "));
}

}  // namespace

void Python_Board::exchange(const QString& request, const std::function<void()>& send)
{
    try {
        session().exchange(request, send);
    } catch (const Ctl_Error& error) {
        rethrow_ctl(error, Board_Failure::Kind::Board);
    }
}

void Python_Board::line(const QString& name, bool on)
{
    const QString key = name.toLower();
    const Named_Line* found = nullptr;
    for (const Named_Line& entry : LINE_NAMES)
        if (key == QLatin1String(entry.name))
            found = &entry;
    if (!found)
        throw Board_Failure(Board_Failure::Kind::Bad_Value,
                            QStringLiteral("no line %1 (lines: %2)").arg(name, names_of(LINE_NAMES)));
    // Counted as on once asked for: a frame that went out unanswered may still have switched it.
    if (on && !lines_on_.contains(key))
        lines_on_ << key;
    RegisterClass& model = session().model();
    // The window's own switching rule: the model's level, then its load.
    exchange(QStringLiteral("%1 line %2").arg(key, on ? QStringLiteral("on") : QStringLiteral("off")),
             [&] { Output_Switches::switch_line(model, found->line, on); });
    if (!on)
        lines_on_.removeAll(key);
}

void Python_Board::pulse(const QString& name, int ms)
{
    line(name, true);
    if (stop_.wait_for(std::chrono::milliseconds(ms)))
        throw Stop_Requested{};
    line(name, false);
}

void Python_Board::pwm(const QString& line, int hz, int duty_percent)
{
    if (!QString::fromLatin1(chip().name).endsWith(QStringLiteral("720")))
        throw Board_Failure(Board_Failure::Kind::Chip, QStringLiteral("the %1 has no PWM; the FLZ720 has").arg(QLatin1String(chip().name)));
    if (hz < Output_Switches::PWM_MIN_HZ || hz > Output_Switches::PWM_MAX_HZ)
        throw Board_Failure(Board_Failure::Kind::Bad_Value, QStringLiteral("hz=%1: the PWM runs at %2 to %3 Hz")
                                                                .arg(hz).arg(Output_Switches::PWM_MIN_HZ).arg(Output_Switches::PWM_MAX_HZ));
    if (duty_percent < Output_Switches::PWM_MIN_DUTY || duty_percent > Output_Switches::PWM_MAX_DUTY)
        throw Board_Failure(Board_Failure::Kind::Bad_Value, QStringLiteral("duty=%1: the duty cycle is %2 to %3 %")
                                                                .arg(duty_percent).arg(Output_Switches::PWM_MIN_DUTY).arg(Output_Switches::PWM_MAX_DUTY));
    const QString key = line.toLower();
    const Named_Pwm_Line* found = nullptr;
    for (const Named_Pwm_Line& entry : PWM_LINE_NAMES)
        if (key == QLatin1String(entry.name))
            found = &entry;
    if (!found)
        throw Board_Failure(Board_Failure::Kind::Bad_Value,
                            QStringLiteral("no PWM line %1 (PWM lines: %2)").arg(line, names_of(PWM_LINE_NAMES)));
    RegisterClass& model = session().model();
    // The shared rule sends the enable once, then the line's frequency and duty frames.
    exchange(QStringLiteral("PWM %1 at %2 Hz, %3 %").arg(key).arg(hz).arg(duty_percent),
             [&] { Output_Switches::pwm_on(model, found->line, hz, duty_percent); });
    pwm_on_ = true;
}

void Python_Board::pwm_off()
{
    // One enable serves both lines: the disable stops both.
    pwm_on_ = false;
    RegisterClass& model = session().model();
    exchange(QStringLiteral("PWM off"), [&] { Output_Switches::pwm_off(model); });
}

void Python_Board::lines_off() noexcept
{
    if (!session_)
        return;
    const QStringList on = lines_on_;
    for (const QString& name : on) {
        try {
            line(name, false);
        } catch (...) {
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

double Python_Board::time_reads(const Named_Register& reg, int count)
{
    const auto started = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i)
        read(reg);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
}

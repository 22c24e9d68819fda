// ports, identify, read and write.

#include "BoardPorts.h"
#include "Commands.h"
#include "CtlError.h"
#include "CtlLookups.h"
#include "RegisterCatalog.h"
#include "RegisterClass.h"
#include "StuckBits.h"

#include <QJsonArray>
#include <QJsonObject>

// Implements the ports, identify, read and write commands against a controller board. Each board
// command has an offline check that validates names and values before any connection, a run_*
// entry that checks, opens a ConnectedBoard and delegates, and a run_*_on variant that works on an
// already open board. A write is either one bare byte sent as given, or FIELD=VALUE assignments
// merged over a starting byte taken from the chip, the defaults or a snapshot. That merge happens
// in the session's RegisterClass model, which is packed, written and, when useful, read back to
// look for bits that did not stick. After every write the model holds the fields of the byte sent.
std::optional<int> parse_register_value(const QString& text)
{
    // Trimming and lowercasing let " 0X1F " parse as hex 31 and "0B101" as binary 5; an empty rest
    // after the prefix, as in "0x", makes toInt fail.
    const QString t = text.trimmed().toLower();
    bool ok = false;
    int value = 0;
    if (t.startsWith(QLatin1String("0x")))
        value = t.mid(2).toInt(&ok, 16);
    else if (t.startsWith(QLatin1String("0b")))
        value = t.mid(2).toInt(&ok, 2);
    else
        value = t.toInt(&ok, 10);
    // Negative numbers and text that does not fit an int are refused here, but there is no upper
    // bound: callers check 255 or the field's allowed values themselves.
    if (!ok || value < 0)
        return std::nullopt;
    return value;
}

namespace {

// One parsed FIELD=VALUE argument, with the field name left unresolved until a register is known.
struct Assignment {
    QString field;
    int value;
    QString text;  // as typed, for messages
};

// Splits each argument at its first '=', so "il_peak=0x4" gives field "il_peak" and value 4. An
// argument with no '=' or an empty name such as "=4" throws, and so does "a=b=c", whose value
// "b=c" is not a number. The first bad argument stops the parse, and order is kept.
std::vector<Assignment> parse_assignments(const QStringList& texts)
{
    std::vector<Assignment> list;
    for (const QString& text : texts) {
        const int equals = text.indexOf(QLatin1Char('='));
        if (equals <= 0)
            throw CtlError(ExitCode::USAGE, QStringLiteral("%1: expected FIELD=VALUE").arg(text));
        const std::optional<int> value = parse_register_value(text.mid(equals + 1));
        if (!value)
            throw CtlError(ExitCode::USAGE,
                            QStringLiteral("%1: the value must be a whole number, decimal, 0x hex or 0b binary").arg(text));
        list.push_back({text.left(equals), *value, text});
    }
    return list;
}

using FieldValues = std::vector<std::pair<const FieldLayout*, int>>;

// The fields a write of `reg` sets; throws when the register is read-only or holds readings only,
// a field is unknown, a reading, appears twice, or its value is not one it allows.
FieldValues plan_write(const NamedRegister& reg, const std::vector<Assignment>& assignments)
{
    // This is checked before any assignment, so even an empty list fails for a read-only register;
    // the whole-byte path relies on that.
    if (!RegisterMaps::loadable(*reg.layout))
        throw CtlError(ExitCode::USAGE, QStringLiteral("%1 is read-only: the chip sets it").arg(reg.title()));
    bool any_writable = false;
    for (const FieldLayout* f : RegisterNames::fields_of(*reg.layout))
        any_writable = any_writable || RegisterCatalog::is_writable(*f);
    if (!any_writable)
        throw CtlError(ExitCode::USAGE,
                        QStringLiteral("%1 holds readings only, which the chip sets; it is not written").arg(reg.title()));
    FieldValues values;
    for (const Assignment& a : assignments) {
        // Checks run in this order per assignment: known field, writable, not repeated, allowed
        // value. The first failure throws, so later assignments go unchecked.
        const FieldLayout& field = require_field(reg, a.field);
        if (!RegisterCatalog::is_writable(field))
            throw CtlError(ExitCode::USAGE, QStringLiteral("%1 %2 is a reading the chip sets; it is not written")
                                                  .arg(reg.title(), QLatin1String(field.name)));
        // Repeats are found by the resolved field's identity, not by comparing the typed text.
        for (const auto& earlier : values)
            if (earlier.first == &field)
                throw CtlError(ExitCode::USAGE,
                                QStringLiteral("%1 %2 is given twice").arg(reg.title(), QLatin1String(field.name)));
        if (const std::optional<QString> why = RegisterCatalog::refusal(reg, field, a.value))
            throw CtlError(ExitCode::USAGE, a.text + QStringLiteral(": ") + *why);
        values.emplace_back(&field, a.value);
    }
    return values;
}

// Checks names and values against every chip that has the register, before anything is sent:
// a mistake every chip would refuse is reported at once, by the chips that know the fields named.
void check_write_offline(const QString& reg_text, const std::vector<Assignment>& assignments)
{
    // Starting at -1 means the first failing chip always records its message. A candidate that
    // accepts the whole plan ends the check at once. Otherwise only messages from the chips that
    // recognise the most named fields are kept, ties accumulate, and identical messages appear
    // once. For example, if one chip knows il_peak and another does not, only the first chip's
    // complaint is reported.
    int best = -1;
    QStringList reasons;
    for (const NamedRegister& reg : require_candidates(reg_text)) {
        try {
            plan_write(reg, assignments);
            return;
        } catch (const CtlError& error) {
            int known = 0;
            for (const Assignment& a : assignments)
                known += RegisterNames::field(reg, a.field) ? 1 : 0;
            if (known > best) {
                best = known;
                reasons.clear();
            }
            if (known == best && !reasons.contains(error.message()))
                reasons << error.message();
        }
    }
    // "il_peak=4: 4 does not fit FLZ710 ...; 4 does not fit FLZ720 ...": the value typed once.
    const QString typed = reasons.front().section(QStringLiteral(": "), 0, 0) + QStringLiteral(": ");
    // When every kept message begins with the same "typed: " prefix and there are two or more, the
    // prefix is written once. "il_peak=4: 4 does not fit A" and "il_peak=4: 4 does not fit B"
    // become "il_peak=4: 4 does not fit A; 4 does not fit B".
    bool same_start = true;
    for (const QString& reason : reasons)
        same_start = same_start && reason.startsWith(typed);
    if (same_start && reasons.size() > 1) {
        for (QString& reason : reasons)
            reason = reason.mid(typed.size());
        throw CtlError(ExitCode::USAGE, typed + reasons.join(QStringLiteral("; ")));
    }
    throw CtlError(ExitCode::USAGE, reasons.join(QStringLiteral("; ")));
}

// Sends a bare byte unchanged to the register, and is used when whole_byte recognises the request.
int write_whole_byte(ConnectedBoard& board, const GlobalOptions& options, const Write_Request& request, int byte);
// The written byte, read back and compared unless `verify` is off; the exit code.
int report_write(ConnectedBoard& board, const GlobalOptions& options, const NamedRegister& reg, int byte, bool verify);

}  // namespace

// JSON mode prints an array, empty when no board is found. Text mode prints one "name  hwid" line
// per port and a note on stderr when there is none. The exit code is OK either way.
int run_ports(const GlobalOptions& options)
{
    const std::vector<HardwarePort> boards = BoardPorts::supported();
    if (options.json) {
        QJsonArray list;
        for (const HardwarePort& port : boards)
            list.append(QJsonObject{{QStringLiteral("port"), port.name}, {QStringLiteral("hwid"), port.hwid}});
        Output::json(QJsonDocument(list));
        return ExitCode::OK;
    }
    for (const HardwarePort& port : boards)
        Output::line(port.name + QStringLiteral("  ") + port.hwid);
    if (boards.empty())
        std::fputs("flz7xx-ctl: no controller board found\n", stderr);
    return ExitCode::OK;
}

int run_identify(const GlobalOptions& options)
{
    ConnectedBoard board(options);
    return run_identify_on(board, options);
}

// In JSON mode this gives port, chip name and device id; otherwise it gives the chip's display
// text.
int run_identify_on(ConnectedBoard& board, const GlobalOptions& options)
{
    if (options.json) {
        OrderedJson object = OrderedJson::object();
        object.add(QStringLiteral("port"), board.session().port())
            .add(QStringLiteral("chip"), QLatin1String(board.chip().name))
            .add(QStringLiteral("device_id"), board.chip().devid);
        Output::json(object);
    } else {
        Output::line(RegisterNames::chip_text(board.chip()));
    }
    return ExitCode::OK;
}

// Validates each name against every known chip without a board, throwing on the first unknown
// name; the resolved candidates are discarded.
void check_read(const QStringList& registers)
{
    for (const QString& name : registers)
        require_candidates(name);
}

void check_read_on_chip(const QStringList& registers, const ChipMap& chip)
{
    for (const QString& name : registers)
        require_on_chip(name, chip);
}

// The names are checked before connecting, so a misspelt register fails without touching the
// board.
int run_read(const GlobalOptions& options, const QStringList& registers)
{
    check_read(registers);
    ConnectedBoard board(options);
    return run_read_on(board, options, registers);
}

int run_read_on(ConnectedBoard& board, const GlobalOptions& options, const QStringList& registers)
{
    // All names are resolved on the connected chip before any read, so an unknown name sends
    // nothing.
    std::vector<NamedRegister> chosen;
    for (const QString& name : registers)
        chosen.push_back(require_on_chip(name, board.chip()));
    OrderedJson list = OrderedJson::array();
    for (const NamedRegister& reg : chosen) {
        // Each register is read separately in the order given, so a repeated name is read twice.
        const int byte = board.session().read(reg);
        if (options.json)
            list.append(register_json(reg, byte));
        else
            Output::line(register_line(reg, byte));
    }
    // The JSON object is printed once, after every read has succeeded.
    if (options.json) {
        OrderedJson object = OrderedJson::object();
        object.add(QStringLiteral("chip"), QLatin1String(board.chip().name))
            .add(QStringLiteral("device_id"), board.chip().devid)
            .add(QStringLiteral("registers"), list);
        Output::json(object);
    }
    return ExitCode::OK;
}

// A request is a whole byte only when it has exactly one argument without '=' that parses as a
// number: "0xA5" gives 165, and "256" throws. A single non-numeric word such as "fast" returns
// nullopt and later fails in parse_assignments as a malformed FIELD=VALUE.
std::optional<int> whole_byte(const Write_Request& request)
{
    if (request.assignments.size() != 1 || request.assignments.front().contains(QLatin1Char('=')))
        return std::nullopt;
    const std::optional<int> value = parse_register_value(request.assignments.front());
    if (!value)
        return std::nullopt;
    if (*value > 255)
        throw CtlError(ExitCode::USAGE,
                        QStringLiteral("write %1 %2: a register's byte is 0 to 255").arg(request.reg, request.assignments.front()));
    if (request.defaults || request.from)
        throw CtlError(ExitCode::USAGE, QStringLiteral("write %1 %2: a whole byte has no starting point; leave out "
                                                         "--defaults and --from")
                                              .arg(request.reg, request.assignments.front()));
    return value;
}

void check_write(const Write_Request& request)
{
    if (request.defaults && request.from)
        throw CtlError(ExitCode::USAGE, QStringLiteral("--defaults and --from name two starting points; give one"));
    // An empty assignment list still applies the register-level checks: loadable, and at least one
    // writable field.
    if (whole_byte(request)) {
        check_write_offline(request.reg, {});
        return;
    }
    const std::vector<Assignment> assignments = parse_assignments(request.assignments);
    // Without fields, a write from the chip's own value would change nothing.
    if (assignments.empty() && !request.defaults && !request.from)
        throw CtlError(ExitCode::USAGE, QStringLiteral("write %1: no FIELD=VALUE given, so nothing would change; "
                                                         "name the fields to set, or add --defaults to write the "
                                                         "chip defaults")
                                              .arg(request.reg));
    check_write_offline(request.reg, assignments);
    // The snapshot is validated now so a bad file fails before connecting; run_write_on loads it
    // again.
    if (request.from)
        require_sendable_snapshot(*request.from);
}

// Repeats the per-register planning for one known chip; the checks between --defaults and --from
// are left to check_write.
void check_write_on_chip(const Write_Request& request, const ChipMap& chip)
{
    plan_write(require_on_chip(request.reg, chip),
               whole_byte(request) ? std::vector<Assignment>{} : parse_assignments(request.assignments));
}

int run_write(const GlobalOptions& options, const Write_Request& request)
{
    check_write(request);
    ConnectedBoard board(options);
    return run_write_on(board, options, request);
}

int run_write_on(ConnectedBoard& board, const GlobalOptions& options, const Write_Request& request)
{
    // A bare byte skips the merge below and is sent as given.
    if (const std::optional<int> byte = whole_byte(request))
        return write_whole_byte(board, options, request, *byte);
    const std::vector<Assignment> assignments = parse_assignments(request.assignments);
    std::optional<Snapshot> base;
    if (request.from)
        base = require_sendable_snapshot(*request.from);
    const NamedRegister reg = require_on_chip(request.reg, board.chip());
    const FieldValues values = plan_write(reg, assignments);
    RegisterClass& model = board.session().model();

    // Read, modify, write, read back; the start is the chip's value unless told otherwise.
    const bool reported = RegisterCatalog::kept_setting_mask(*reg.layout) != 0;
    int before = 0;
    QString start;
    if (base) {
        // The snapshot's chip is compared by identity with the connected chip's map, so a snapshot
        // of another model is refused before anything is written.
        if (base->chip != &board.chip())
            throw CtlError(ExitCode::BOARD, QStringLiteral("snapshot %1 is of the %2, but the board has an %3")
                                                  .arg(*request.from, QLatin1String(base->chip->name),
                                                       RegisterNames::chip_text(board.chip())));
        const std::optional<int> byte = base->byte_of(*reg.layout);
        if (!byte)
            throw CtlError(ExitCode::USAGE, QStringLiteral("snapshot %1 has no %2").arg(*request.from, reg.title()));
        before = *byte;
        start = QStringLiteral(" from %1").arg(*request.from);
    } else if (request.defaults || !reported) {
        // A register whose read reports none of the bits a write sets (the FLZ715's fault register,
        // whose read would also clear the faults) starts from the defaults.
        before = RegisterCatalog::default_byte(*reg.layout);
        start = QStringLiteral(" from the defaults");
    } else {
        before = board.session().read(reg);
    }
    // Every field is loaded from the starting byte, so fields that are not named keep their
    // starting values in the packed result.
    for (const FieldLayout* f : RegisterNames::fields_of(*reg.layout))
        model.*f->member = RegisterNames::field_value(*f, before);
    QStringList changes;
    for (const auto& [field, value] : values) {
        // The old value is taken from the model before it is overwritten, giving entries such as
        // "il_peak 2 -> 4" for the trace.
        changes << QStringLiteral("%1 %2 -> %3").arg(QLatin1String(field->name)).arg(model.*field->member).arg(value);
        model.*field->member = value;
    }
    // A value the chip holds is sent back only when it is one the field allows.
    for (const FieldLayout* f : RegisterNames::fields_of(*reg.layout)) {
        // Unnamed writable fields are checked too, because a starting byte read from the chip or a
        // snapshot may hold a value the field does not allow.
        if (RegisterCatalog::is_writable(*f) && !RegisterCatalog::allows(*f, model.*f->member))
            throw CtlError(ExitCode::USAGE,
                            QStringLiteral("%1 holds %2=%3, which is not an allowed value (allowed: %4); name %2 "
                                           "too, or start from --defaults")
                                .arg(reg.title(), QLatin1String(f->name))
                                .arg(model.*f->member)
                                .arg(RegisterCatalog::allowed_text(*f)));
    }
    // Packs the model's fields for this register layout into the byte that is sent.
    const int byte = RegisterMaps::pack(*reg.layout, model);
    board.session().trace().note(QStringLiteral("modify %1%2: %3 -> %4%5")
                                     .arg(reg.title(), start, RegisterNames::byte_text(before), RegisterNames::byte_text(byte))
                                     .arg(changes.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(changes.join(QStringLiteral(", ")))));
    // The trace note is written before the byte is sent, so a failed write still leaves the
    // intended change in the trace.
    board.session().write(reg, byte);
    return report_write(board, options, reg, byte, request.verify);
}

namespace {

int write_whole_byte(ConnectedBoard& board, const GlobalOptions& options, const Write_Request& request, int byte)
{
    const NamedRegister reg = require_on_chip(request.reg, board.chip());
    // An empty plan applies only the register-level refusals; the byte's individual field values
    // are not checked against the allowed values.
    plan_write(reg, {});
    board.session().trace().note(QStringLiteral("write %1 as given: %2").arg(reg.title(), RegisterNames::byte_text(byte)));
    board.session().write(reg, byte);
    // The model keeps what the chip now holds, as after any write.
    RegisterClass& model = board.session().model();
    // The model is updated only after the write call returns, so a write that throws leaves the
    // model as it was.
    for (const FieldLayout* f : RegisterNames::fields_of(*reg.layout))
        model.*f->member = RegisterNames::field_value(*f, byte);
    return report_write(board, options, reg, byte, request.verify);
}

int report_write(ConnectedBoard& board, const GlobalOptions& options, const NamedRegister& reg, int byte, bool verify)
{
    // Nothing to check where a read reports none of the written bits, or where none is wanted.
    const bool reported = verify && RegisterCatalog::kept_setting_mask(*reg.layout) != 0;
    // When nothing is read back, -1 stands in and the JSON read_back becomes null; the stuck-bit
    // list stays empty.
    const int read_back = reported ? board.session().read(reg) : -1;
    const std::vector<StuckBitReport> stuck = reported ? stuck_bits(reg, byte, read_back) : std::vector<StuckBitReport>{};

    if (options.json) {
        OrderedJson object = register_json(reg, byte);
        OrderedJson mismatches = OrderedJson::array();
        for (const StuckBitReport& s : stuck)
            mismatches.append(stuck_bit_json(s));
        object.add(QStringLiteral("written"), true)
            .add(QStringLiteral("read_back"), reported ? QJsonValue(read_back) : QJsonValue())
            .add(QStringLiteral("mismatches"), mismatches);
        Output::json(object);
    } else {
        Output::line(register_line(reg, byte) + QStringLiteral("  written"));
        for (const StuckBitReport& s : stuck)
            Output::line(stuck_bit_line(s));
        if (!stuck.empty())
            Output::line(QStringLiteral("%1 bit%2 did not stick")
                             .arg(stuck.size())
                             .arg(stuck.size() == 1 ? QString() : QStringLiteral("s")));
    }
    // Stuck bits give DIFFERENT even though the write was sent; otherwise the result is OK,
    // including when no read-back was done.
    return stuck.empty() ? ExitCode::OK : ExitCode::DIFFERENT;
}

}  // namespace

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

std::optional<int> parse_register_value(const QString& text)
{
    const QString t = text.trimmed().toLower();
    bool ok = false;
    int value = 0;
    if (t.startsWith(QLatin1String("0x")))
        value = t.mid(2).toInt(&ok, 16);
    else if (t.startsWith(QLatin1String("0b")))
        value = t.mid(2).toInt(&ok, 2);
    else
        value = t.toInt(&ok, 10);
    if (!ok || value < 0)
        return std::nullopt;
    return value;
}

namespace {

struct Assignment {
    QString field;
    int value;
    QString text;  // as typed, for messages
};

std::vector<Assignment> parse_assignments(const QStringList& texts)
{
    std::vector<Assignment> list;
    for (const QString& text : texts) {
        const int equals = text.indexOf(QLatin1Char('='));
        if (equals <= 0)
            throw Ctl_Error(Exit_Code::USAGE, QStringLiteral("%1: expected FIELD=VALUE").arg(text));
        const std::optional<int> value = parse_register_value(text.mid(equals + 1));
        if (!value)
            throw Ctl_Error(Exit_Code::USAGE,
                            QStringLiteral("%1: the value must be a whole number, decimal, 0x hex or 0b binary").arg(text));
        list.push_back({text.left(equals), *value, text});
    }
    return list;
}

using Field_Values = std::vector<std::pair<const Field_Layout*, int>>;

// The fields a write of `reg` sets; throws when the register is read-only or holds readings only,
// a field is unknown, a reading, appears twice, or its value is not one it allows.
Field_Values plan_write(const Named_Register& reg, const std::vector<Assignment>& assignments)
{
    if (!Register_Maps::loadable(*reg.layout))
        throw Ctl_Error(Exit_Code::USAGE, QStringLiteral("%1 is read-only: the chip sets it").arg(reg.title()));
    bool any_writable = false;
    for (const Field_Layout* f : Register_Names::fields_of(*reg.layout))
        any_writable = any_writable || Register_Catalog::is_writable(*f);
    if (!any_writable)
        throw Ctl_Error(Exit_Code::USAGE,
                        QStringLiteral("%1 holds readings only, which the chip sets; it is not written").arg(reg.title()));
    Field_Values values;
    for (const Assignment& a : assignments) {
        const Field_Layout& field = require_field(reg, a.field);
        if (!Register_Catalog::is_writable(field))
            throw Ctl_Error(Exit_Code::USAGE, QStringLiteral("%1 %2 is a reading the chip sets; it is not written")
                                                  .arg(reg.title(), QLatin1String(field.name)));
        for (const auto& earlier : values)
            if (earlier.first == &field)
                throw Ctl_Error(Exit_Code::USAGE,
                                QStringLiteral("%1 %2 is given twice").arg(reg.title(), QLatin1String(field.name)));
        if (const std::optional<QString> why = Register_Catalog::refusal(reg, field, a.value))
            throw Ctl_Error(Exit_Code::USAGE, a.text + QStringLiteral(": ") + *why);
        values.emplace_back(&field, a.value);
    }
    return values;
}

// Checks names and values against every chip that has the register, before anything is sent:
// a mistake every chip would refuse is reported at once, by the chips that know the fields named.
void check_write_offline(const QString& reg_text, const std::vector<Assignment>& assignments)
{
    int best = -1;
    QStringList reasons;
    for (const Named_Register& reg : require_candidates(reg_text)) {
        try {
            plan_write(reg, assignments);
            return;
        } catch (const Ctl_Error& error) {
            int known = 0;
            for (const Assignment& a : assignments)
                known += Register_Names::field(reg, a.field) ? 1 : 0;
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
    bool same_start = true;
    for (const QString& reason : reasons)
        same_start = same_start && reason.startsWith(typed);
    if (same_start && reasons.size() > 1) {
        for (QString& reason : reasons)
            reason = reason.mid(typed.size());
        throw Ctl_Error(Exit_Code::USAGE, typed + reasons.join(QStringLiteral("; ")));
    }
    throw Ctl_Error(Exit_Code::USAGE, reasons.join(QStringLiteral("; ")));
}

}  // namespace

int run_ports(const Global_Options& options)
{
    const std::vector<HardwarePort> boards = Board_Ports::supported();
    if (options.json) {
        QJsonArray list;
        for (const HardwarePort& port : boards)
            list.append(QJsonObject{{QStringLiteral("port"), port.name}, {QStringLiteral("hwid"), port.hwid}});
        Output::json(QJsonDocument(list));
        return Exit_Code::OK;
    }
    for (const HardwarePort& port : boards)
        Output::line(port.name + QStringLiteral("  ") + port.hwid);
    if (boards.empty())
        std::fputs("flz7xx-ctl: no controller board found\n", stderr);
    return Exit_Code::OK;
}

int run_identify(const Global_Options& options)
{
    Connected_Board board(options);
    return run_identify_on(board, options);
}

int run_identify_on(Connected_Board& board, const Global_Options& options)
{
    if (options.json) {
        Ordered_Json object = Ordered_Json::object();
        object.add(QStringLiteral("port"), board.session().port())
            .add(QStringLiteral("chip"), QLatin1String(board.chip().name))
            .add(QStringLiteral("device_id"), board.chip().devid);
        Output::json(object);
    } else {
        Output::line(Register_Names::chip_text(board.chip()));
    }
    return Exit_Code::OK;
}

void check_read(const QStringList& registers)
{
    for (const QString& name : registers)
        require_candidates(name);
}

void check_read_on_chip(const QStringList& registers, const Chip_Map& chip)
{
    for (const QString& name : registers)
        require_on_chip(name, chip);
}

int run_read(const Global_Options& options, const QStringList& registers)
{
    check_read(registers);
    Connected_Board board(options);
    return run_read_on(board, options, registers);
}

int run_read_on(Connected_Board& board, const Global_Options& options, const QStringList& registers)
{
    std::vector<Named_Register> chosen;
    for (const QString& name : registers)
        chosen.push_back(require_on_chip(name, board.chip()));
    Ordered_Json list = Ordered_Json::array();
    for (const Named_Register& reg : chosen) {
        const int byte = board.session().read(reg);
        if (options.json)
            list.append(register_json(reg, byte));
        else
            Output::line(register_line(reg, byte));
    }
    if (options.json) {
        Ordered_Json object = Ordered_Json::object();
        object.add(QStringLiteral("chip"), QLatin1String(board.chip().name))
            .add(QStringLiteral("device_id"), board.chip().devid)
            .add(QStringLiteral("registers"), list);
        Output::json(object);
    }
    return Exit_Code::OK;
}

void check_write(const Write_Request& request)
{
    if (request.defaults && request.from)
        throw Ctl_Error(Exit_Code::USAGE, QStringLiteral("--defaults and --from name two starting points; give one"));
    const std::vector<Assignment> assignments = parse_assignments(request.assignments);
    // Without fields, a write from the chip's own value would change nothing.
    if (assignments.empty() && !request.defaults && !request.from)
        throw Ctl_Error(Exit_Code::USAGE, QStringLiteral("write %1: no FIELD=VALUE given, so nothing would change; "
                                                         "name the fields to set, or add --defaults to write the "
                                                         "chip defaults")
                                              .arg(request.reg));
    check_write_offline(request.reg, assignments);
    if (request.from)
        require_sendable_snapshot(*request.from);
}

void check_write_on_chip(const Write_Request& request, const Chip_Map& chip)
{
    plan_write(require_on_chip(request.reg, chip), parse_assignments(request.assignments));
}

int run_write(const Global_Options& options, const Write_Request& request)
{
    check_write(request);
    Connected_Board board(options);
    return run_write_on(board, options, request);
}

int run_write_on(Connected_Board& board, const Global_Options& options, const Write_Request& request)
{
    const std::vector<Assignment> assignments = parse_assignments(request.assignments);
    std::optional<Snapshot> base;
    if (request.from)
        base = require_sendable_snapshot(*request.from);
    const Named_Register reg = require_on_chip(request.reg, board.chip());
    const Field_Values values = plan_write(reg, assignments);
    RegisterClass& model = board.session().model();

    // Read, modify, write, read back; the start is the chip's value unless told otherwise.
    const bool reported = Register_Catalog::kept_setting_mask(*reg.layout) != 0;
    int before = 0;
    QString start;
    if (base) {
        if (base->chip != &board.chip())
            throw Ctl_Error(Exit_Code::BOARD, QStringLiteral("snapshot %1 is of the %2, but the board has an %3")
                                                  .arg(*request.from, QLatin1String(base->chip->name),
                                                       Register_Names::chip_text(board.chip())));
        const std::optional<int> byte = base->byte_of(*reg.layout);
        if (!byte)
            throw Ctl_Error(Exit_Code::USAGE, QStringLiteral("snapshot %1 has no %2").arg(*request.from, reg.title()));
        before = *byte;
        start = QStringLiteral(" from %1").arg(*request.from);
    } else if (request.defaults || !reported) {
        // A register whose read reports none of the bits a write sets (the FLZ715's fault register,
        // whose read would also clear the faults) starts from the defaults.
        before = Register_Catalog::default_byte(*reg.layout);
        start = QStringLiteral(" from the defaults");
    } else {
        before = board.session().read(reg);
    }
    for (const Field_Layout* f : Register_Names::fields_of(*reg.layout))
        model.*f->member = Register_Names::field_value(*f, before);
    QStringList changes;
    for (const auto& [field, value] : values) {
        changes << QStringLiteral("%1 %2 -> %3").arg(QLatin1String(field->name)).arg(model.*field->member).arg(value);
        model.*field->member = value;
    }
    // A value the chip holds is sent back only when it is one the field allows.
    for (const Field_Layout* f : Register_Names::fields_of(*reg.layout)) {
        if (Register_Catalog::is_writable(*f) && !Register_Catalog::allows(*f, model.*f->member))
            throw Ctl_Error(Exit_Code::USAGE,
                            QStringLiteral("%1 holds %2=%3, which is not an allowed value (allowed: %4); name %2 "
                                           "too, or start from --defaults")
                                .arg(reg.title(), QLatin1String(f->name))
                                .arg(model.*f->member)
                                .arg(Register_Catalog::allowed_text(*f)));
    }
    const int byte = Register_Maps::pack(*reg.layout, model);
    board.session().trace().note(QStringLiteral("modify %1%2: %3 -> %4%5")
                                     .arg(reg.title(), start, Register_Names::byte_text(before), Register_Names::byte_text(byte))
                                     .arg(changes.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(changes.join(QStringLiteral(", ")))));
    board.session().write(reg, byte);
    // Nothing to check where a read reports none of the written bits.
    const int read_back = reported ? board.session().read(reg) : -1;
    const std::vector<Stuck_Bit_Report> stuck = reported ? stuck_bits(reg, byte, read_back) : std::vector<Stuck_Bit_Report>{};

    if (options.json) {
        Ordered_Json object = register_json(reg, byte);
        Ordered_Json mismatches = Ordered_Json::array();
        for (const Stuck_Bit_Report& s : stuck)
            mismatches.append(stuck_bit_json(s));
        object.add(QStringLiteral("written"), true)
            .add(QStringLiteral("read_back"), reported ? QJsonValue(read_back) : QJsonValue())
            .add(QStringLiteral("mismatches"), mismatches);
        Output::json(object);
    } else {
        Output::line(register_line(reg, byte) + QStringLiteral("  written"));
        for (const Stuck_Bit_Report& s : stuck)
            Output::line(stuck_bit_line(s));
        if (!stuck.empty())
            Output::line(QStringLiteral("%1 bit%2 did not stick")
                             .arg(stuck.size())
                             .arg(stuck.size() == 1 ? QString() : QStringLiteral("s")));
    }
    return stuck.empty() ? Exit_Code::OK : Exit_Code::DIFFERENT;
}

// ports, identify, read and write.

#include "BoardPorts.h"
#include "Commands.h"
#include "CtlError.h"
#include "RegisterClass.h"
#include "Snapshot.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

// Decimal, 0x hexadecimal or 0b binary.
std::optional<int> parse_value(const QString& text)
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
        const std::optional<int> value = parse_value(text.mid(equals + 1));
        if (!value)
            throw Ctl_Error(Exit_Code::USAGE,
                            QStringLiteral("%1: the value must be a whole number, decimal, 0x hex or 0b binary").arg(text));
        list.push_back({text.left(equals), *value, text});
    }
    return list;
}

using Field_Values = std::vector<std::pair<const Field_Layout*, int>>;

// The fields a write of `reg` sets; throws when the register is read-only, a field is unknown,
// only the chip sets it, appears twice, or its value does not fit.
Field_Values plan_write(const Named_Register& reg, const std::vector<Assignment>& assignments)
{
    if (!Register_Maps::loadable(*reg.layout))
        throw Ctl_Error(Exit_Code::USAGE, QStringLiteral("%1 is read-only: the chip sets it").arg(reg.title()));
    Field_Values values;
    for (const Assignment& a : assignments) {
        const Field_Layout& field = Register_Names::field(reg, a.field);
        if (field.use == Field_Use::Decoded)
            throw Ctl_Error(Exit_Code::USAGE, QStringLiteral("%1 %2 is a status bit the chip sets; it is not written")
                                                  .arg(reg.title(), QLatin1String(field.name)));
        for (const auto& earlier : values)
            if (earlier.first == &field)
                throw Ctl_Error(Exit_Code::USAGE,
                                QStringLiteral("%1 %2 is given twice").arg(reg.title(), QLatin1String(field.name)));
        if (a.value > Register_Names::field_max(field))
            throw Ctl_Error(Exit_Code::USAGE, QStringLiteral("%1: %2 does not fit %3 %4 (%5 bit%6: 0 to %7)")
                                                  .arg(a.text)
                                                  .arg(a.value)
                                                  .arg(reg.title(), QLatin1String(field.name))
                                                  .arg(field.length)
                                                  .arg(field.length == 1 ? QString() : QStringLiteral("s"))
                                                  .arg(Register_Names::field_max(field)));
        values.emplace_back(&field, a.value);
    }
    return values;
}

// Checks names and values against every chip that has the register, before anything is sent:
// a mistake any chip would refuse is reported at once.
void check_write_offline(const QString& reg_text, const std::vector<Assignment>& assignments)
{
    std::optional<Ctl_Error> first_error;
    for (const Named_Register& reg : Register_Names::candidates(reg_text)) {
        try {
            plan_write(reg, assignments);
            return;
        } catch (const Ctl_Error& error) {
            if (!first_error)
                first_error = error;
        }
    }
    throw *first_error;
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
    if (options.json)
        Output::json(QJsonDocument(QJsonObject{{QStringLiteral("port"), board.session().port()},
                                               {QStringLiteral("chip"), QLatin1String(board.chip().name)},
                                               {QStringLiteral("device_id"), board.chip().devid}}));
    else
        Output::line(Register_Names::chip_text(board.chip()));
    return Exit_Code::OK;
}

int run_read(const Global_Options& options, const QStringList& registers)
{
    for (const QString& name : registers)
        Register_Names::candidates(name);
    Connected_Board board(options);
    std::vector<Named_Register> chosen;
    for (const QString& name : registers)
        chosen.push_back(Register_Names::on_chip(name, board.chip()));
    QJsonArray list;
    for (const Named_Register& reg : chosen) {
        const int byte = board.session().read(reg);
        if (options.json)
            list.append(register_json(reg, byte));
        else
            Output::line(register_line(reg, byte));
    }
    if (options.json)
        Output::json(QJsonDocument(QJsonObject{{QStringLiteral("chip"), QLatin1String(board.chip().name)},
                                               {QStringLiteral("device_id"), board.chip().devid},
                                               {QStringLiteral("registers"), list}}));
    return Exit_Code::OK;
}

int run_write(const Global_Options& options, const QString& reg_text, const QStringList& assignment_texts,
              const std::optional<QString>& from)
{
    const std::vector<Assignment> assignments = parse_assignments(assignment_texts);
    check_write_offline(reg_text, assignments);
    std::optional<Snapshot> base;
    if (from)
        base = Snapshot::load(*from);

    Connected_Board board(options);
    const Named_Register reg = Register_Names::on_chip(reg_text, board.chip());
    const Field_Values values = plan_write(reg, assignments);
    RegisterClass& model = board.session().model();
    if (base) {
        if (base->chip != &board.chip())
            throw Ctl_Error(Exit_Code::BOARD, QStringLiteral("snapshot %1 is of the %2, but the board has an %3")
                                                  .arg(*from, QLatin1String(base->chip->name),
                                                       Register_Names::chip_text(board.chip())));
        const std::optional<int> byte = base->byte_of(*reg.layout);
        if (!byte)
            throw Ctl_Error(Exit_Code::USAGE, QStringLiteral("snapshot %1 has no %2").arg(*from, reg.title()));
        for (const Field_Layout* f : Register_Names::fields_of(*reg.layout))
            model.*f->member = Register_Names::field_value(*f, *byte);
    }
    for (const auto& [field, value] : values)
        model.*field->member = value;
    const int byte = Register_Maps::pack(*reg.layout, model);
    board.session().write(reg, byte);
    if (options.json) {
        QJsonObject object = register_json(reg, byte);
        object.insert(QStringLiteral("written"), true);
        Output::json(QJsonDocument(object));
    } else {
        Output::line(register_line(reg, byte) + QStringLiteral("  written"));
    }
    return Exit_Code::OK;
}

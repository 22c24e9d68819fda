// regs: the registers and fields of the register model's tables, without a board.

#include "Commands.h"
#include "CtlError.h"
#include "FieldTexts.h"
#include "RegisterCatalog.h"

#include <QStringList>

#include <algorithm>

namespace {

QString access_text(const Register_Info& info)
{
    if (info.read_only)
        return QStringLiteral("read-only");
    return info.holds_settings ? QStringLiteral("read/write") : QStringLiteral("write, reads report readings");
}

QString kind_text(const Field_Info& field)
{
    if (field.reading)
        return QStringLiteral("reading");
    return field.reported ? QStringLiteral("setting") : QStringLiteral("write-only");
}

// Columns as wide as their widest cell, two spaces apart; the last one is not padded.
void print_table(const std::vector<QStringList>& rows)
{
    std::vector<int> widths;
    for (const QStringList& row : rows)
        for (int i = 0; i < row.size(); ++i) {
            if (static_cast<int>(widths.size()) <= i)
                widths.push_back(0);
            widths[static_cast<std::size_t>(i)] = std::max(widths[static_cast<std::size_t>(i)], static_cast<int>(row[i].size()));
        }
    for (const QStringList& row : rows) {
        QString line;
        for (int i = 0; i < row.size(); ++i)
            line += i + 1 == row.size() ? row[i] : row[i].leftJustified(widths[static_cast<std::size_t>(i)] + 2);
        Output::line(line);
    }
}

// "0x1F", as the value column of a field's allowed values reads.
QString value_code_text(int value)
{
    return QStringLiteral("0x") + QString::number(value, 16).toUpper().rightJustified(2, QLatin1Char('0'));
}

struct Value_Row {
    int value;
    QString text;  // "1.75 A", as the window shows it with its unit spaced
};

// Each allowed value of the field with its text; none for a field whose values are plain numbers.
std::vector<Value_Row> value_rows(const Register_Info& info, const Field_Info& field)
{
    std::vector<Value_Row> rows;
    for (int value : field_value_codes(*info.reg.chip, *info.reg.layout, *field.layout))
        if (Register_Catalog::allows(*field.layout, value))
            rows.push_back({value, field_value_text(*info.reg.chip, *info.reg.layout, *field.layout, value)});
    return rows;
}

Ordered_Json field_json(const Register_Info& info, const Field_Info& field)
{
    Ordered_Json object = Ordered_Json::object();
    object.add(QStringLiteral("field"), field.name)
        .add(QStringLiteral("member"), field.member)
        .add(QStringLiteral("bits"), field.bits)
        .add(QStringLiteral("default"), field.default_value)
        .add(QStringLiteral("allowed"), field.allowed)
        .add(QStringLiteral("kind"), kind_text(field))
        .add(QStringLiteral("meaning"), field.meaning);
    const std::vector<Value_Row> rows = value_rows(info, field);
    if (!rows.empty()) {
        Ordered_Json values = Ordered_Json::array();
        for (const Value_Row& row : rows) {
            Ordered_Json entry = Ordered_Json::object();
            entry.add(QStringLiteral("value"), row.value).add(QStringLiteral("text"), row.text);
            values.append(entry);
        }
        object.add(QStringLiteral("values"), values);
    }
    return object;
}

Ordered_Json register_info_json(const Register_Info& info)
{
    Ordered_Json fields = Ordered_Json::array();
    for (const Field_Info& field : info.fields)
        fields.append(field_json(info, field));
    Ordered_Json object = Ordered_Json::object();
    object.add(QStringLiteral("chip"), QLatin1String(info.reg.chip->name))
        .add(QStringLiteral("register"), info.mnemonic)
        .add(QStringLiteral("command"), info.command)
        .add(QStringLiteral("default"), info.default_byte)
        .add(QStringLiteral("access"), access_text(info))
        .add(QStringLiteral("fields"), fields);
    return object;
}

void print_fields(const Register_Info& info)
{
    Output::line(QStringLiteral("%1: command %2 (%3), default %4, %5")
                     .arg(info.reg.title())
                     .arg(info.command)
                     .arg(info.command_name, Register_Names::byte_text(info.default_byte), access_text(info)));
    std::vector<QStringList> rows{{QStringLiteral("BITS"), QStringLiteral("FIELD"), QStringLiteral("DEFAULT"),
                                   QStringLiteral("ALLOWED"), QStringLiteral("KIND"), QStringLiteral("MEANING")}};
    for (const Field_Info& field : info.fields)
        rows.push_back({field.bits, field.name, QString::number(field.default_value), field.allowed, kind_text(field),
                        field.meaning});
    print_table(rows);
    for (const Field_Info& field : info.fields) {
        const std::vector<Value_Row> values = value_rows(info, field);
        if (values.empty())
            continue;
        Output::line(QString());
        Output::line(field.name + QStringLiteral(" values:"));
        for (const Value_Row& row : values)
            Output::line(QStringLiteral("  ") + value_code_text(row.value) + QStringLiteral("  ") + row.text);
    }
}

}  // namespace

int run_regs(const Global_Options& options, const std::optional<QString>& chip_text, const std::optional<QString>& reg_text)
{
    std::vector<const Chip_Map*> chips;
    if (chip_text) {
        const Chip_Map* chip = Register_Names::chip_by_name(*chip_text);
        if (!chip)
            throw Ctl_Error(Exit_Code::USAGE, QStringLiteral("--chip: '%1' is no chip of the family; 710, 715 or 720").arg(*chip_text));
        chips.push_back(chip);
    } else {
        for (const Chip_Map& chip : Register_Maps::chips())
            chips.push_back(&chip);
    }

    std::vector<Register_Info> shown;
    if (reg_text) {
        QStringList names;
        for (const Chip_Map* chip : chips) {
            const Register_Lookup lookup = Register_Names::on_chip(*reg_text, *chip);
            if (lookup)
                shown.push_back(Register_Catalog::describe(lookup.found.front()));
            for (const Named_Register& reg : Register_Names::registers_of(*chip))
                if (!names.contains(reg.mnemonic()))
                    names << reg.mnemonic();
        }
        if (shown.empty())
            throw Ctl_Error(Exit_Code::USAGE, QStringLiteral("no register %1%2; the registers: %3")
                                                  .arg(reg_text->trimmed(),
                                                       chip_text ? QStringLiteral(" on the ") + QLatin1String(chips.front()->name)
                                                                 : QString(),
                                                       names.join(QStringLiteral(", "))));
    } else {
        for (const Chip_Map* chip : chips)
            for (const Register_Info& info : Register_Catalog::registers(*chip))
                shown.push_back(info);
    }

    if (options.json) {
        Ordered_Json list = Ordered_Json::array();
        for (const Register_Info& info : shown)
            list.append(register_info_json(info));
        Output::json(list);
        return Exit_Code::OK;
    }
    if (reg_text) {
        for (std::size_t i = 0; i < shown.size(); ++i) {
            if (i > 0)
                Output::line(QString());
            print_fields(shown[i]);
        }
        return Exit_Code::OK;
    }
    std::vector<QStringList> rows{{QStringLiteral("CHIP"), QStringLiteral("REGISTER"), QStringLiteral("CMD"),
                                   QStringLiteral("DEFAULT"), QStringLiteral("ACCESS"), QStringLiteral("FIELDS")}};
    for (const Register_Info& info : shown) {
        QStringList fields;
        for (const Field_Info& field : info.fields)
            fields << field.name;
        rows.push_back({QLatin1String(info.reg.chip->name), info.mnemonic, QString::number(info.command),
                        Register_Names::byte_text(info.default_byte), access_text(info), fields.join(QLatin1Char(' '))});
    }
    print_table(rows);
    return Exit_Code::OK;
}

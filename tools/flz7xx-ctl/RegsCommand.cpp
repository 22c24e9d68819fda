// regs: the registers and fields of the register model's tables, without a board.

#include "Commands.h"
#include "CtlError.h"
#include "FieldTexts.h"
#include "RegisterCatalog.h"

#include <QStringList>

#include <algorithm>

namespace {

// read_only is checked first; otherwise holds_settings decides between read/write and a register
// whose reads return readings instead of what was written.
QString access_text(const RegisterInfo& info)
{
    if (info.read_only)
        return QStringLiteral("read-only");
    return info.holds_settings ? QStringLiteral("read/write") : QStringLiteral("write, reads report readings");
}

// reading outranks reported, so a field marked both is a reading; a field that is neither is
// labelled write-only.
QString kind_text(const FieldInfo& field)
{
    if (field.reading)
        return QStringLiteral("reading");
    return field.reported ? QStringLiteral("setting") : QStringLiteral("write-only");
}

// Columns as wide as their widest cell, two spaces apart; the last one is not padded.
void print_table(const std::vector<QStringList>& rows)
{
    // widths grows to the length of the longest row, so rows may have different column counts;
    // each width is the widest cell of that column over all rows, header included.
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
    // Uppercase hex padded to at least two digits: 5 gives "0x05", 31 gives "0x1F"; larger values
    // just get more digits.
    return QStringLiteral("0x") + QString::number(value, 16).toUpper().rightJustified(2, QLatin1Char('0'));
}

struct ValueRow {
    int value;
    QString text;  // "1.75 A", as the window shows it with its unit spaced
};

// Each allowed value of the field with its text; none for a field whose values are plain numbers.
std::vector<ValueRow> value_rows(const RegisterInfo& info, const FieldInfo& field)
{
    // Only codes the catalog allows for this field are kept, so a field whose listed codes all
    // fail the check gets no rows, the same as a field of plain numbers.
    std::vector<ValueRow> rows;
    for (int value : field_value_codes(*info.reg.chip, *info.reg.layout, *field.layout))
        if (RegisterCatalog::allows(*field.layout, value))
            rows.push_back({value, field_value_text(*info.reg.chip, *info.reg.layout, *field.layout, value)});
    return rows;
}

OrderedJson field_json(const RegisterInfo& info, const FieldInfo& field)
{
    OrderedJson object = OrderedJson::object();
    object.add(QStringLiteral("field"), field.name)
        .add(QStringLiteral("member"), field.member)
        .add(QStringLiteral("bits"), field.bits)
        .add(QStringLiteral("default"), field.default_value)
        .add(QStringLiteral("allowed"), field.allowed)
        .add(QStringLiteral("kind"), kind_text(field))
        .add(QStringLiteral("meaning"), field.meaning);
    // "values" is added only when there are rows, so readers of the JSON must treat it as
    // optional.
    const std::vector<ValueRow> rows = value_rows(info, field);
    if (!rows.empty()) {
        OrderedJson values = OrderedJson::array();
        for (const ValueRow& row : rows) {
            OrderedJson entry = OrderedJson::object();
            entry.add(QStringLiteral("value"), row.value).add(QStringLiteral("text"), row.text);
            values.append(entry);
        }
        object.add(QStringLiteral("values"), values);
    }
    return object;
}

OrderedJson register_info_json(const RegisterInfo& info)
{
    OrderedJson fields = OrderedJson::array();
    for (const FieldInfo& field : info.fields)
        fields.append(field_json(info, field));
    OrderedJson object = OrderedJson::object();
    object.add(QStringLiteral("chip"), QLatin1String(info.reg.chip->name))
        .add(QStringLiteral("register"), info.mnemonic)
        .add(QStringLiteral("command"), info.command)
        .add(QStringLiteral("default"), info.default_byte)
        .add(QStringLiteral("access"), access_text(info))
        .add(QStringLiteral("fields"), fields);
    return object;
}

void print_fields(const RegisterInfo& info)
{
    // Header: title, command number, command name, the default byte as byte_text gives it, and the
    // access text; the three-argument arg fills %3, %4 and %5.
    Output::line(QStringLiteral("%1: command %2 (%3), default %4, %5")
                     .arg(info.reg.title())
                     .arg(info.command)
                     .arg(info.command_name, RegisterNames::byte_text(info.default_byte), access_text(info)));
    std::vector<QStringList> rows{{QStringLiteral("BITS"), QStringLiteral("FIELD"), QStringLiteral("DEFAULT"),
                                   QStringLiteral("ALLOWED"), QStringLiteral("KIND"), QStringLiteral("MEANING")}};
    for (const FieldInfo& field : info.fields)
        rows.push_back({field.bits, field.name, QString::number(field.default_value), field.allowed, kind_text(field),
                        field.meaning});
    print_table(rows);
    // The value lists follow the table, each after a blank line, and only for fields that have
    // value rows.
    for (const FieldInfo& field : info.fields) {
        const std::vector<ValueRow> values = value_rows(info, field);
        if (values.empty())
            continue;
        Output::line(QString());
        Output::line(field.name + QStringLiteral(" values:"));
        for (const ValueRow& row : values)
            Output::line(QStringLiteral("  ") + value_code_text(row.value) + QStringLiteral("  ") + row.text);
    }
}

}  // namespace

// With --chip, only that chip is searched and an unknown name is a usage error; without it every
// chip of RegisterMaps::chips() is searched in that order.
int run_regs(const GlobalOptions& options, const std::optional<QString>& chip_text, const std::optional<QString>& reg_text)
{
    std::vector<const ChipMap*> chips;
    if (chip_text) {
        const ChipMap* chip = RegisterNames::chip_by_name(*chip_text);
        if (!chip)
            throw CtlError(ExitCode::USAGE, QStringLiteral("--chip: '%1' is no chip of the family; 710, 715 or 720").arg(*chip_text));
        chips.push_back(chip);
    } else {
        for (const ChipMap& chip : RegisterMaps::chips())
            chips.push_back(&chip);
    }

    std::vector<RegisterInfo> shown;
    // Each chosen chip that has the register adds its first match, so with no --chip a register
    // that two chips have is shown twice; names gathers every distinct mnemonic of the chosen
    // chips for the error message.
    if (reg_text) {
        QStringList names;
        for (const ChipMap* chip : chips) {
            const RegisterLookup lookup = RegisterNames::on_chip(*reg_text, *chip);
            if (lookup)
                shown.push_back(RegisterCatalog::describe(lookup.found.front()));
            for (const NamedRegister& reg : RegisterNames::registers_of(*chip))
                if (!names.contains(reg.mnemonic()))
                    names << reg.mnemonic();
        }
        // Empty means no chosen chip has the name; the message names the chip only when --chip was
        // given, then lists the gathered names.
        if (shown.empty())
            throw CtlError(ExitCode::USAGE, QStringLiteral("no register %1%2; the registers: %3")
                                                  .arg(reg_text->trimmed(),
                                                       chip_text ? QStringLiteral(" on the ") + QLatin1String(chips.front()->name)
                                                                 : QString(),
                                                       names.join(QStringLiteral(", "))));
    } else {
        for (const ChipMap* chip : chips)
            for (const RegisterInfo& info : RegisterCatalog::registers(*chip))
                shown.push_back(info);
    }

    // JSON output is the same array of register objects, fields included, whether or not a
    // register was named.
    if (options.json) {
        OrderedJson list = OrderedJson::array();
        for (const RegisterInfo& info : shown)
            list.append(register_info_json(info));
        Output::json(list);
        return ExitCode::OK;
    }
    // With a register named, each match gets the full field table, and matches are separated by
    // blank lines.
    if (reg_text) {
        for (std::size_t i = 0; i < shown.size(); ++i) {
            if (i > 0)
                Output::line(QString());
            print_fields(shown[i]);
        }
        return ExitCode::OK;
    }
    // Otherwise there is one summary row per register, with its field names separated by spaces.
    std::vector<QStringList> rows{{QStringLiteral("CHIP"), QStringLiteral("REGISTER"), QStringLiteral("CMD"),
                                   QStringLiteral("DEFAULT"), QStringLiteral("ACCESS"), QStringLiteral("FIELDS")}};
    for (const RegisterInfo& info : shown) {
        QStringList fields;
        for (const FieldInfo& field : info.fields)
            fields << field.name;
        rows.push_back({QLatin1String(info.reg.chip->name), info.mnemonic, QString::number(info.command),
                        RegisterNames::byte_text(info.default_byte), access_text(info), fields.join(QLatin1Char(' '))});
    }
    print_table(rows);
    return ExitCode::OK;
}

#include "RegisterNames.h"

#include "CommandTable.h"

#include <algorithm>

namespace {

QString normalized(const QString& text) { return text.trimmed().toUpper(); }

// "FLZ720_OUTMOD" -> chip FLZ720 and "OUTMOD"; a name without a chip prefix leaves the chip empty.
std::pair<const Chip_Map*, QString> split_chip(const QString& text)
{
    const QString name = normalized(text);
    for (const Chip_Map& chip : Register_Maps::chips()) {
        const QString prefix = QLatin1String(chip.name) + QLatin1Char('_');
        if (name.startsWith(prefix))
            return {&chip, name.mid(prefix.size())};
    }
    return {nullptr, name};
}

int distance(const QString& a, const QString& b)
{
    std::vector<int> row(static_cast<std::size_t>(b.size()) + 1);
    for (std::size_t j = 0; j < row.size(); ++j)
        row[j] = static_cast<int>(j);
    for (int i = 1; i <= a.size(); ++i) {
        int diagonal = row[0];
        row[0] = i;
        for (int j = 1; j <= b.size(); ++j) {
            const int above = row[static_cast<std::size_t>(j)];
            row[static_cast<std::size_t>(j)] =
                std::min({above + 1, row[static_cast<std::size_t>(j - 1)] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row.back();
}

QString suggestion(const QString& wanted, const QStringList& names)
{
    const QStringList near = Register_Names::closest(wanted, names);
    return near.isEmpty() ? QString() : QStringLiteral("; did you mean ") + near.join(QStringLiteral(", ")) + QLatin1Char('?');
}

}  // namespace

QString Named_Register::title() const { return QLatin1String(chip->name) + QLatin1Char(' ') + mnemonic(); }

QString Named_Register::mnemonic() const { return QLatin1String(layout->mnemonic); }

int Named_Register::command() const { return layout->code; }

const Chip_Map* Register_Names::chip_by_devid(int devid)
{
    for (const Chip_Map& chip : Register_Maps::chips())
        if (chip.devid == devid)
            return &chip;
    return nullptr;
}

const Chip_Map* Register_Names::chip_by_name(const QString& name)
{
    const QString wanted = normalized(name);
    for (const Chip_Map& chip : Register_Maps::chips()) {
        const QString full = QLatin1String(chip.name);
        if (wanted == full || QStringLiteral("FLZ") + wanted == full)
            return &chip;
    }
    return nullptr;
}

QString Register_Names::chip_text(const Chip_Map& chip)
{
    return QLatin1String(chip.name) + QStringLiteral(" (") + byte_text(chip.devid) + QLatin1Char(')');
}

QString Register_Names::byte_text(int byte) { return QStringLiteral("0x%1").arg(byte, 2, 16, QLatin1Char('0')); }

std::vector<Named_Register> Register_Names::registers_of(const Chip_Map& chip)
{
    std::vector<Named_Register> list;
    for (const Register_Layout* layout : chip.registers) {
        if (!layout)
            break;
        list.push_back({&chip, layout});
    }
    return list;
}

bool Register_Names::is_fault_register(const Register_Layout& layout)
{
    for (const Decoded_Response& response : Register_Maps::decoded_responses())
        if (response.layout == &layout && response.kind == Answer_Kind::Faults)
            return true;
    return false;
}

Register_Lookup Register_Names::candidates(const QString& text)
{
    const auto [only_chip, name] = split_chip(text);
    Register_Lookup lookup;
    QStringList known;
    for (const Chip_Map& chip : Register_Maps::chips()) {
        for (const Named_Register& reg : registers_of(chip)) {
            known << reg.mnemonic();
            if ((!only_chip || only_chip == &chip) && name == reg.mnemonic())
                lookup.found.push_back(reg);
        }
    }
    if (lookup.found.empty()) {
        known.removeDuplicates();
        if (only_chip) {
            QStringList own;
            for (const Named_Register& reg : registers_of(*only_chip))
                own << reg.mnemonic();
            known = own;
        }
        lookup.error = QStringLiteral("unknown register %1%2").arg(text.trimmed(), suggestion(name, known));
    }
    return lookup;
}

Register_Lookup Register_Names::on_chip(const QString& text, const Chip_Map& chip)
{
    Register_Lookup all = candidates(text);
    if (!all)
        return all;
    Register_Lookup lookup;
    QStringList owners;
    for (const Named_Register& reg : all.found) {
        if (reg.chip == &chip)
            lookup.found.push_back(reg);
        owners << QLatin1String(reg.chip->name);
    }
    if (lookup.found.empty()) {
        lookup.other_chip = true;
        lookup.error = QStringLiteral("register %1 belongs to the %2, but the board has an %3")
                           .arg(text.trimmed(), owners.join(QStringLiteral(" and ")), chip_text(chip));
    }
    return lookup;
}

std::vector<const Field_Layout*> Register_Names::fields_of(const Register_Layout& layout)
{
    std::vector<const Field_Layout*> list;
    for (const Field_Layout& f : layout.fields) {
        if (!f.member)
            break;
        list.push_back(&f);
    }
    return list;
}

Field_Lookup Register_Names::field(const Named_Register& reg, const QString& text)
{
    QString name = split_chip(text).second;
    const std::vector<const Field_Layout*> fields = fields_of(*reg.layout);
    const auto find = [&](const QString& wanted) -> const Field_Layout* {
        for (const Field_Layout* f : fields)
            if (wanted == QLatin1String(f->name))
                return f;
        return nullptr;
    };
    if (const Field_Layout* f = find(name))
        return {f, QString()};
    const QString register_prefix = reg.mnemonic() + QLatin1Char('_');
    if (name.startsWith(register_prefix)) {
        if (const Field_Layout* f = find(name.mid(register_prefix.size())))
            return {f, QString()};
    }
    QStringList names;
    for (const Field_Layout* f : fields)
        names << QLatin1String(f->name);
    const QString near = suggestion(name, names);
    return {nullptr, QStringLiteral("%1 has no field %2%3 (its fields: %4)")
                         .arg(reg.title(), text.trimmed(), near, names.join(QStringLiteral(", ")))};
}

int Register_Names::field_max(const Field_Layout& field) { return (1 << field.length) - 1; }

int Register_Names::field_value(const Field_Layout& field, int byte)
{
    return (byte >> field.position) & field_max(field);
}

int Register_Names::field_mask(const Field_Layout& field) { return field_max(field) << field.position; }

QStringList Register_Names::closest(const QString& wanted, const QStringList& names)
{
    const QString target = normalized(wanted);
    // Close enough to be a slip of the finger: two edits, or one in three characters.
    const int limit = std::max(2, static_cast<int>(target.size()) / 3);
    std::vector<std::pair<int, QString>> near;
    for (const QString& name : names) {
        const int d = distance(target, name);
        if (d <= limit || name.startsWith(target) || (target.size() >= 3 && name.contains(target)))
            near.emplace_back(d, name);
    }
    std::stable_sort(near.begin(), near.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QStringList out;
    for (const auto& entry : near) {
        if (!out.contains(entry.second))
            out << entry.second;
        if (out.size() == 3)
            break;
    }
    return out;
}

/*
 * Resolves typed names into chips, registers and fields of the register tables, and turns a miss
 * into a message naming the closest matches. Text is trimmed and uppercased, split_chip strips an
 * optional chip prefix, candidates matches the rest against every chip's mnemonics, on_chip
 * narrows those matches to one chip, and field searches one register's fields. closest ranks names
 * by edit distance for the hints, and the field helpers read a field's bits out of a register
 * byte.
 */
#include "RegisterNames.h"

#include "CommandTable.h"

#include <algorithm>

namespace {

QString normalized(const QString& text) { return text.trimmed().toUpper(); }

// "FLZ720_OUTMOD" -> chip FLZ720 and "OUTMOD"; a name without a chip prefix leaves the chip empty.
std::pair<const ChipMap*, QString> split_chip(const QString& text)
{
    // The name comes back trimmed and uppercased; the first chip, in table order, whose prefix
    // matches is the one returned.
    const QString name = normalized(text);
    for (const ChipMap& chip : RegisterMaps::chips()) {
        const QString prefix = QLatin1String(chip.name) + QLatin1Char('_');
        if (name.startsWith(prefix))
            return {&chip, name.mid(prefix.size())};
    }
    return {nullptr, name};
}

int distance(const QString& a, const QString& b)
{
    // Edit distance kept in a single row: row[j] is the cost of turning a's first i characters
    // into b's first j, and diagonal holds the previous row's row[j-1]. OUTMDO against OUTMOD
    // costs 2, as a swap of neighbours counts as two substitutions.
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
    const QStringList near = RegisterNames::closest(wanted, names);
    // Empty when nothing is near, so the message then ends without a question.
    return near.isEmpty() ? QString() : QStringLiteral("; did you mean ") + near.join(QStringLiteral(", ")) + QLatin1Char('?');
}

}  // namespace

QString NamedRegister::title() const { return QLatin1String(chip->name) + QLatin1Char(' ') + mnemonic(); }

QString NamedRegister::mnemonic() const { return QLatin1String(layout->mnemonic); }

int NamedRegister::command() const { return layout->code; }

const ChipMap* RegisterNames::chip_by_devid(int devid)
{
    for (const ChipMap& chip : RegisterMaps::chips())
        if (chip.devid == devid)
            return &chip;
    return nullptr;
}

const ChipMap* RegisterNames::chip_by_name(const QString& name)
{
    const QString wanted = normalized(name);
    for (const ChipMap& chip : RegisterMaps::chips()) {
        const QString full = QLatin1String(chip.name);
        // The short form is matched by putting FLZ in front of the trimmed, uppercased text.
        if (wanted == full || QStringLiteral("FLZ") + wanted == full)
            return &chip;
    }
    return nullptr;
}

QString RegisterNames::chip_text(const ChipMap& chip)
{
    return QLatin1String(chip.name) + QStringLiteral(" (") + byte_text(chip.devid) + QLatin1Char(')');
}

// Lowercase hex of at least two digits: 34 gives 0x22.
QString RegisterNames::byte_text(int byte) { return QStringLiteral("0x%1").arg(byte, 2, 16, QLatin1Char('0')); }

std::vector<NamedRegister> RegisterNames::registers_of(const ChipMap& chip)
{
    std::vector<NamedRegister> list;
    // Stops at the first null entry of the chip's register list; entries after it are not
    // returned.
    for (const RegisterLayout* layout : chip.registers) {
        if (!layout)
            break;
        list.push_back({&chip, layout});
    }
    return list;
}

bool RegisterNames::is_fault_register(const RegisterLayout& layout)
{
    // Matches by address, so the layout must be the very table entry a decoded response points at.
    for (const DecodedResponse& response : RegisterMaps::decoded_responses())
        if (response.layout == &layout && response.kind == AnswerKind::Faults)
            return true;
    return false;
}

RegisterLookup RegisterNames::candidates(const QString& text)
{
    const auto [only_chip, name] = split_chip(text);
    RegisterLookup lookup;
    QStringList known;
    // Without a chip prefix, a name several chips share yields one entry per chip; known gathers
    // every mnemonic but is used only on a miss.
    for (const ChipMap& chip : RegisterMaps::chips()) {
        for (const NamedRegister& reg : registers_of(chip)) {
            known << reg.mnemonic();
            if ((!only_chip || only_chip == &chip) && name == reg.mnemonic())
                lookup.found.push_back(reg);
        }
    }
    if (lookup.found.empty()) {
        // With a chip prefix the hints come only from that chip's registers.
        known.removeDuplicates();
        if (only_chip) {
            QStringList own;
            for (const NamedRegister& reg : registers_of(*only_chip))
                own << reg.mnemonic();
            known = own;
        }
        // The message quotes the text as typed, only trimmed, while the hints are ranked against
        // the normalized name.
        lookup.error = QStringLiteral("unknown register %1%2").arg(text.trimmed(), suggestion(name, known));
    }
    return lookup;
}

RegisterLookup RegisterNames::on_chip(const QString& text, const ChipMap& chip)
{
    RegisterLookup all = candidates(text);
    // An unknown name returns the error from candidates, with other_chip left false.
    if (!all)
        return all;
    RegisterLookup lookup;
    QStringList owners;
    // Every match's chip goes into owners, so the message can name each chip that has the register
    // when the given chip does not.
    for (const NamedRegister& reg : all.found) {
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

std::vector<const FieldLayout*> RegisterNames::fields_of(const RegisterLayout& layout)
{
    std::vector<const FieldLayout*> list;
    // Stops at the first field whose member is null.
    for (const FieldLayout& f : layout.fields) {
        if (!f.member)
            break;
        list.push_back(&f);
    }
    return list;
}

FieldLookup RegisterNames::field(const NamedRegister& reg, const QString& text)
{
    // Only the name part is kept; the chip a prefix names is not compared with reg's chip.
    QString name = split_chip(text).second;
    const std::vector<const FieldLayout*> fields = fields_of(*reg.layout);
    const auto find = [&](const QString& wanted) -> const FieldLayout* {
        for (const FieldLayout* f : fields)
            if (wanted == QLatin1String(f->name))
                return f;
        return nullptr;
    };
    if (const FieldLayout* f = find(name))
        return {f, QString()};
    // Second try: flz710_outmod_il_peak becomes OUTMOD_IL_PEAK once the chip prefix goes, then
    // IL_PEAK once OUTMOD_ is stripped.
    const QString register_prefix = reg.mnemonic() + QLatin1Char('_');
    if (name.startsWith(register_prefix)) {
        if (const FieldLayout* f = find(name.mid(register_prefix.size())))
            return {f, QString()};
    }
    QStringList names;
    for (const FieldLayout* f : fields)
        names << QLatin1String(f->name);
    const QString near = suggestion(name, names);
    return {nullptr, QStringLiteral("%1 has no field %2%3 (its fields: %4)")
                         .arg(reg.title(), text.trimmed(), near, names.join(QStringLiteral(", ")))};
}

int RegisterNames::field_max(const FieldLayout& field) { return (1 << field.length) - 1; }

// A field at position 6, length 2, in byte 0xB8 gives (0xB8 >> 6) & 3 = 2; field_max gives 3 for
// that length and field_mask gives 3 << 6 = 0xC0.
int RegisterNames::field_value(const FieldLayout& field, int byte)
{
    return (byte >> field.position) & field_max(field);
}

int RegisterNames::field_mask(const FieldLayout& field) { return field_max(field) << field.position; }

QStringList RegisterNames::closest(const QString& wanted, const QStringList& names)
{
    const QString target = normalized(wanted);
    // Close enough to be a slip of the finger: two edits, or one in three characters.
    const int limit = std::max(2, static_cast<int>(target.size()) / 3);
    std::vector<std::pair<int, QString>> near;
    for (const QString& name : names) {
        const int d = distance(target, name);
        // A name past the limit still counts if it starts with the target, or contains a target of
        // three or more characters: IL_PEAK is offered for IL and also for PEAK.
        if (d <= limit || name.startsWith(target) || (target.size() >= 3 && name.contains(target)))
            near.emplace_back(d, name);
    }
    // Stable sorting keeps ties in the order of names; repeats are skipped and at most three are
    // kept.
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

/*
 * Derives, from the register layouts alone, what a register page or tool shows about each field.
 * That covers its bit range, its default taken from RegisterValues' member initialisers, its
 * allowed values as a mask and as text, and whether it is a reading, writable, reported or a kept
 * setting. describe assembles FieldInfo and RegisterInfo from these helpers, and refusal checks a
 * value against the field's width and allowed mask.
 */
#include "RegisterCatalog.h"

#include "CommandTable.h"

#include <QStringList>

namespace {

// The defaults are the register model's own member initialisers.
const RegisterValues& defaults()
{
    static const RegisterValues values;
    return values;
}

// The allowed values as a mask over the values the bits hold.
std::uint64_t allowed_mask(const FieldLayout& field)
{
    const std::uint64_t width = upto(RegisterNames::field_max(field));
    // Bit v of the mask allows value v. An allowed mask of 0 means every value the width holds;
    // any other mask is cut to the width, so a two-bit field allowing 0, 2 and 3 has mask 0b1101.
    return field.allowed ? field.allowed & width : width;
}

// The member's full name: the register's, then the field's.
QString member_name(const NamedRegister& reg, const FieldLayout& field)
{
    const QString chip = QLatin1String(reg.chip->name);
    // FLZ715 members carry no chip prefix.
    const QString prefix = chip == QLatin1String("FLZ715") ? QString() : chip + QLatin1Char('_');
    return prefix + reg.mnemonic() + QLatin1Char('_') + QLatin1String(field.name);
}

}  // namespace

int RegisterCatalog::default_value(const FieldLayout& field) { return defaults().*field.member; }

int RegisterCatalog::default_byte(const RegisterLayout& layout)
{
    int byte = 0;
    for (const FieldLayout* f : RegisterNames::fields_of(layout))
        byte |= (default_value(*f) & RegisterNames::field_max(*f)) << f->position;
    return byte;
}

bool RegisterCatalog::allows(const FieldLayout& field, int value)
{
    // The range test runs before the shift, so the shift by value never goes past the mask's bits.
    return value >= 0 && value <= RegisterNames::field_max(field) && ((allowed_mask(field) >> value) & 1U) != 0;
}

QString RegisterCatalog::allowed_text(const FieldLayout& field)
{
    // Runs of three or more read "a to b"; shorter ones are listed.
    const std::uint64_t mask = allowed_mask(field);
    const int max = RegisterNames::field_max(field);
    QStringList parts;
    for (int v = 0; v <= max;) {
        if (!((mask >> v) & 1U)) {
            ++v;
            continue;
        }
        // Grows the run while the next value is allowed. With 0 to 24 allowed in five bits the
        // walk gives "0 to 24"; with 0, 2 and 3 it gives "0, 2, 3", since 2 and 3 make a run of
        // only two.
        int end = v;
        while (end + 1 <= max && ((mask >> (end + 1)) & 1U))
            ++end;
        if (end - v >= 2) {
            parts << QStringLiteral("%1 to %2").arg(v).arg(end);
        } else {
            for (int w = v; w <= end; ++w)
                parts << QString::number(w);
        }
        v = end + 1;
    }
    return parts.join(QStringLiteral(", "));
}

QString RegisterCatalog::bits_text(const FieldLayout& field)
{
    const int high = field.position + field.length - 1;
    // A field at position 3 with length 5 gives "7:3"; a one-bit field gives just its position.
    return field.length == 1 ? QString::number(field.position) : QStringLiteral("%1:%2").arg(high).arg(field.position);
}

bool RegisterCatalog::is_reading(const FieldLayout& field)
{
    // A field that is only decoded from an answer counts as a reading whatever its kind.
    return field.kind == FieldKind::Reading || field.use == FieldUse::Decoded;
}

bool RegisterCatalog::is_writable(const FieldLayout& field)
{
    return field.use != FieldUse::Decoded && field.kind == FieldKind::Setting;
}

bool RegisterCatalog::is_kept_setting(const FieldLayout& field)
{
    return is_writable(field) && field.use == FieldUse::Both;
}

int RegisterCatalog::kept_setting_mask(const RegisterLayout& layout)
{
    int mask = 0;
    for (const FieldLayout* f : RegisterNames::fields_of(layout))
        if (is_kept_setting(*f))
            mask |= RegisterNames::field_mask(*f);
    // The result is kept to the register's eight bits.
    return mask & 0xFF;
}

bool RegisterCatalog::holds_settings(const RegisterLayout& layout)
{
    return RegisterMaps::loadable(layout) && kept_setting_mask(layout) != 0;
}

std::optional<QString> RegisterCatalog::refusal(const NamedRegister& reg, const FieldLayout& field, int value)
{
    const int max = RegisterNames::field_max(field);
    // The width check comes first, so 40 in a five-bit field gets the width message with "0 to
    // 31". A value of 31 fits and then meets the allowed check, giving "allowed: 0 to 24" for the
    // FLZ710 I_FL field.
    if (value < 0 || value > max)
        return QStringLiteral("%1 does not fit %2 %3 (%4 bit%5: 0 to %6)")
            .arg(value)
            .arg(reg.title(), QLatin1String(field.name))
            .arg(field.length)
            .arg(field.length == 1 ? QString() : QStringLiteral("s"))
            .arg(max);
    if (!allows(field, value))
        return QStringLiteral("%1 is not an allowed value of %2 %3 (allowed: %4)")
            .arg(value)
            .arg(reg.title(), QLatin1String(field.name), allowed_text(field));
    return std::nullopt;
}

FieldInfo RegisterCatalog::describe(const NamedRegister& reg, const FieldLayout& field)
{
    // writable also needs the register to be loadable. reported is false only for Written fields,
    // such as the LED bit of the FLZ715 FLT_INF register.
    FieldInfo info{&field,
                    QLatin1String(field.name),
                    member_name(reg, field),
                    field.position + field.length - 1,
                    field.position,
                    bits_text(field),
                    default_value(field),
                    allowed_text(field),
                    is_reading(field),
                    is_writable(field) && RegisterMaps::loadable(*reg.layout),
                    field.use != FieldUse::Written,
                    field.meaning ? QLatin1String(field.meaning) : QString()};
    return info;
}

RegisterInfo RegisterCatalog::describe(const NamedRegister& reg)
{
    RegisterInfo info{reg,
                       reg.mnemonic(),
                       QLatin1String(reg.layout->command),
                       reg.command(),
                       default_byte(*reg.layout),
                       !RegisterMaps::loadable(*reg.layout),
                       holds_settings(*reg.layout),
                       {}};
    for (const FieldLayout* f : RegisterNames::fields_of(*reg.layout))
        info.fields.push_back(describe(reg, *f));
    return info;
}

std::vector<RegisterInfo> RegisterCatalog::registers(const ChipMap& chip)
{
    std::vector<RegisterInfo> list;
    for (const NamedRegister& reg : RegisterNames::registers_of(chip))
        list.push_back(describe(reg));
    return list;
}

#include "RegisterCatalog.h"

#include "CommandTable.h"

#include <QStringList>

namespace {

// The defaults are the register model's own member initialisers.
const Register_Values& defaults()
{
    static const Register_Values values;
    return values;
}

// The allowed values as a mask over the values the bits hold.
std::uint64_t allowed_mask(const Field_Layout& field)
{
    const std::uint64_t width = upto(Register_Names::field_max(field));
    return field.allowed ? field.allowed & width : width;
}

// The member's full name: the register's, then the field's.
QString member_name(const Named_Register& reg, const Field_Layout& field)
{
    const QString chip = QLatin1String(reg.chip->name);
    // FLZ715 members carry no chip prefix.
    const QString prefix = chip == QLatin1String("FLZ715") ? QString() : chip + QLatin1Char('_');
    return prefix + reg.mnemonic() + QLatin1Char('_') + QLatin1String(field.name);
}

}  // namespace

int Register_Catalog::default_value(const Field_Layout& field) { return defaults().*field.member; }

int Register_Catalog::default_byte(const Register_Layout& layout)
{
    int byte = 0;
    for (const Field_Layout* f : Register_Names::fields_of(layout))
        byte |= (default_value(*f) & Register_Names::field_max(*f)) << f->position;
    return byte;
}

bool Register_Catalog::allows(const Field_Layout& field, int value)
{
    return value >= 0 && value <= Register_Names::field_max(field) && ((allowed_mask(field) >> value) & 1U) != 0;
}

QString Register_Catalog::allowed_text(const Field_Layout& field)
{
    // Runs of three or more read "a to b"; shorter ones are listed.
    const std::uint64_t mask = allowed_mask(field);
    const int max = Register_Names::field_max(field);
    QStringList parts;
    for (int v = 0; v <= max;) {
        if (!((mask >> v) & 1U)) {
            ++v;
            continue;
        }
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

QString Register_Catalog::bits_text(const Field_Layout& field)
{
    const int high = field.position + field.length - 1;
    return field.length == 1 ? QString::number(field.position) : QStringLiteral("%1:%2").arg(high).arg(field.position);
}

bool Register_Catalog::is_reading(const Field_Layout& field)
{
    return field.kind == Field_Kind::Reading || field.use == Field_Use::Decoded;
}

bool Register_Catalog::is_writable(const Field_Layout& field)
{
    return field.use != Field_Use::Decoded && field.kind == Field_Kind::Setting;
}

bool Register_Catalog::is_kept_setting(const Field_Layout& field)
{
    return is_writable(field) && field.use == Field_Use::Both;
}

int Register_Catalog::kept_setting_mask(const Register_Layout& layout)
{
    int mask = 0;
    for (const Field_Layout* f : Register_Names::fields_of(layout))
        if (is_kept_setting(*f))
            mask |= Register_Names::field_mask(*f);
    return mask & 0xFF;
}

bool Register_Catalog::holds_settings(const Register_Layout& layout)
{
    return Register_Maps::loadable(layout) && kept_setting_mask(layout) != 0;
}

std::optional<QString> Register_Catalog::refusal(const Named_Register& reg, const Field_Layout& field, int value)
{
    const int max = Register_Names::field_max(field);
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

Field_Info Register_Catalog::describe(const Named_Register& reg, const Field_Layout& field)
{
    Field_Info info{&field,
                    QLatin1String(field.name),
                    member_name(reg, field),
                    field.position + field.length - 1,
                    field.position,
                    bits_text(field),
                    default_value(field),
                    allowed_text(field),
                    is_reading(field),
                    is_writable(field) && Register_Maps::loadable(*reg.layout),
                    field.use != Field_Use::Written,
                    field.meaning ? QLatin1String(field.meaning) : QString()};
    return info;
}

Register_Info Register_Catalog::describe(const Named_Register& reg)
{
    Register_Info info{reg,
                       reg.mnemonic(),
                       QLatin1String(reg.layout->command),
                       reg.command(),
                       default_byte(*reg.layout),
                       !Register_Maps::loadable(*reg.layout),
                       holds_settings(*reg.layout),
                       {}};
    for (const Field_Layout* f : Register_Names::fields_of(*reg.layout))
        info.fields.push_back(describe(reg, *f));
    return info;
}

std::vector<Register_Info> Register_Catalog::registers(const Chip_Map& chip)
{
    std::vector<Register_Info> list;
    for (const Named_Register& reg : Register_Names::registers_of(chip))
        list.push_back(describe(reg));
    return list;
}

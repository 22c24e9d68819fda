#include "StuckBits.h"

#include "RegisterCatalog.h"

namespace {

QString field_at_bit(const Register_Layout& layout, int bit)
{
    for (const Field_Layout* f : Register_Names::fields_of(layout))
        if (bit >= f->position && bit < f->position + f->length)
            return QLatin1String(f->name);
    return QString();
}

}  // namespace

std::vector<Stuck_Bit_Report> stuck_bits(const Named_Register& reg, int wrote, int read)
{
    std::vector<Stuck_Bit_Report> list;
    const int differ = (read ^ wrote) & Register_Catalog::kept_setting_mask(*reg.layout);
    for (int bit = 7; bit >= 0; --bit)
        if (differ & (1 << bit))
            list.push_back({reg, bit, field_at_bit(*reg.layout, bit), (wrote >> bit) & 1, (read >> bit) & 1});
    return list;
}

QString stuck_bit_line(const Stuck_Bit_Report& s)
{
    return QStringLiteral("%1 bit %2 (%3): wrote %4, read back %5")
        .arg(s.reg.mnemonic())
        .arg(s.bit)
        .arg(s.field)
        .arg(s.wrote)
        .arg(s.read);
}

Ordered_Json stuck_bit_json(const Stuck_Bit_Report& s)
{
    Ordered_Json object = Ordered_Json::object();
    object.add(QStringLiteral("register"), s.reg.mnemonic())
        .add(QStringLiteral("bit"), s.bit)
        .add(QStringLiteral("field"), s.field)
        .add(QStringLiteral("wrote"), s.wrote)
        .add(QStringLiteral("read"), s.read);
    return object;
}

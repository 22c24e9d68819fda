/*
 * Finds the setting bits of a register that read back differently from what was written, and
 * renders each as a text line or an ordered JSON object. stuck_bits yields one report per
 * differing bit, highest bit first. The two formatters each take one report.
 */
#include "StuckBits.h"

#include "RegisterCatalog.h"

namespace {

QString field_at_bit(const RegisterLayout& layout, int bit)
{
    for (const FieldLayout* f : RegisterNames::fields_of(layout))
        if (bit >= f->position && bit < f->position + f->length)
            return QLatin1String(f->name);
    return QString();
}

}  // namespace

std::vector<StuckBitReport> stuck_bits(const NamedRegister& reg, int wrote, int read)
{
    std::vector<StuckBitReport> list;
    // Example: wrote 0x0F and read 0x07, so bit 3 differs; it is reported only if the kept-setting
    // mask includes bit 3.
    const int differ = (read ^ wrote) & RegisterCatalog::kept_setting_mask(*reg.layout);
    for (int bit = 7; bit >= 0; --bit)
        if (differ & (1 << bit))
            list.push_back({reg, bit, field_at_bit(*reg.layout, bit), (wrote >> bit) & 1, (read >> bit) & 1});
    return list;
}

QString stuck_bit_line(const StuckBitReport& s)
{
    return QStringLiteral("%1 bit %2 (%3): wrote %4, read back %5")
        .arg(s.reg.mnemonic())
        .arg(s.bit)
        .arg(s.field)
        .arg(s.wrote)
        .arg(s.read);
}

OrderedJson stuck_bit_json(const StuckBitReport& s)
{
    OrderedJson object = OrderedJson::object();
    object.add(QStringLiteral("register"), s.reg.mnemonic())
        .add(QStringLiteral("bit"), s.bit)
        .add(QStringLiteral("field"), s.field)
        .add(QStringLiteral("wrote"), s.wrote)
        .add(QStringLiteral("read"), s.read);
    return object;
}

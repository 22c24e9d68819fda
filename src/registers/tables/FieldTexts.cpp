/*
 * Builds a field's value texts from its ValueTexts, which is either a list of names, optionally
 * paired with a list of codes, or a numeric series with a unit and a cap. field_value_list and
 * field_value_codes give parallel lists for the window. field_value_text maps one code back to its
 * text and spaces the unit through spaced_unit.
 */
#include "FieldTexts.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

QString entry_text(const ValueTexts& texts, int k)
{
    if (texts.names)
        return QString::fromUtf8(texts.names[k]);
    // For a series, entry k is first + k * step, held at cap: with first 0, step 12.5 and cap 750,
    // entry 61 gives 762.5 and reads "750mA".
    const double value = std::min(texts.first + k * texts.step, texts.cap);
    // Shortest decimal form: 25 stays "25", 37.5 stays "37.5".
    return QString::number(value, 'g', 10) + QLatin1String(texts.unit);
}

// Without a code list, entry k stands for code k; with one, entry k stands for codes[k], so in the
// FLZ715 mode list entry 1 stands for code 2.
int entry_code(const ValueTexts& texts, int k) { return texts.codes ? texts.codes[k] : k; }

}  // namespace

QStringList field_value_list(const ChipMap&, const RegisterLayout&, const FieldLayout& field)
{
    QStringList list;
    if (!field.texts)
        return list;
    list.reserve(field.texts->count);
    for (int k = 0; k < field.texts->count; ++k)
        list.append(entry_text(*field.texts, k));
    return list;
}

QStringList field_value_list(int RegisterValues::*member)
{
    const RegisterMaps::FieldPlace place = RegisterMaps::place_of(member);
    if (!place.field)
        return QStringList();
    return field_value_list(*place.chip, *place.reg, *place.field);
}

std::vector<int> field_value_codes(const ChipMap&, const RegisterLayout&, const FieldLayout& field)
{
    std::vector<int> codes;
    if (!field.texts)
        return codes;
    for (int k = 0; k < field.texts->count; ++k)
        codes.push_back(entry_code(*field.texts, k));
    return codes;
}

QString field_value_text(const ChipMap&, const RegisterLayout&, const FieldLayout& field, int value)
{
    if (!field.texts)
        return QString();
    // The first entry carrying the code wins; a code that no entry stands for, such as 1 in the
    // FLZ715 mode list, gives an empty text.
    for (int k = 0; k < field.texts->count; ++k)
        if (entry_code(*field.texts, k) == value)
            return spaced_unit(entry_text(*field.texts, k));
    return QString();
}

QString spaced_unit(const QString& text)
{
    static const QRegularExpression number_and_unit(QStringLiteral("^(-?[0-9]+(?:\\.[0-9]+)?)([A-Za-z%]+)$"));
    const QRegularExpressionMatch match = number_and_unit.match(text);
    if (!match.hasMatch())
        return text;
    return match.captured(1) + QLatin1Char(' ') + match.captured(2);
}

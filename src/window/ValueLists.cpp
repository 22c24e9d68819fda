/*
 * Builds 12.5 mA current lists and turns a slider position into a list index by rounding up.
 * sliderStep uses that index to pick the entry and to tell whether it differs from the text shown.
 */
#include "ValueLists.h"

#include <algorithm>

namespace ValueLists {

QStringList twelvePointFiveMilliamps(int count, double cap_ma)
{
    QStringList entries;
    entries.reserve(count);
    for (int k = 0; k < count; ++k) {
        const double milliamps = std::min(k * 12.5, cap_ma);
        // Shortest decimal form: 25 stays "25", 37.5 stays "37.5".
        entries.append(QString::number(milliamps, 'g', 10) + QStringLiteral("mA"));
    }
    return entries;
}

int sliderIndex(int position, int count)
{
    if (count <= 1)
        return 0;
    // Ceiling in whole numbers; positions outside 0..99 still land inside the list.
    const int index = (position * (count - 1) + 99) / 100;
    return std::clamp(index, 0, count - 1);
}

}  // namespace ValueLists

SliderStep sliderStep(int position, const QStringList& list, const QString& shown_text)
{
    SliderStep step;
    if (list.isEmpty())
        return step;
    step.index = ValueLists::sliderIndex(position, static_cast<int>(list.size()));
    step.text = list.at(step.index);
    step.changed = step.text != shown_text;
    return step;
}

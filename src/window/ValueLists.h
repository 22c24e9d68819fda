#pragma once
// The value lists the section pages show, and the rule that turns a slider position into an
// index of such a list. An entry's position in its list is the code written to the register.

#include <QList>
#include <QString>
#include <QStringList>

namespace ValueLists {

// "0mA", "12.5mA", ... : entry k reads k x 12.5 mA, never more than cap_ma.
QStringList twelvePointFiveMilliamps(int count, double cap_ma);

// Smallest index i with i >= p * (n - 1) / 100, for a slider position p of 0..99.
int sliderIndex(int position, int count);

}  // namespace ValueLists

// What a slider handler does with a new position: the entry to show, and whether the shown text
// changes (only then is the register written).
struct SliderStep {
    int index = 0;
    QString text;
    bool changed = false;
};
SliderStep sliderStep(int position, const QStringList& list, const QString& shown_text);

#pragma once
// Which section-page control shows which register field, per chip, and how a field's value
// becomes the control's state and back. The Registers page moves a control to a value it wrote
// or loaded with the control's handler kept silent, so nothing is written twice; a change made
// on a page reaches the table through the register model instead.

#include "RegisterMaps.h"

#include <functional>
#include <vector>

class MainWindow;

struct FieldControl {
    int RegisterValues::*field;
    // Shows `value` on the control; no handler runs.
    std::function<void(MainWindow&, int value)> show;
    // The value the control shows now.
    std::function<int(MainWindow&)> shown;
    // Whether the control shows `value` now: a slider's list repeats its capped entry, so two
    // codes may read the same on the page.
    std::function<bool(MainWindow&, int value)> shows;
};

namespace FieldControls {
// The chip's table; empty for a chip it does not know.
const std::vector<FieldControl>& of_chip(const ChipMap& chip);
const FieldControl* find(const ChipMap& chip, int RegisterValues::*field);
// Shows every field of the register as the register model holds it, on the controls that show them.
void show_register(MainWindow& window, const ChipMap& chip, const RegisterLayout& layout);
// The slider position whose list entry is `index` (the reverse of the slider-to-code rule).
int slider_position(int index, int entries);
}  // namespace FieldControls

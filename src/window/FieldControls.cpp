// What walks the chips' binding tables: finding a field's control, showing a register on the
// pages, a bound handler's write and the build step's connections.

#include "FieldControls.h"

#include "MainWindow.h"
#include "RegisterClass.h"
#include "RegisterNames.h"

#include <algorithm>
#include <utility>

// Tables are matched by address, not by contents: only the very ChipMap object that the
// RegisterMaps accessor returns selects a table, so a copy of a chip map gets the empty one.
const std::vector<Binding>& FieldControls::of_chip(const ChipMap& chip)
{
    // Static so that the reference returned for an unknown chip stays valid after the call.
    static const std::vector<Binding> none;
    if (&chip == &RegisterMaps::flz715())
        return flz715();
    if (&chip == &RegisterMaps::flz710())
        return flz710();
    if (&chip == &RegisterMaps::flz720())
        return flz720();
    return none;
}

// Linear scan of the chip's table comparing member pointers; the first matching row wins, and
// nullptr means no control on that chip shows the field.
const Binding* FieldControls::find(const ChipMap& chip, int RegisterValues::*field)
{
    for (const Binding& row : of_chip(chip))
        if (row.field == field)
            return &row;
    return nullptr;
}

// The chip comes from RegisterMaps::place_of, so a field that no chip map places yields nullptr
// rather than a search.
const Binding* FieldControls::find(int RegisterValues::*field)
{
    const RegisterMaps::FieldPlace place = RegisterMaps::place_of(field);
    return place.chip ? find(*place.chip, field) : nullptr;
}

// Fields of the layout without a bound control are skipped, so a control with no row is never
// moved by this; each bound one gets the model's current value of its field.
void FieldControls::show_register(MainWindow& window, const ChipMap& chip, const RegisterLayout& layout)
{
    const RegisterValues& values = *window.Registers;
    for (const FieldLayout* f : RegisterNames::fields_of(layout))
        if (const Binding* row = find(chip, f->member))
            row->show(window, values.*f->member);
}

// The register is loaded only when row->take reports a change, so a handler firing with the value
// the field already holds writes nothing; a field with no place or no row is ignored.
void FieldControls::write(MainWindow& window, int RegisterValues::*field, int signal_value)
{
    const RegisterMaps::FieldPlace place = RegisterMaps::place_of(field);
    const Binding* row = place.chip ? find(*place.chip, field) : nullptr;
    if (row && row->take(window, signal_value))
        window.Registers->load_layout(*place.reg);
}

// Each lambda keeps a reference to its row, so the rows must outlive the returned connectors; the
// chip tables are function statics, which do. Rows whose signal is None get no connector, and the
// row handlers come before the chip's others.
std::vector<Connector> FieldControls::connectors(const std::vector<Binding>& rows, std::vector<Connector> others)
{
    std::vector<Connector> all;
    for (const Binding& row : rows)
        if (row.signal != Binding::Signal::None)
            all.push_back([&row](MainWindow& w) { return row.connect(w); });
    all.insert(all.end(), std::make_move_iterator(others.begin()), std::make_move_iterator(others.end()));
    return all;
}

// Worked case: index 3 of 5 entries gives 2 * 100 / 4 + 1 = 51, and ceil(51 * 4 / 100) = 3. An
// index at or past the list's end is held to 99 (5 of 5 would give 101), and index 0 or a list of
// one entry gives 0.
int FieldControls::slider_position(int index, int entries)
{
    if (index <= 0 || entries <= 1)
        return 0;
    // The smallest position p with ceil(p * (n - 1) / 100) = index.
    return std::min(99, (index - 1) * 100 / (entries - 1) + 1);
}

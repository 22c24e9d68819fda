#pragma once
// Which section-page control shows which register field, per chip: each chip's binding table
// stands beside its build step (Flz710Config.cpp, Flz715Config.cpp, Flz720Config.cpp), and the
// code here walks it. The Registers page moves a control to a value it wrote or loaded with the
// control's handler kept silent, so nothing is written twice; a change made on a page reaches
// the table through the register model instead.

#include "Binding.h"
#include "Reconfiguration.h"
#include "RegisterMaps.h"

#include <vector>

class MainWindow;

namespace FieldControls {
// Each chip's rows, one per bound control.
const std::vector<Binding>& flz710();
const std::vector<Binding>& flz715();
const std::vector<Binding>& flz720();
// The chip's table; empty for a chip it does not know.
const std::vector<Binding>& of_chip(const ChipMap& chip);
const Binding* find(const ChipMap& chip, int RegisterValues::*field);
// The row of the field on whichever chip has it.
const Binding* find(int RegisterValues::*field);
// Shows every field of the register as the register model holds it, on the controls that show them.
void show_register(MainWindow& window, const ChipMap& chip, const RegisterLayout& layout);
// What a bound control's handler does: its field takes the signal's value and, when it changed,
// the field's register is written.
void write(MainWindow& window, int RegisterValues::*field, int signal_value);
// A build step's connections: each row's handler, then the chip's other connections.
std::vector<Connector> connectors(const std::vector<Binding>& rows, std::vector<Connector> others);
// The slider position whose list entry is `index` (the reverse of the slider-to-code rule).
int slider_position(int index, int entries);
}  // namespace FieldControls

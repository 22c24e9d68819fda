#pragma once
// The controller boards the tool can talk to, and the choice of the port from them.

#include "Serial_Class.h"

#include <QString>

#include <optional>
#include <vector>

namespace BoardPorts {
// Every supported board found now, with its hardware-id text: Arduino boards, the maker's
// boards, then the simulated boards that are running. The one place that asks the link layer.
std::vector<HardwarePort> supported();
// The explicit port when there is one, else the only board found; none or several throw a
// CtlError that names what was found.
QString choose(const std::optional<QString>& explicit_port, const std::vector<HardwarePort>& found);
}  // namespace BoardPorts

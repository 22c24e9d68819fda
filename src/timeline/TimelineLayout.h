#pragma once
// Where the timeline chart puts things, in its value units: the lanes at the bottom (one unit
// each, the strobe on top), the eight fault rows above them, the ADC band, the current band on
// top. Shared by the chart's construction, its drawing and its pointer.

#include "TimelineRecords.h"

namespace timeline::layout {

constexpr double kFaultBase = kLaneCount + 0.5;
constexpr double kAdcBase = kFaultBase + kFaultRows + 0.5;
constexpr double kAdcHeight = 4.0;
constexpr double kAdcLargest = 15.0;  // the converter's four bits
// A wider gap here: the current band's "0 mA" and the ADC band's "15" each keep their label.
constexpr double kCurrentBase = kAdcBase + kAdcHeight + 1.0;
constexpr double kCurrentHeight = 7.0;
constexpr double kTop = kCurrentBase + kCurrentHeight + 0.4;
constexpr double kCurrentStep = 250.0;  // mA between the current band's ticks

constexpr double lane_centre(Lane lane) { return kLaneCount - 1 - static_cast<int>(lane) + 0.5; }
constexpr double fault_centre(int row) { return kFaultBase + (kFaultRows - 1 - row) + 0.5; }

}  // namespace timeline::layout

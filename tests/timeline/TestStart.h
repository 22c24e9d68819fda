#pragma once
// The time the timeline tests start their records at, fixed so that expected texts never depend
// on today: 2026-01-02 00:00:00 UTC.

#include "TimelineRecords.h"

constexpr timeline::Millis T0 = 1767312000000;

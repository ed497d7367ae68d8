#pragma once
// Tests drive time with the simulated clock: every timer created while one
// exists ticks only when the test advances it.

#include "platform/SimulatedClock.h"

using TManualClock = TSimulatedClock;

#pragma once
// Everything a replay hands back once the recording has run through the VOX
// core: the span report on out with the speech each span would lose at the
// radio, then the CSV and the plot when asked for.

#include <iosfwd>

#include "replay/ReplayOptions.h"
#include "replay/SpeechLoss.h"
#include "replay/TickTrace.h"

// The settings the core ran with, for the plot's title.
struct TReplaySettings {
  int threshold = 0;
  int hangTimeMs = 0;
  int timeOutS = 0;  // 0: no transmit time-out
  TLeadSettings lead{};
};

// Throws EReplayInput when the CSV or the plot cannot be written.
void WriteReplayResults(const TTickTrace& trace, const TReplayOptions& options, const TReplaySettings& settings,
                        std::ostream& out);

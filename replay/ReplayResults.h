#pragma once
// Everything a replay hands back once the recording has run through the VOX
// core: the span report on out with the speech each span would lose at the
// radio and the suggested threshold and hang time (of the level meter), then
// the CSV and the plot when asked for.

#include <iosfwd>
#include <optional>
#include <string>

#include "replay/ReplayOptions.h"
#include "replay/SpeechLoss.h"
#include "replay/TickTrace.h"

// The settings the core ran with, for the plot's title.
struct TReplaySettings {
  int Threshold = 0;
  int HangTimeMs = 0;
  int TimeOutS = 0;  // 0: no transmit time-out
  TLeadSettings Lead{};
  std::optional<int> SpeechMarginDb{};  // keyed by the speech detector at this margin
};

// Throws EReplayInput when the CSV or the plot cannot be written.
void WriteReplayResults(const TTickTrace& trace, const TReplayOptions& options, const TReplaySettings& settings,
                        std::ostream& out);

// One line when the replay ran out a tick or more before the duration the
// recording's header claims (a file cut short, or a header that claims 2^31
// frames): "<path> ends after 3.000 s, though its header claims 8.500 s: the
// spans are of what was read". Empty when the recording was whole.
std::string ShortRecordingWarning(const std::string& path, double claimedS, const TTickTrace& trace);

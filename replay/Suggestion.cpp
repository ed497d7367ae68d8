/*
 * Proposes a threshold and a hang-time position for the level meter from one trace. It takes a
 * noise floor from the levels, puts the threshold a margin above it, then picks a hang time long
 * enough to bridge the short pauses that threshold leaves.
 */
#include "replay/Suggestion.h"

#include <algorithm>
#include <vector>

namespace {
constexpr int kMinMargin = 3;
constexpr int kLevelMax = 100;
constexpr double kFloorPercentile = 0.10;
constexpr int kStepMs = 10;
constexpr int kMsPerDelayStep = 20;
constexpr int kLongestBridgedPauseMs = 1000;
constexpr int kShortestHangMs = 200;
constexpr int kLongestDelay = kLongestBridgedPauseMs / kMsPerDelayStep;

int NoiseFloor(const TTickTrace& trace) {
  std::vector<int> levels;
  levels.reserve(trace.Records().size());
  for (const TTickRecord& record : trace.Records()) levels.push_back(record.Level);
  if (levels.empty()) return 0;
  // The index rounds down: 101 levels give index 10, and 5 levels give 0, the lowest. nth_element
  // then places that value without a full sort.
  const auto at = levels.begin() + std::ptrdiff_t(double(levels.size() - 1) * kFloorPercentile);
  std::nth_element(levels.begin(), at, levels.end());
  return *at;
}

// The longest run of steps below the threshold that lies between two steps
// at or above it and is shorter than 1 s.
int LongestShortPauseMs(const TTickTrace& trace, int threshold) {
  int longest = 0;
  int run = 0;
  // heard keeps silence before the first step at or above the threshold out of the pauses.
  // Trailing silence never ends in such a step, so it is not counted either.
  bool heard = false;
  for (const TTickRecord& record : trace.Records()) {
    if (record.Level >= threshold) {
      const int pauseMs = run * kStepMs;
      if (heard && pauseMs < kLongestBridgedPauseMs) longest = std::max(longest, pauseMs);
      heard = true;
      run = 0;
    } else {
      ++run;
    }
  }
  return longest;
}
}  // namespace

TSuggestion SuggestSettings(const TTickTrace& trace) {
  TSuggestion suggestion;
  suggestion.Floor = NoiseFloor(trace);
  // Example: floor 10 gives margin 5 and threshold 15; floor 2 gives margin 3 and threshold 5.
  const int margin = std::max(kMinMargin, suggestion.Floor / 2);
  suggestion.Threshold = std::clamp(suggestion.Floor + margin, 1, kLevelMax);
  const int hangMs = std::max(kShortestHangMs, LongestShortPauseMs(trace, suggestion.Threshold) + kStepMs);
  // Rounds up to whole 20 ms steps: a 390 ms pause gives hangMs 400 and delay 20. With no pause,
  // 200 ms gives 10. The clamp keeps the result within 1..50.
  suggestion.Delay = std::clamp((hangMs + kMsPerDelayStep - 1) / kMsPerDelayStep, 1, kLongestDelay);
  return suggestion;
}

std::string SuggestionLine(const TSuggestion& suggestion) {
  return "suggested: --gain " + std::to_string(suggestion.Threshold) + " --delay " + std::to_string(suggestion.Delay);
}

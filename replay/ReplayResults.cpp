#include "replay/ReplayResults.h"

#include <ostream>

#include "replay/LevelPlot.h"
#include "replay/OffscreenGui.h"
#include "replay/Suggestion.h"

void WriteReplayResults(const TTickTrace& trace, const TReplayOptions& options, const TReplaySettings& settings,
                        std::ostream& out) {
  WriteSpanReport(out, trace);
  const std::vector<TSpeechLoss> losses = SpeechLosses(trace, settings.lead);
  for (std::size_t i = 0; i < losses.size(); ++i) out << SpeechLossLine(i + 1, losses[i]) << '\n';
  // The suggestion is a threshold for the level meter: of no use to the speech detector.
  if (!settings.speechMarginDb) out << SuggestionLine(SuggestSettings(trace)) << '\n';
  out.flush();
  if (!options.csvPath.empty()) SaveCsv(trace, options.csvPath);
  if (!options.plotPath.empty()) {
    const TOffscreenGui gui;
    TLevelPlot plot(trace, TLevelPlot::Title(options.recording, settings.threshold, settings.hangTimeMs,
                                             settings.timeOutS, settings.speechMarginDb));
    plot.MarkLosses(losses);
    plot.Save(options.plotPath);
  }
}

std::string ShortRecordingWarning(const std::string& path, double claimedS, const TTickTrace& trace) {
  // The steps end with the last whole 441 samples, and a converted rate may
  // give a few samples fewer: only more than a whole step missing counts.
  constexpr double kStepS = 0.01;
  if (claimedS - trace.EndS() < 2 * kStepS - 1e-6) return {};
  return path + " ends after " + FixedText(trace.EndS(), 3) + " s, though its header claims " + FixedText(claimedS, 3) +
         " s: the spans are of what was read";
}

#include "replay/ReplayResults.h"

#include <ostream>

#include "replay/LevelPlot.h"
#include "replay/OffscreenGui.h"
#include "replay/Suggestion.h"

void WriteReplayResults(const TTickTrace& trace, const TReplayOptions& options, const TReplaySettings& settings,
                        std::ostream& out) {
  WriteSpanReport(out, trace);
  const std::vector<TSpeechLoss> losses = SpeechLosses(trace, settings.Lead);
  for (std::size_t i = 0; i < losses.size(); ++i) out << SpeechLossLine(i + 1, losses[i]) << '\n';
  // The suggestion is a threshold for the level meter: of no use to the speech detector.
  if (!settings.SpeechMarginDb) out << SuggestionLine(SuggestSettings(trace)) << '\n';
  out.flush();
  if (!options.CsvPath.empty()) SaveCsv(trace, options.CsvPath);
  if (!options.PlotPath.empty()) {
    const TOffscreenGui gui;
    TLevelPlot plot(trace, TLevelPlot::Title(options.Recording, settings.Threshold, settings.HangTimeMs,
                                             settings.TimeOutS, settings.SpeechMarginDb));
    plot.MarkLosses(losses);
    plot.Save(options.PlotPath);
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

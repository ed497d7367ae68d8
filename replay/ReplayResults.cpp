#include "replay/ReplayResults.h"

#include <ostream>

#include "replay/LevelPlot.h"
#include "replay/OffscreenGui.h"

void WriteReplayResults(const TTickTrace& trace, const TReplayOptions& options, const TReplaySettings& settings,
                        std::ostream& out) {
  WriteSpanReport(out, trace);
  const std::vector<TSpeechLoss> losses = SpeechLosses(trace, settings.lead);
  for (std::size_t i = 0; i < losses.size(); ++i) out << SpeechLossLine(i + 1, losses[i]) << '\n';
  out.flush();
  if (!options.csvPath.empty()) SaveCsv(trace, options.csvPath);
  if (!options.plotPath.empty()) {
    const TOffscreenGui gui;
    TLevelPlot plot(trace,
                    TLevelPlot::Title(options.recording, settings.threshold, settings.hangTimeMs, settings.timeOutS));
    plot.MarkLosses(losses);
    plot.Save(options.plotPath);
  }
}

#include "replay/ReplayResults.h"

#include <ostream>

#include "replay/LevelPlot.h"
#include "replay/OffscreenGui.h"

void WriteReplayResults(const TTickTrace& trace, const TReplayOptions& options, const TReplaySettings& settings,
                        std::ostream& out) {
  WriteSpanReport(out, trace);
  out.flush();
  if (!options.csvPath.empty()) SaveCsv(trace, options.csvPath);
  if (!options.plotPath.empty()) {
    const TOffscreenGui gui;
    const TLevelPlot plot(
        trace, TLevelPlot::Title(options.recording, settings.threshold, settings.hangTimeMs, settings.timeOutS));
    plot.Save(options.plotPath);
  }
}

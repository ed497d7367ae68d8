#include "replay/ReplayCommand.h"

#include <iostream>
#include <string>
#include <utility>

#include "replay/LevelPlot.h"
#include "replay/OffscreenGui.h"
#include "replay/ReplayError.h"
#include "replay/ReplayOptions.h"
#include "replay/ReplayResults.h"
#include "replay/ReplayRun.h"
#include "settings/ConfigPath.h"
#include "settings/SettingsSource.h"
#include "station/StationSettings.h"

int RunReplayCommand(const TCommandLine& line) {
  try {
    const TReplayOptions options{line.ReplayFile, line.Gain, line.Delay, line.CsvFile, line.PlotFile};
    if (!options.plotPath.empty()) TLevelPlot::CheckFileName(options.plotPath);
    const TSettingsSource source = CheckSettingsSource(line.Params, WorkingDirectory());
    if (!source.Readable()) throw EReplayInput(source.Problem);
    const std::string& settingsPath = source.Path;
    // The live program's settings, time-out included, or a long transmission
    // would be cut where the live program lets it run, or the other way round.
    // A value the live program would not take is reported as it reports it.
    const TStationSettings stored = ReadStationSettings(
        settingsPath, [](const std::string& message) { std::cerr << "talmo: " << message << '\n'; });
    TReplayRunSettings run;
    run.threshold = options.gain.value_or(stored.Vox.Gain);
    run.hangTimeMs = HangTimeOfDelay(options.delay.value_or(stored.Vox.Delay));
    run.timeOutS = static_cast<unsigned>(stored.Ptt.Timeout);

    TOffscreenGui gui;  // the plot's text needs a GUI application; no display
    TRecording recording(options.recording);
    const double claimedS = recording.ClaimedSeconds();
    const TTickTrace trace = RunReplay(std::move(recording), run);
    const std::string shortfall = ShortRecordingWarning(options.recording, claimedS, trace);
    if (!shortfall.empty()) std::cerr << "talmo: warning: " << shortfall << '\n';
    WriteReplayResults(trace, options,
                       {run.threshold, static_cast<int>(run.hangTimeMs), static_cast<int>(run.timeOutS)}, std::cout);
    return 0;
  } catch (const EReplayInput& error) {
    std::cerr << "talmo: " << error.what() << '\n';
    return kBadInputExitStatus;
  }
}

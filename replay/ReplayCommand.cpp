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
    const TReplayOptions options{.Recording = line.ReplayFile,
                                 .Threshold = line.Threshold,
                                 .Delay = line.Delay,
                                 .LeadMs = line.LeadMs,
                                 .TxUpMs = line.TxUpMs,
                                 .CsvPath = line.CsvFile,
                                 .PlotPath = line.PlotFile};
    if (!options.PlotPath.empty()) TLevelPlot::CheckFileName(options.PlotPath);
    const TSettingsSource source = CheckSettingsSource(line.Params, WorkingDirectory());
    if (!source.Readable()) throw EReplayInput(source.Problem);
    const std::string& settingsPath = source.Path;
    // The live program's settings, time-out included, or a long transmission
    // would be cut where the live program lets it run, or the other way round.
    // A value the live program would not take is reported as it reports it.
    const auto report = [](const std::string& message) { std::cerr << "talmo: " << message << '\n'; };
    const TStationSettings stored = ReadStationSettings(settingsPath, report);
    // The lead the live program would have: its LEAD when it passes the audio on, else none.
    const TPassThroughSettings& pass = stored.PassThrough;
    TReplayRunSettings run;
    run.Threshold = options.Threshold.value_or(stored.Vox.Threshold);
    run.HangTimeMs = HangTimeOfDelay(options.Delay.value_or(stored.Vox.Delay));
    run.TimeOutS = static_cast<unsigned>(stored.Ptt.Timeout);
    run.Detector = ParseDetector(line.Detector).value_or(stored.Detector.Detector);
    run.MarginDb = line.MarginDb.value_or(stored.Detector.MarginDb);
    const std::optional<int> speechMarginDb =
        run.Detector == TDetector::kSpeech ? std::optional<int>(run.MarginDb) : std::nullopt;

    TOffscreenGui gui;  // the plot's text needs a GUI application; no display
    TRecording recording(options.Recording);
    const double claimedS = recording.ClaimedSeconds();
    const TTickTrace trace = RunReplay(std::move(recording), run);
    const std::string shortfall = ShortRecordingWarning(options.Recording, claimedS, trace);
    if (!shortfall.empty()) std::cerr << "talmo: warning: " << shortfall << '\n';
    const TLeadSettings lead{options.LeadMs.value_or(pass.Output ? pass.LeadMs : 0),
                             options.TxUpMs.value_or(TLeadSettings::kDefaultTxUpMs)};
    WriteReplayResults(
        trace, options,
        {run.Threshold, static_cast<int>(run.HangTimeMs), static_cast<int>(run.TimeOutS), lead, speechMarginDb},
        std::cout);
    return 0;
  } catch (const EReplayInput& error) {
    std::cerr << "talmo: " << error.what() << '\n';
    return kBadInputExitStatus;
  }
}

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

namespace {
constexpr unsigned kMsPerDelayStep = 20;
}  // namespace

int RunReplayCommand(const TCommandLine& line) {
  try {
    const TReplayOptions options{.recording = line.ReplayFile,
                                 .gain = line.Gain,
                                 .delay = line.Delay,
                                 .leadMs = line.LeadMs,
                                 .txUpMs = line.TxUpMs,
                                 .csvPath = line.CsvFile,
                                 .plotPath = line.PlotFile};
    if (!options.plotPath.empty()) TLevelPlot::CheckFileName(options.plotPath);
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
    run.threshold = options.gain.value_or(stored.Vox.Gain);
    run.hangTimeMs = HangTimeOfDelay(options.delay.value_or(stored.Vox.Delay));
    run.timeOutS = static_cast<unsigned>(stored.Ptt.Timeout);
    run.detector = ParseDetector(line.Detector).value_or(stored.Detector.Detector);
    run.marginDb = line.MarginDb.value_or(stored.Detector.MarginDb);
    const std::optional<int> speechMarginDb =
        run.detector == TDetector::kSpeech ? std::optional<int>(run.marginDb) : std::nullopt;

    TOffscreenGui gui;  // the plot's text needs a GUI application; no display
    TRecording recording(options.recording);
    const double claimedS = recording.ClaimedSeconds();
    const TTickTrace trace = RunReplay(std::move(recording), run);
    const std::string shortfall = ShortRecordingWarning(options.recording, claimedS, trace);
    if (!shortfall.empty()) std::cerr << "talmo: warning: " << shortfall << '\n';
    const TLeadSettings lead{options.leadMs.value_or(pass.Output ? pass.LeadMs : 0),
                             options.txUpMs.value_or(TLeadSettings::kDefaultTxUpMs)};
    WriteReplayResults(
        trace, options,
        {run.threshold, static_cast<int>(run.hangTimeMs), static_cast<int>(run.timeOutS), lead, speechMarginDb},
        std::cout);
    return 0;
  } catch (const EReplayInput& error) {
    std::cerr << "talmo: " << error.what() << '\n';
    return kBadInputExitStatus;
  }
}

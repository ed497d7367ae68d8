#include "replay/ReplayCommand.h"

#include <iostream>

#include "replay/LevelPlot.h"
#include "replay/OffscreenGui.h"
#include "replay/ReplayError.h"
#include "replay/ReplayOptions.h"
#include "replay/ReplayResults.h"
#include "replay/ReplayRun.h"
#include "platform/IniFile.h"
#include "ptt/PttSettings.h"
#include "settings/ConfigPath.h"
#include "settings/VoxSettings.h"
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
    const std::string settingsPath = ConfigFilePath(line.Params, WorkingDirectory());
    const TVoxSettings stored = ReadVoxSettings(settingsPath);
    // The live program's time-out too, or a long transmission would be cut
    // where the live program lets it run, or the other way round. A value the
    // live program would not take is reported as it reports it.
    const auto report = [](const std::string& message) { std::cerr << "talmo: " << message << '\n'; };
    const TPttSettings ptt = ReadPttSettings(TIniFile(settingsPath), report);
    // The lead the live program would have: its LEAD when it passes the audio on, else none.
    const TPassThroughSettings pass = ReadPassThroughSettings(TIniFile(settingsPath), report);
    TReplayRunSettings run;
    run.threshold = options.gain.value_or(stored.Gain);
    run.hangTimeMs = static_cast<unsigned>(options.delay.value_or(stored.Delay)) * kMsPerDelayStep;
    run.timeOutS = static_cast<unsigned>(ptt.Timeout);

    TOffscreenGui gui;  // the plot's text needs a GUI application; no display
    const TTickTrace trace = RunReplay(TRecording(options.recording), run);
    const TLeadSettings lead{options.leadMs.value_or(pass.Output ? pass.LeadMs : 0),
                             options.txUpMs.value_or(TLeadSettings::kDefaultTxUpMs)};
    WriteReplayResults(trace, options,
                       {run.threshold, static_cast<int>(run.hangTimeMs), static_cast<int>(run.timeOutS), lead},
                       std::cout);
    return 0;
  } catch (const EReplayInput& error) {
    std::cerr << "talmo: " << error.what() << '\n';
    return kBadInputExitStatus;
  }
}

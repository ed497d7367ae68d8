// Program entry: the long options pick the front end (the window, the
// service, the replay, the keying checks); what remains is the "-F" rule's.
#include <cstdio>
#include <string>

#include "audio/AudioDeviceList.h"
#include "replay/ReplayCommand.h"
#include "service/ServiceCommand.h"
#include "settings/CommandLine.h"
#include "settings/ConfigPath.h"
#include "shell/DisplayCheck.h"
#include "shell/WindowCommand.h"
#include "stats/StatsReport.h"

namespace {
constexpr const char* kProgram = "talmo";
constexpr const char* kVersion = "talmo " TALMO_VERSION;
}  // namespace

int main(int argc, char** argv) {
  TCommandLine line;
  try {
    line = ParseCommandLine(CommandLineParameters(argc, argv));
  } catch (const ECommandLine& error) {
    std::fprintf(stderr, "%s: %s\n%s", kProgram, error.Message.c_str(), UsageText(kProgram).c_str());
    return 2;
  }
  using TMode = TCommandLine::TMode;
  switch (line.Mode) {
    case TMode::kHelp: std::fputs(UsageText(kProgram).c_str(), stdout); return 0;
    case TMode::kVersion: std::puts(kVersion); return 0;
    case TMode::kHeadless: return RunHeadless(argc, argv, line);
    case TMode::kReleasePtt: return ReleasePtt(line);
    case TMode::kReplay: return RunReplayCommand(line);
    case TMode::kListDevices:
      for (const std::string& text : AudioDeviceListLines(ListAudioDevices())) std::puts(text.c_str());
      // Then where the audio can go on to the radio, each as OUTPUT= takes it.
      for (const std::string& text : AudioDeviceListLines(ListAudioOutputs(), "OUTPUT=")) std::puts(text.c_str());
      return 0;
    case TMode::kTestPtt: return TestPtt(line);
    case TMode::kStats: return PrintStats(ConfigFilePath(line.Params, WorkingDirectory()));
    case TMode::kWindow: break;
  }
  if (NoDisplayNamed()) {
    std::fprintf(stderr, "%s: %s\n", kProgram, kNoDisplayText);
    return 1;
  }
  return RunWindow(argc, argv, line);
}

#pragma once
// The replay's command line:
//   talmo --replay FILE [-F file] [--gain N] [--delay N] [--csv OUT.csv] [--plot OUT.png|OUT.svg]
// --gain and --delay stand in for the configuration's GAIN and DELAY: the
// threshold and the hang time's track bar position, each 0 to 100.

#include <optional>
#include <string>
#include <vector>

struct TReplayOptions {
  std::string recording{};
  std::string configFile{};  // empty: the usual configuration file
  std::optional<int> gain{};
  std::optional<int> delay{};
  std::string csvPath{};   // empty: no CSV
  std::string plotPath{};  // empty: no plot
};

extern const char* const kReplayUsage;

// Whether the command line asks for a replay rather than the window.
bool AsksForReplay(const std::vector<std::string>& args);
// args without the program's name, in any order. Throws EReplayInput naming
// the option at fault, with the usage line for a missing or unknown one.
TReplayOptions ParseReplayOptions(const std::vector<std::string>& args);

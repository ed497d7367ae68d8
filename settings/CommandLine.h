#pragma once
// The command line: the long options pick a front end and its values; they are
// taken out first, and what remains follows the settings-file rule, where
// "-F" and a file name pick the settings file.

#include <optional>
#include <string>
#include <vector>

struct TCommandLine {
  enum class TMode { kWindow, kHeadless, kReplay, kReleasePtt, kTestPtt, kListDevices, kStats, kHelp, kVersion };
  TMode Mode = TMode::kWindow;

  std::string ReplayFile;        // --replay FILE
  std::optional<int> Threshold;  // --gain N, 0..100
  std::optional<int> Delay;      // --delay N, 0..100
  std::string Detector;          // --detector level|speech (empty: the settings file's)
  std::optional<int> MarginDb;   // --margin DB, 0..100
  std::optional<int> LeadMs;     // --lead MS, 0..1000
  std::optional<int> TxUpMs;     // --tx-up MS, 0..2000
  std::string CsvFile;           // --csv OUT.csv
  std::string PlotFile;          // --plot OUT.png|OUT.svg
  int TestPttSeconds = 0;        // --test-ptt SECONDS, 1..10
  std::string WebListen;         // --web ADDR:PORT: [WEB] LISTEN for this run (window, headless)

  // What is left for the "-F" rule, in order.
  std::vector<std::string> Params;
};

// A command line that cannot be taken: the message says why; the usage follows it.
struct ECommandLine {
  std::string Message;
};

// Parses the parameters after the program's name. Throws ECommandLine.
TCommandLine ParseCommandLine(const std::vector<std::string>& params);

// The usage text, every option on a line of its own.
std::string UsageText(const std::string& program);

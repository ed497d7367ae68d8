/*
 * Turns the replay's command-line words into TReplayOptions in one pass from the front. Each
 * option takes the word after it as its value, and any word it does not know stops the parse.
 * Every refusal is thrown as EReplayInput, whose message the front end shows the user. A missing
 * value, an unknown word or a missing recording adds the usage line; a bad number does not.
 */
#include "replay/ReplayOptions.h"

#include <algorithm>
#include <charconv>

#include "replay/LevelPlot.h"
#include "replay/ReplayError.h"

const char* const kReplayUsage =
    "usage: talmo --replay FILE [-F file] [--gain N] [--delay N] [--csv OUT.csv] [--plot OUT.png|OUT.svg]";

namespace {
constexpr int kLowestPosition = 0;
constexpr int kHighestPosition = 100;

// withUsage puts the usage text on its own line after the reason, for mistakes in how the command
// was written rather than in a value.
[[noreturn]] void Refuse(const std::string& reason, bool withUsage = false) {
  throw EReplayInput(withUsage ? reason + "\n" + kReplayUsage : reason);
}

int Position(const std::string& option, const std::string& text, const std::string& meaning) {
  int value = 0;
  // from_chars stops at the first character it cannot parse: "12x" leaves end at the "x" and is
  // refused, and "+5" or " 5" fail to parse at all. "-3" parses and is then refused by the range
  // check. A number too large for int gives an error.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size())
    Refuse(option + " " + text + " is not a whole number; " + meaning);
  if (value < kLowestPosition || value > kHighestPosition) Refuse(option + " " + text + " is out of range; " + meaning);
  return value;
}
}  // namespace

bool AsksForReplay(const std::vector<std::string>& args) {
  return std::find(args.begin(), args.end(), "--replay") != args.end();
}

TReplayOptions ParseReplayOptions(const std::vector<std::string>& args) {
  TReplayOptions options;
  bool haveRecording = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& option = args[i];
    // The lambda moves i onto the value it returns, so the loop's own ++i lands on the next
    // option. Asked at the last word, it refuses instead.
    auto value = [&](const char* what) -> const std::string& {
      if (i + 1 >= args.size()) Refuse(option + " needs " + what, true);
      return args[++i];
    };
    if (option == "--replay") {
      options.recording = value("a recording");
      haveRecording = true;
    } else if (option == "-F" || option == "-f") {
      options.configFile = value("a configuration file");
    } else if (option == "--gain") {
      options.gain = Position(option, value("a threshold"), "the threshold runs from 0 to 100");
    } else if (option == "--delay") {
      options.delay = Position(option, value("a hang time"), "the hang time runs from 0 to 100 (steps of 20 ms)");
    } else if (option == "--csv") {
      options.csvPath = value("a file name");
    } else if (option == "--plot") {
      options.plotPath = value("a file name");
      // The plot name is checked as soon as it is read, while the options are parsed, rather than
      // when the plot is written.
      TLevelPlot::CheckFileName(options.plotPath);
    } else {
      Refuse("Unknown option " + option, true);
    }
  }
  // A later --replay replaces an earlier one. An empty name, as from --replay "", is refused like
  // no --replay at all.
  if (!haveRecording || options.recording.empty()) Refuse("--replay needs a recording", true);
  return options;
}

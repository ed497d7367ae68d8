/*
 * Turns the parameters after the program's name into a TCommandLine in one pass. Each parameter
 * starting with "--" either picks a mode from the table, picks a mode and takes the following
 * parameter as its value, or only sets a value; every other parameter is kept in order for the
 * settings-file rule. SetMode allows one mode per line, and the checks after the loop reject
 * values given with a mode they do not belong to. Every refusal is an ECommandLine whose message
 * names the option.
 */
#include "settings/CommandLine.h"

#include "settings/TextHelpers.h"
#include "settings/WebSettings.h"

namespace {

using TMode = TCommandLine::TMode;

constexpr int kMaxTestPttSeconds = 10;

struct TModeOption {
  const char* Name;
  TMode Mode;
};
// Only the modes that take no value are here; --replay and --test-ptt also read a value, so the
// chain below handles them.
constexpr TModeOption kModeOptions[] = {
    {"--headless", TMode::kHeadless},
    {"--release-ptt", TMode::kReleasePtt},
    {"--list-devices", TMode::kListDevices},
    {"--stats", TMode::kStats},
    {"--help", TMode::kHelp},
    {"--version", TMode::kVersion},
};

// unit: what one counts, e.g. " of 20 ms steps" (empty: a plain number).
int NumberIn(const std::string& option, const std::string& text, int low, int high, const std::string& unit = {}) {
  // A text that WholeNumber does not take fails like one out of range: NumberIn("--margin", "150",
  // 0, 100, " of dB") throws "--margin takes a whole number of dB from 0 to 100, not \"150\"".
  const std::optional<int> value = WholeNumber(text);
  if (!value || *value < low || *value > high)
    throw ECommandLine{option + " takes a whole number" + unit + " from " + std::to_string(low) + " to " +
                       std::to_string(high) + ", not \"" + text + "\""};
  return *value;
}

// Walks the parameter list once with a cursor. ValueOf takes the next parameter whatever it looks
// like, so in "--gain --delay 5" the text "--delay" becomes the gain's value and then fails
// NumberIn.
class TReader {
 public:
  explicit TReader(const std::vector<std::string>& params) : params_(params) {}
  bool Done() const { return next_ >= params_.size(); }
  const std::string& Next() { return params_[next_++]; }
  const std::string& ValueOf(const std::string& option) {
    if (Done()) throw ECommandLine{option + " needs a value"};
    return Next();
  }

 private:
  // A reference, so the vector must outlive the reader; ParseCommandLine passes its own argument.
  const std::vector<std::string>& params_;
  std::size_t next_ = 0;
};

// kWindow is the default and so stands for "no mode yet". The same mode twice passes ("--stats
// --stats"), but two different ones throw ("--stats --help").
void SetMode(TCommandLine& line, TMode mode, const std::string& option) {
  if (line.Mode != TMode::kWindow && line.Mode != mode)
    throw ECommandLine{option + " cannot be combined with another mode"};
  line.Mode = mode;
}

}  // namespace

TCommandLine ParseCommandLine(const std::vector<std::string>& params) {
  TCommandLine line;
  TReader reader(params);
  while (!reader.Done()) {
    const std::string& param = reader.Next();
    // A prefix test: only "--" options are handled here, so "-F" and its file name go to Params
    // unchanged, in their order.
    if (param.rfind("--", 0) != 0) {
      line.Params.push_back(param);
      continue;
    }
    bool isMode = false;
    // The loop has no break, but the names are distinct, so at most one entry matches.
    for (const TModeOption& option : kModeOptions) {
      if (param == option.Name) {
        SetMode(line, option.Mode, param);
        isMode = true;
      }
    }
    if (isMode) continue;
    if (param == "--replay") {
      SetMode(line, TMode::kReplay, param);
      line.ReplayFile = reader.ValueOf(param);
    } else if (param == "--test-ptt") {
      SetMode(line, TMode::kTestPtt, param);
      line.TestPttSeconds = NumberIn(param, reader.ValueOf(param), 1, kMaxTestPttSeconds);
    } else if (param == "--gain") {
      line.Threshold = NumberIn(param, reader.ValueOf(param), 0, 100);
    } else if (param == "--delay") {
      line.Delay = NumberIn(param, reader.ValueOf(param), 0, 100, " of 20 ms steps");
    } else if (param == "--detector") {
      line.Detector = reader.ValueOf(param);
      if (line.Detector != "level" && line.Detector != "speech")
        throw ECommandLine{"--detector takes level or speech, not \"" + line.Detector + "\""};
    } else if (param == "--margin") {
      line.MarginDb = NumberIn(param, reader.ValueOf(param), 0, 100, " of dB");
    } else if (param == "--web") {
      line.WebListen = reader.ValueOf(param);
      if (!ParseListenAddress(line.WebListen))
        throw ECommandLine{"--web takes ADDR:PORT (127.0.0.1:8073, [::1]:8073, 0.0.0.0:8073), not \"" + line.WebListen +
                           "\""};
    } else if (param == "--lead") {
      line.LeadMs = NumberIn(param, reader.ValueOf(param), 0, 1000);
    } else if (param == "--tx-up") {
      line.TxUpMs = NumberIn(param, reader.ValueOf(param), 0, 2000);
    } else if (param == "--csv") {
      line.CsvFile = reader.ValueOf(param);
    } else if (param == "--plot") {
      line.PlotFile = reader.ValueOf(param);
    } else {
      throw ECommandLine{"unknown option " + param};
    }
  }
  // The numbers are optionals, so a given value counts even when it is 0: "--gain 0" without
  // --replay is refused.
  const bool replayValues = line.Threshold || line.Delay || !line.Detector.empty() || line.MarginDb || line.LeadMs ||
                            line.TxUpMs || !line.CsvFile.empty() || !line.PlotFile.empty();
  if (replayValues && line.Mode != TMode::kReplay)
    throw ECommandLine{"--gain, --delay, --detector, --margin, --lead, --tx-up, --csv and --plot go with --replay"};
  if (!line.WebListen.empty() && line.Mode != TMode::kWindow && line.Mode != TMode::kHeadless)
    throw ECommandLine{"--web goes with the window or --headless"};
  return line;
}

// The program's name begins every usage line; the options that take the settings file show it as
// [-F file].
std::string UsageText(const std::string& program) {
  return "Usage: " + program +
         " [-F file] [--web ADDR:PORT]  the window\n"
         "       " +
         program +
         " --headless [-F file] [--web ADDR:PORT]  the VOX without a window, as a service\n"
         "       " +
         program +
         " --replay FILE [-F file] [--gain N] [--delay N] [--csv OUT.csv] [--plot OUT.png|OUT.svg]\n"
         "                    [--lead MS] [--tx-up MS] [--detector level|speech] [--margin DB]\n"
         "                                     where a recording would key, as text, table and picture, and how\n"
         "                                     much speech a radio that takes MS to switch would lose\n"
         "       " +
         program +
         " --release-ptt [-F file]   put the keying output in its idle state\n"
         "       " +
         program +
         " --test-ptt SECONDS [-F file]  key the output for 1 to 10 seconds\n"
         "       " +
         program +
         " --list-devices            the sound devices [AUDIO] DEVICE and OUTPUT can name\n"
         "       " +
         program +
         " --stats [-F file]         transmit time and counts of the last 7 days\n"
         "       " +
         program +
         " --help | --version\n"
         "-F file: the settings file in the working folder (TALMO.INI when not given).\n"
         "--web ADDR:PORT: the web page and API listen there for this run, in place of [WEB] LISTEN.\n";
}

/*
 * Reads and writes section [PTT]. TPttReader reads each key once as text, matches words against
 * small tables without regard to letter case, and checks numbers with a validity function; on a
 * bad value it reports one line and keeps the default. The same word tables turn values back into
 * text for PttSettingsValues and PttSettingsEntries, so reading and writing use one spelling. The
 * accepted ranges and the defaults come from the header's constants and the TPttSettings
 * initializers.
 */
#include "ptt/PttSettings.h"

#include <algorithm>
#include <optional>

#include "platform/TextCase.h"
#include "settings/TextHelpers.h"

namespace {

template <class T>
struct TWord {
  const char* Text;
  T Value;
};

// The order of the entries sets the order of the words in error messages, and the first entry is
// what WordOf answers for a value missing from the table.
constexpr TWord<TPttMethod> kMethodWords[] = {{"SERIAL", TPttMethod::kSerial},
                                              {"CM108", TPttMethod::kCm108},
                                              {"CAT", TPttMethod::kCat},
                                              {"NONE", TPttMethod::kNone}};

constexpr TWord<TLineRole> kRoleWords[] = {
    {"PTT", TLineRole::kPtt}, {"PTT-LOW", TLineRole::kPttLow}, {"HIGH", TLineRole::kHigh}, {"LOW", TLineRole::kLow}};

template <class T, std::size_t N>
std::string WordOf(const TWord<T> (&words)[N], T value) {
  for (const auto& word : words)
    if (word.Value == value) return word.Text;
  return words[0].Text;
}

template <class T, std::size_t N>
std::string WordList(const TWord<T> (&words)[N]) {
  std::string list;
  // Joins the words with commas and a final "or": the method table gives "SERIAL, CM108, CAT or
  // NONE", and a one-entry table gives just its word.
  for (std::size_t i = 0; i < N; ++i) list += (i == 0 ? "" : i + 1 == N ? " or " : ", ") + std::string(words[i].Text);
  return list;
}

bool IsCatRate(int rate) { return std::find(kCatRates.begin(), kCatRates.end(), rate) != kCatRates.end(); }

// One read of the section: each key is read once, so an invalid value is
// reported once.
class TPttReader {
 public:
  TPttReader(const TIniFile& ini, const TSettingsReport& report) : fIni_(ini), fReport_(report) {}

  template <class T, std::size_t N>
  T Word(const char* key, const TWord<T> (&words)[N], T fallback) {
    const std::string text = fIni_.ReadString(kPttSection, key, "");
    if (text.empty()) return fallback;
    for (const auto& word : words)
      if (SameTextIgnoringCase(text, word.Text)) return word.Value;
    // The message names the accepted words and the fallback's own word, e.g. DTR=UP gives
    // "Settings: [PTT] DTR=UP is not valid (PTT, PTT-LOW, HIGH or LOW); using PTT".
    Invalid(key, text, WordList(words), WordOf(words, fallback));
    return fallback;
  }

  int Number(const char* key, bool (*isValid)(int), const std::string& expected, int fallback) {
    const std::string text = fIni_.ReadString(kPttSection, key, "");
    if (text.empty()) return fallback;
    // When the text is not a whole number, or the number fails isValid, both cases give the same
    // report; e.g. CM108GPIO=9 is outside 1 to 8 and gives "using 3".
    const std::optional<int> number = WholeNumber(text);
    if (number && isValid(*number)) return *number;
    Invalid(key, text, expected, std::to_string(fallback));
    return fallback;
  }

  std::string Cm108Device(const std::string& fallback) {
    const std::string text = fIni_.ReadString(kPttSection, "CM108DEVICE", "");
    if (text.empty()) return fallback;
    // Any letter case of AUTO is stored as the exact constant, because IsValidCm108Device accepts
    // AUTO only as written there.
    if (SameTextIgnoringCase(text, kCm108AutoDevice)) return kCm108AutoDevice;
    if (IsValidCm108Device(text)) return text;
    Invalid("CM108DEVICE", text, "AUTO or a /dev/hidraw device", fallback);
    return fallback;
  }

  std::string Text(const char* key, const std::string& fallback) {
    const std::string text = fIni_.ReadString(kPttSection, key, "");
    return text.empty() ? fallback : text;
  }

 private:
  void Invalid(const char* key, const std::string& text, const std::string& expected, const std::string& used) {
    // An empty report function silences the message, but the fallback is used all the same.
    if (fReport_)
      fReport_("Settings: [PTT] " + std::string(key) + "=" + text + " is not valid (" + expected + "); using " + used);
  }

  const TIniFile& fIni_;
  const TSettingsReport& fReport_;
};

std::string RangeText(int min, int max) {
  return "a whole number from " + std::to_string(min) + " to " + std::to_string(max);
}

std::string RatesText() {
  std::string list = "one of";
  for (int rate : kCatRates) {
    list += ' ';
    list += std::to_string(rate);
  }
  return list;
}

}  // namespace

std::string MethodWord(TPttMethod method) { return WordOf(kMethodWords, method); }

std::string RoleWord(TLineRole role) { return WordOf(kRoleWords, role); }

bool IsValidCm108Device(const std::string& device) {
  const std::string_view prefix = "/dev/hidraw";
  // The path must be longer than the prefix, so "/dev/hidraw" alone is rejected while
  // "/dev/hidraw0" passes.
  return device == kCm108AutoDevice || (device.size() > prefix.size() && device.starts_with(prefix));
}

bool IsValidTimeout(int seconds) {
  return seconds == kTimeoutOff || (seconds >= kTimeoutMin && seconds <= kTimeoutMax);
}

TPttSettings ReadPttSettings(const TIniFile& ini, const TSettingsReport& report) {
  // A default-constructed TPttSettings supplies each key's fallback, so the defaults are kept only
  // in the struct's initializers.
  const TPttSettings defaults;
  TPttReader read(ini, report);
  TPttSettings s;
  s.Method = read.Word("METHOD", kMethodWords, defaults.Method);
  s.DTR = read.Word("DTR", kRoleWords, defaults.DTR);
  s.RTS = read.Word("RTS", kRoleWords, defaults.RTS);
  s.Cm108Device = read.Cm108Device(defaults.Cm108Device);
  // The lambdas capture nothing, so they convert to the plain bool(int) function pointer that
  // Number takes.
  s.Cm108Gpio = read.Number(
      "CM108GPIO", [](int n) { return n >= kCm108GpioMin && n <= kCm108GpioMax; },
      RangeText(kCm108GpioMin, kCm108GpioMax), defaults.Cm108Gpio);
  s.CatModel = read.Number(
      "CATMODEL", [](int n) { return n >= kCatModelMin && n <= kCatModelMax; }, "a Hamlib model number",
      defaults.CatModel);
  s.CatPort = read.Text("CATPORT", defaults.CatPort);
  s.CatRate = read.Number("CATRATE", IsCatRate, RatesText(), defaults.CatRate);
  s.Timeout =
      read.Number("TIMEOUT", IsValidTimeout, "0 for off, or " + RangeText(kTimeoutMin, kTimeoutMax), defaults.Timeout);
  return s;
}

// This order is the order in which the keys are written back to the section.
std::vector<std::pair<std::string, std::string>> PttSettingsValues(const TPttSettings& settings) {
  return {
      {"METHOD", MethodWord(settings.Method)},
      {"DTR", RoleWord(settings.DTR)},
      {"RTS", RoleWord(settings.RTS)},
      {"CM108DEVICE", settings.Cm108Device},
      {"CM108GPIO", std::to_string(settings.Cm108Gpio)},
      {"CATMODEL", std::to_string(settings.CatModel)},
      {"CATPORT", settings.CatPort},
      {"CATRATE", std::to_string(settings.CatRate)},
      {"TIMEOUT", std::to_string(settings.Timeout)},
  };
}

std::vector<TIniEntry> PttSettingsEntries(const TPttSettings& settings) {
  std::vector<TIniEntry> entries;
  for (auto& [key, value] : PttSettingsValues(settings)) entries.push_back({kPttSection, key, value});
  return entries;
}

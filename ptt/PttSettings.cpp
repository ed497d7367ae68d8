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

constexpr TWord<TPttMethod> kMethodWords[] = {{"SERIAL", TPttMethod::kSerial},
                                              {"CM108", TPttMethod::kCm108},
                                              {"CAT", TPttMethod::kCat},
                                              {"NONE", TPttMethod::kNone}};

constexpr TWord<TLineRole> kRoleWords[] = {
    {"PTT", TLineRole::kPtt}, {"PTT-LOW", TLineRole::kPttLow}, {"HIGH", TLineRole::kHigh}, {"LOW", TLineRole::kLow}};

template <class T, std::size_t N>
std::string WordOf(const TWord<T> (&Words)[N], T Value) {
  for (const auto& word : Words)
    if (word.Value == Value) return word.Text;
  return Words[0].Text;
}

template <class T, std::size_t N>
std::string WordList(const TWord<T> (&Words)[N]) {
  std::string list;
  for (std::size_t i = 0; i < N; ++i) list += (i == 0 ? "" : i + 1 == N ? " or " : ", ") + std::string(Words[i].Text);
  return list;
}

bool IsCatRate(int Rate) { return std::find(kCatRates.begin(), kCatRates.end(), Rate) != kCatRates.end(); }

// One read of the section: each key is read once, so an invalid value is
// reported once.
class TPttReader {
 public:
  TPttReader(const TIniFile& Ini, const TSettingsReport& Report) : FIni(Ini), FReport(Report) {}

  template <class T, std::size_t N>
  T Word(const char* Key, const TWord<T> (&Words)[N], T Default) {
    const std::string text = FIni.ReadString(kPttSection, Key, "");
    if (text.empty()) return Default;
    for (const auto& word : Words)
      if (SameTextIgnoringCase(text, word.Text)) return word.Value;
    Invalid(Key, text, WordList(Words), WordOf(Words, Default));
    return Default;
  }

  int Number(const char* Key, bool (*IsValid)(int), const std::string& Expected, int Default) {
    const std::string text = FIni.ReadString(kPttSection, Key, "");
    if (text.empty()) return Default;
    const std::optional<int> number = WholeNumber(text);
    if (number && IsValid(*number)) return *number;
    Invalid(Key, text, Expected, std::to_string(Default));
    return Default;
  }

  std::string Cm108Device(const std::string& Default) {
    const std::string text = FIni.ReadString(kPttSection, "CM108DEVICE", "");
    if (text.empty()) return Default;
    if (SameTextIgnoringCase(text, kCm108AutoDevice)) return kCm108AutoDevice;
    if (IsValidCm108Device(text)) return text;
    Invalid("CM108DEVICE", text, "AUTO or a /dev/hidraw device", Default);
    return Default;
  }

  std::string Text(const char* Key, const std::string& Default) {
    const std::string text = FIni.ReadString(kPttSection, Key, "");
    return text.empty() ? Default : text;
  }

 private:
  void Invalid(const char* Key, const std::string& Text, const std::string& Expected, const std::string& Used) {
    if (FReport)
      FReport("Settings: [PTT] " + std::string(Key) + "=" + Text + " is not valid (" + Expected + "); using " + Used);
  }

  const TIniFile& FIni;
  const TSettingsReport& FReport;
};

std::string RangeText(int Min, int Max) {
  return "a whole number from " + std::to_string(Min) + " to " + std::to_string(Max);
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

std::string MethodWord(TPttMethod Method) { return WordOf(kMethodWords, Method); }

std::string RoleWord(TLineRole Role) { return WordOf(kRoleWords, Role); }

bool IsValidCm108Device(const std::string& Device) {
  const std::string_view prefix = "/dev/hidraw";
  return Device == kCm108AutoDevice || (Device.size() > prefix.size() && Device.starts_with(prefix));
}

bool IsValidTimeout(int Seconds) {
  return Seconds == kTimeoutOff || (Seconds >= kTimeoutMin && Seconds <= kTimeoutMax);
}

TPttSettings ReadPttSettings(const TIniFile& Ini, const TSettingsReport& Report) {
  const TPttSettings defaults;
  TPttReader read(Ini, Report);
  TPttSettings s;
  s.Method = read.Word("METHOD", kMethodWords, defaults.Method);
  s.DTR = read.Word("DTR", kRoleWords, defaults.DTR);
  s.RTS = read.Word("RTS", kRoleWords, defaults.RTS);
  s.Cm108Device = read.Cm108Device(defaults.Cm108Device);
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

std::vector<std::pair<std::string, std::string>> PttSettingsValues(const TPttSettings& Settings) {
  return {
      {"METHOD", MethodWord(Settings.Method)},
      {"DTR", RoleWord(Settings.DTR)},
      {"RTS", RoleWord(Settings.RTS)},
      {"CM108DEVICE", Settings.Cm108Device},
      {"CM108GPIO", std::to_string(Settings.Cm108Gpio)},
      {"CATMODEL", std::to_string(Settings.CatModel)},
      {"CATPORT", Settings.CatPort},
      {"CATRATE", std::to_string(Settings.CatRate)},
      {"TIMEOUT", std::to_string(Settings.Timeout)},
  };
}

std::vector<TIniEntry> PttSettingsEntries(const TPttSettings& Settings) {
  std::vector<TIniEntry> entries;
  for (auto& [key, value] : PttSettingsValues(Settings)) entries.push_back({kPttSection, key, value});
  return entries;
}

#include "station/StationSettings.h"

#include "settings/TextHelpers.h"

namespace {
constexpr const char* kOutputKey = "OUTPUT";
constexpr const char* kLeadKey = "LEAD";
constexpr const char* kLevelKey = "OUTLEVEL";

// A whole number within [low, high]; an empty or missing key gives the
// default silently, anything else not valid gives it with one line.
int ReadNumber(const TIniFile& iniFile, const char* key, int low, int high, int fallback,
               const TSettingsReport& report) {
  const std::string text = iniFile.ReadString(kAudioSection, key, "");
  if (text.empty()) return fallback;
  const std::optional<int> number = WholeNumber(text);
  if (number && *number >= low && *number <= high) return *number;
  if (report)
    report("Settings: [" + std::string(kAudioSection) + "] " + key + "=" + text +
           " is not valid (a whole number from " + std::to_string(low) + " to " + std::to_string(high) + "); using " +
           std::to_string(fallback));
  return fallback;
}
}  // namespace

TStationSettings ReadStationSettings(const std::string& iniFileName, const TSettingsReport& report) {
  TStationSettings settings;
  settings.IniFileName = iniFileName;
  settings.Vox = ReadVoxSettings(iniFileName);
  const TIniFile iniFile(iniFileName);
  settings.Ptt = ReadPttSettings(iniFile, report);
  settings.Device = ReadAudioDevice(iniFile);
  settings.Web = ReadWebSettings(iniFile);
  settings.PassThrough = ReadPassThroughSettings(iniFile, report);
  return settings;
}

std::vector<TIniEntry> MoreSettingsEntries(const TStationSettings& settings) {
  std::vector<TIniEntry> more = PttSettingsEntries(settings.Ptt);
  more.push_back(AudioDeviceSetting(settings.Device));
  for (TIniEntry& entry : PassThroughEntries(settings.PassThrough)) more.push_back(std::move(entry));
  return more;
}

TAudioDevice ReadAudioDevice(const TIniFile& iniFile) {
  return ParseAudioDevice(iniFile.ReadString(kAudioSection, kAudioDeviceKey, "DEFAULT"));
}

TIniEntry AudioDeviceSetting(const TAudioDevice& device) {
  return {kAudioSection, kAudioDeviceKey, AudioDeviceValue(device)};
}

TPassThroughSettings ReadPassThroughSettings(const TIniFile& iniFile, const TSettingsReport& report) {
  using T = TPassThroughSettings;
  T settings;
  settings.Output = ParseAudioOutput(iniFile.ReadString(kAudioSection, kOutputKey, kNoAudioOutput));
  settings.LeadMs = ReadNumber(iniFile, kLeadKey, T::kLeadMin, T::kLeadMax, T::kDefaultLeadMs, report);
  settings.LevelDb = ReadNumber(iniFile, kLevelKey, T::kLevelMin, T::kLevelMax, T::kDefaultLevelDb, report);
  return settings;
}

std::vector<TIniEntry> PassThroughEntries(const TPassThroughSettings& settings) {
  return {{kAudioSection, kOutputKey, AudioOutputValue(settings.Output)},
          {kAudioSection, kLeadKey, std::to_string(settings.LeadMs)},
          {kAudioSection, kLevelKey, std::to_string(settings.LevelDb)}};
}

std::string KeyingCardOf(const TStationSettings& settings) {
  return CaptureCardOf(settings.PassThrough.Output ? *settings.PassThrough.Output : settings.Device);
}

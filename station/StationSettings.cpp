/*
 * Reads the station's settings file into one TStationSettings and turns its [PTT], [AUDIO] and
 * [VOX] parts back into key entries for saving. ReadStationSettings gives the file name to
 * ReadVoxSettings and opens a single TIniFile that the other readers share. Each reader starts
 * from its struct's defaults and keeps a default whenever a value does not read, telling that
 * through report. The pass-through and detector readers each have an Entries partner that writes
 * the same three keys they read, and MoreSettingsEntries joins these after [PTT] and DEVICE. Vox
 * and Web are read but are not among these entries.
 */
#include "station/StationSettings.h"

#include "platform/TextCase.h"
#include "settings/TextHelpers.h"

namespace {
constexpr const char* kOutputKey = "OUTPUT";
constexpr const char* kLeadKey = "LEAD";
constexpr const char* kLevelKey = "OUTLEVEL";
constexpr const char* kDetectorKey = "DETECTOR";
constexpr const char* kMarginKey = "MARGIN";
constexpr const char* kAntiVoxKey = "ANTIVOX";

// Builds one line such as "Settings: [AUDIO] LEAD=1500 is not valid (a whole number from 0 to
// 1000); using 300".
void ReportInvalid(const TSettingsReport& report, const char* section, const char* key, const std::string& text,
                   const std::string& expected, const std::string& used) {
  // An empty report drops the message; the caller still uses the fallback.
  if (report)
    report("Settings: [" + std::string(section) + "] " + key + "=" + text + " is not valid (" + expected + "); using " +
           used);
}

// A whole number within [low, high]; an empty or missing key gives the
// default silently, anything else not valid gives it with one line.
int ReadNumber(const TIniFile& iniFile, const char* section, const char* key, int low, int high, int fallback,
               const TSettingsReport& report) {
  // An empty default makes a missing key and an empty value look alike, so both give the fallback
  // without a report.
  const std::string text = iniFile.ReadString(section, key, "");
  if (text.empty()) return fallback;
  const std::optional<int> number = WholeNumber(text);
  // With LEAD=1500 and the range 0 to 1000, this check fails, one line is reported and 300 comes
  // back.
  if (number && *number >= low && *number <= high) return *number;
  ReportInvalid(report, section, key, text,
                "a whole number from " + std::to_string(low) + " to " + std::to_string(high), std::to_string(fallback));
  return fallback;
}
}  // namespace

// Any detector other than kSpeech gives "LEVEL".
std::string DetectorWord(TDetector detector) { return detector == TDetector::kSpeech ? "SPEECH" : "LEVEL"; }

std::optional<TDetector> ParseDetector(const std::string& word) {
  // Parsing tries each detector's own word, so the text read and the text written cannot drift
  // apart, and "speech" reads like "SPEECH".
  for (const TDetector detector : {TDetector::kLevel, TDetector::kSpeech})
    if (SameTextIgnoringCase(word, DetectorWord(detector))) return detector;
  return std::nullopt;
}

// Vox is read from the file name on its own, and the other sections share the one TIniFile opened
// here.
TStationSettings ReadStationSettings(const std::string& iniFileName, const TSettingsReport& report) {
  TStationSettings settings;
  settings.IniFileName = iniFileName;
  settings.Vox = ReadVoxSettings(iniFileName);
  const TIniFile iniFile(iniFileName);
  settings.Ptt = ReadPttSettings(iniFile, report);
  settings.Device = ReadAudioDevice(iniFile);
  settings.Web = ReadWebSettings(iniFile);
  settings.PassThrough = ReadPassThroughSettings(iniFile, report);
  settings.Detector = ReadDetectorSettings(iniFile, report);
  return settings;
}

// The order is [PTT] first, then DEVICE, then OUTPUT, LEAD and OUTLEVEL, then DETECTOR, MARGIN and
// ANTIVOX.
std::vector<TIniEntry> MoreSettingsEntries(const TStationSettings& settings) {
  std::vector<TIniEntry> more = PttSettingsEntries(settings.Ptt);
  more.push_back(AudioDeviceSetting(settings.Device));
  // Moves each entry out of the temporary vector instead of copying it.
  for (TIniEntry& entry : PassThroughEntries(settings.PassThrough)) more.push_back(std::move(entry));
  for (TIniEntry& entry : DetectorEntries(settings.Detector)) more.push_back(std::move(entry));
  return more;
}

TAudioDevice ReadAudioDevice(const TIniFile& iniFile) {
  // A missing DEVICE key is read as "DEFAULT".
  return ParseAudioDevice(iniFile.ReadString(kAudioSection, kAudioDeviceKey, "DEFAULT"));
}

TIniEntry AudioDeviceSetting(const TAudioDevice& device) {
  return {kAudioSection, kAudioDeviceKey, AudioDeviceValue(device)};
}

TPassThroughSettings ReadPassThroughSettings(const TIniFile& iniFile, const TSettingsReport& report) {
  using T = TPassThroughSettings;
  T settings;
  // A missing OUTPUT is read as kNoAudioOutput.
  settings.Output = ParseAudioOutput(iniFile.ReadString(kAudioSection, kOutputKey, kNoAudioOutput));
  settings.LeadMs = ReadNumber(iniFile, kAudioSection, kLeadKey, T::kLeadMin, T::kLeadMax, T::kDefaultLeadMs, report);
  settings.LevelDb =
      ReadNumber(iniFile, kAudioSection, kLevelKey, T::kLevelMin, T::kLevelMax, T::kDefaultLevelDb, report);
  return settings;
}

std::vector<TIniEntry> PassThroughEntries(const TPassThroughSettings& settings) {
  return {{kAudioSection, kOutputKey, AudioOutputValue(settings.Output)},
          {kAudioSection, kLeadKey, std::to_string(settings.LeadMs)},
          {kAudioSection, kLevelKey, std::to_string(settings.LevelDb)}};
}

TDetectorSettings ReadDetectorSettings(const TIniFile& iniFile, const TSettingsReport& report) {
  using T = TDetectorSettings;
  T settings;
  // An empty or missing DETECTOR keeps kLevel and reports nothing.
  const std::string word = iniFile.ReadString(kVoxSection, kDetectorKey, "");
  if (!word.empty()) {
    const std::optional<TDetector> detector = ParseDetector(word);
    if (detector)
      settings.Detector = *detector;
    else
      ReportInvalid(report, kVoxSection, kDetectorKey, word, "LEVEL or SPEECH", DetectorWord(settings.Detector));
  }
  // The struct default (TSpeechDetector::kDefaultMarginDb) is the fallback, so a MARGIN outside 0
  // to 100 reports and keeps it.
  settings.MarginDb =
      ReadNumber(iniFile, kVoxSection, kMarginKey, T::kMarginMinDb, T::kMarginMaxDb, settings.MarginDb, report);
  settings.AntiVox = ParseAudioOutput(iniFile.ReadString(kVoxSection, kAntiVoxKey, kNoAudioOutput));
  return settings;
}

std::vector<TIniEntry> DetectorEntries(const TDetectorSettings& settings) {
  return {{kVoxSection, kDetectorKey, DetectorWord(settings.Detector)},
          {kVoxSection, kMarginKey, std::to_string(settings.MarginDb)},
          {kVoxSection, kAntiVoxKey, AudioOutputValue(settings.AntiVox)}};
}

std::string KeyingCardOf(const TStationSettings& settings) {
  // With an OUTPUT set, that card keys the radio; with none, the DEVICE card that is listened to
  // does.
  return CaptureCardOf(settings.PassThrough.Output ? *settings.PassThrough.Output : settings.Device);
}

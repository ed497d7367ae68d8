#pragma once
// Everything the station reads from its settings file, read once at start-up
// into typed values and written back once at the end: [SETTINGS] (port, rate,
// trace, threshold as GAIN, hang time as DELAY in 20 ms steps), [PTT],
// [AUDIO] and [VOX]; and [WEB], which is only read (it is the user's alone to
// change).

#include <optional>
#include <string>
#include <vector>

#include "engine/AudioDevice.h"
#include "engine/SpeechDetector.h"
#include "platform/IniFile.h"
#include "ptt/PttSettings.h"
#include "settings/VoxSettings.h"
#include "settings/WebSettings.h"

// [AUDIO] OUTPUT, LEAD and OUTLEVEL: the sound card that feeds the radio, and
// how the captured audio reaches it.
struct TPassThroughSettings {
  static constexpr int kLeadMin = 0;
  static constexpr int kLeadMax = 1000;
  static constexpr int kDefaultLeadMs = 300;  // detection up to 200 ms plus a typical radio's 100 ms
  static constexpr int kLevelMin = -40;
  static constexpr int kLevelMax = 0;
  static constexpr int kDefaultLevelDb = 0;

  // Where the audio goes; none: the program only listens (OUTPUT=NONE).
  std::optional<TAudioDevice> Output;
  // The whole delay from the DEVICE input to the OUTPUT output, in ms.
  int LeadMs = kDefaultLeadMs;
  // The level sent to the radio, in dB.
  int LevelDb = kDefaultLevelDb;

  bool operator==(const TPassThroughSettings&) const = default;
};

// [VOX] DETECTOR, MARGIN and ANTIVOX: which detector keys, how far the
// speech band must stand above its floor, and the sound that holds it off.
struct TDetectorSettings {
  // The window's Gain slider sets the margin in SPEECH mode: its position is the margin in dB.
  static constexpr int kMarginMinDb = 0;
  static constexpr int kMarginMaxDb = 100;

  TDetector Detector = TDetector::kLevel;
  int MarginDb = TSpeechDetector::kDefaultMarginDb;
  // A capture source in DEVICE form (the receiver's audio); none: ANTIVOX=NONE.
  std::optional<TAudioDevice> AntiVox;

  bool operator==(const TDetectorSettings&) const = default;
};

inline constexpr const char* kVoxSection = "VOX";

// "LEVEL" or "SPEECH", and back in any case; nothing for another word.
std::string DetectorWord(TDetector detector);
std::optional<TDetector> ParseDetector(const std::string& word);

struct TStationSettings {
  std::string IniFileName;
  TVoxSettings Vox;
  TPttSettings Ptt;
  TAudioDevice Device;
  TWebSettings Web;
  TPassThroughSettings PassThrough;
  TDetectorSettings Detector;
};

// The hang time of a DELAY position: 20 ms a step.
constexpr unsigned HangTimeOfDelay(int position) { return static_cast<unsigned>(position) * 20; }

// Reads the file; invalid [PTT] values, numbers of [AUDIO] and values of
// [VOX] are told through report, once each.
TStationSettings ReadStationSettings(const std::string& iniFileName, const TSettingsReport& report);

// The keys of [PTT], [AUDIO] and [VOX], for the one-replace save after [SETTINGS].
std::vector<TIniEntry> MoreSettingsEntries(const TStationSettings& settings);

// [AUDIO] DEVICE: the device the settings file names (the default when none).
TAudioDevice ReadAudioDevice(const TIniFile& iniFile);
TIniEntry AudioDeviceSetting(const TAudioDevice& device);

// [AUDIO] OUTPUT, LEAD and OUTLEVEL. An OUTPUT the program does not know is
// kept as written (it is then not available, as DEVICE is); a number that is
// not valid gives its default and one line through report.
TPassThroughSettings ReadPassThroughSettings(const TIniFile& iniFile, const TSettingsReport& report);
std::vector<TIniEntry> PassThroughEntries(const TPassThroughSettings& settings);

// [VOX] DETECTOR, MARGIN and ANTIVOX. A DETECTOR or MARGIN that is not valid
// gives its default and one line through report; an ANTIVOX the program does
// not know is kept as written (it is then not available, as DEVICE is).
TDetectorSettings ReadDetectorSettings(const TIniFile& iniFile, const TSettingsReport& report);
std::vector<TIniEntry> DetectorEntries(const TDetectorSettings& settings);

// The sound card a CM108 interface's GPIO is looked for on with
// CM108DEVICE=AUTO: the radio's own interface, which is the OUTPUT card when
// the audio goes to one, else the card the program listens to.
std::string KeyingCardOf(const TStationSettings& settings);

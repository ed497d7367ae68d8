#pragma once
// Everything the station reads from its settings file, read once at start-up
// into typed values and written back once at the end: [SETTINGS] (port, rate,
// trace, threshold as GAIN, hang time as DELAY in 20 ms steps), [PTT] and
// [AUDIO]; and [WEB], which is only read (it is the user's alone to change).

#include <string>
#include <vector>

#include "engine/AudioDevice.h"
#include "platform/IniFile.h"
#include "ptt/PttSettings.h"
#include "settings/VoxSettings.h"
#include "settings/WebSettings.h"

struct TStationSettings {
  std::string IniFileName;
  TVoxSettings Vox;
  TPttSettings Ptt;
  TAudioDevice Device;
  TWebSettings Web;
};

// The hang time of a DELAY position: 20 ms a step.
constexpr unsigned HangTimeOfDelay(int position) { return static_cast<unsigned>(position) * 20; }

// Reads the file; invalid [PTT] values are told through report, once each.
TStationSettings ReadStationSettings(const std::string& iniFileName, const TSettingsReport& report);

// The keys of [PTT] and [AUDIO], for the one-replace save after [SETTINGS].
std::vector<TIniEntry> MoreSettingsEntries(const TStationSettings& settings);

// [AUDIO] DEVICE: the device the settings file names (the default when none).
TAudioDevice ReadAudioDevice(const TIniFile& iniFile);
TIniEntry AudioDeviceSetting(const TAudioDevice& device);

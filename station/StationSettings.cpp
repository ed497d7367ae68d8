#include "station/StationSettings.h"

TStationSettings ReadStationSettings(const std::string& iniFileName, const TSettingsReport& report) {
  TStationSettings settings;
  settings.IniFileName = iniFileName;
  settings.Vox = ReadVoxSettings(iniFileName);
  const TIniFile iniFile(iniFileName);
  settings.Ptt = ReadPttSettings(iniFile, report);
  settings.Device = ReadAudioDevice(iniFile);
  settings.Web = ReadWebSettings(iniFile);
  return settings;
}

std::vector<TIniEntry> MoreSettingsEntries(const TStationSettings& settings) {
  std::vector<TIniEntry> more = PttSettingsEntries(settings.Ptt);
  more.push_back(AudioDeviceSetting(settings.Device));
  return more;
}

TAudioDevice ReadAudioDevice(const TIniFile& iniFile) {
  return ParseAudioDevice(iniFile.ReadString(kAudioSection, kAudioDeviceKey, "DEFAULT"));
}

TIniEntry AudioDeviceSetting(const TAudioDevice& device) {
  return {kAudioSection, kAudioDeviceKey, AudioDeviceValue(device)};
}

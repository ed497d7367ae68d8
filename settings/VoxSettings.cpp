#include "settings/VoxSettings.h"

#include <algorithm>

#include "settings/Config.h"

int ClampPosition(int Value) { return std::clamp(Value, 0, 100); }

TVoxSettings ReadVoxSettings(const std::string& IniFileName) {
  TConfigReader config(IniFileName);
  TVoxSettings s;
  s.ComPort = config.ReadComPort();
  s.BaudRate = config.ReadBaudRate();
  s.TraceEnabled = config.ReadTrace();
  s.Gain = ClampPosition(config.ReadGain());
  s.Delay = ClampPosition(config.ReadDelay());
  return s;
}

/*
 * Reads the settings through TConfigReader in a fixed order, clamping the two track-bar positions
 * into 0..100, so a hand-edited 150 becomes 100 and -5 becomes 0.
 */
#include "settings/VoxSettings.h"

#include <algorithm>

#include "settings/Config.h"

int ClampPosition(int value) { return std::clamp(value, 0, 100); }

TVoxSettings ReadVoxSettings(const std::string& iniFileName) {
  TConfigReader config(iniFileName);
  TVoxSettings s;
  s.ComPort = config.ReadComPort();
  s.BaudRate = config.ReadBaudRate();
  s.TraceEnabled = config.ReadTrace();
  s.Threshold = ClampPosition(config.ReadThreshold());
  s.Delay = ClampPosition(config.ReadDelay());
  return s;
}

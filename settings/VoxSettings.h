#pragma once
// The [SETTINGS] values as the front ends without a window take them: read in
// the start-up's order, positions held within 0..100 as the track bars hold them.

#include <string>

struct TVoxSettings {
  std::string ComPort;
  int BaudRate;
  bool TraceEnabled;
  int Threshold;  // the threshold, 0..100
  int Delay;      // the hang time in 20 ms steps, 0..100
};

TVoxSettings ReadVoxSettings(const std::string& iniFileName);

// A position as the track bars keep it: within 0..100.
int ClampPosition(int value);

#pragma once
// The VOX without a window, for a small computer beside the radio: the same
// settings file and rules, the same trace log and the same keying as the
// window, with status lines on standard error instead of controls and boxes.

#include <memory>
#include <string>
#include <vector>

#include "engine/CaptureLibrary.h"
#include "engine/VoxCore.h"
#include "platform/ComPort.h"
#include "ptt/KeyingOutput.h"
#include "ptt/PttSettings.h"
#include "engine/AudioDevice.h"
#include "service/StatusLines.h"
#include "settings/Log.h"

class TTalmoService final : private TVoxListener {
 public:
  // params: the command line's parameters left for the "-F" rule.
  TTalmoService(TCaptureLibrary& bass, std::vector<std::string> params);
  ~TTalmoService() override;

  // Reads the settings, opens the output and starts capture. Answers 0, or
  // the exit status when the settings file cannot be read or capture cannot
  // start (the program ends then).
  int Start();
  // The normal end: the output dropped and closed, the settings written
  // (unless the file could not be read at start).
  // Repeated calls are harmless. Answers the exit status.
  int Stop();

  const std::string& IniFileName() const { return iniFileName_; }

  TComPort ComPort;
  std::unique_ptr<TKeyingOutput> Output;
  TVoxCore Vox;

 private:
  void OpenOutput(const std::string& portName, int baudRate);
  void Report(const std::string& text);
  bool StartCapture();
  void Event(TVoxEvent event, const std::string& detail) override;

  TCaptureLibrary& bass_;
  std::vector<std::string> params_;
  TStatusLines status_;
  TLog log_;
  std::string iniFileName_;
  bool settingsReadable_ = false;
  bool traceEnabled_ = false;
  int gain_ = 10;
  int delay_ = 50;
  TPttSettings ptt_;
  TAudioDevice device_;
  bool stopped_ = false;
};

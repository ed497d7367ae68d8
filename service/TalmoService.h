#pragma once
// The VOX without a window, for a small computer beside the radio: the same
// station, settings file, trace log and keying as the window, with status
// lines on standard error instead of controls and boxes.

#include <string>

#include "engine/VoxEvents.h"
#include "service/StatusLines.h"
#include "station/Station.h"

class TTalmoService final : private TVoxListener {
 public:
  explicit TTalmoService(TStation& station);
  ~TTalmoService() override;

  // Reads the settings, opens the output and starts capture. Answers 0, or
  // the exit status when the settings file cannot be read or capture cannot
  // start (the program ends then).
  int Start(const TSettingsSource& source, const std::string& logFileName);
  // The normal end: the output dropped, the settings written (unless the
  // file could not be read at start), everything closed. Repeated calls are harmless. Answers the exit status.
  int Stop();

 private:
  void OpenOutput();
  int StartCapture();
  void VoxEvent(const TVoxEventRecord& record) override;

  TStation& station_;
  TStatusLines status_;
  bool stopped_ = false;
};

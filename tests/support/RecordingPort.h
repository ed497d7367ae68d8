#pragma once
// Serial lines for tests: records every line change in order; can refuse one.

#include <string>
#include <vector>

#include "platform/ComPort.h"

class TRecordingPort final : public TSerialLines {
 public:
  bool Connected() const override { return IsConnected; }
  void SetDTR(bool on) override { Change("DTR", on); }
  void SetRTS(bool on) override { Change("RTS", on); }

  // What a refused change says, as the serial port component says it.
  static constexpr const char* kRefusal = "Cannot set DTR on /dev/ttyUSB0: Inappropriate ioctl for device (error 25)";

  bool IsConnected = true;
  bool Dtr = false;
  bool Rts = false;
  std::vector<std::string> Changes;  // "DTR+", "RTS-", ...
  // The next change of this line ("DTR" or "RTS") is refused with error 25.
  std::string Refuse;

 private:
  void Change(const std::string& line, bool on) {
    if (line == Refuse) {
      Refuse.clear();
      throw EComPort(kRefusal, 25);
    }
    (line == "DTR" ? Dtr : Rts) = on;
    Changes.push_back(line + (on ? "+" : "-"));
  }
};

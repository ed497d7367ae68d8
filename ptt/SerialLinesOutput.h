#pragma once
// Keying through the DTR and RTS lines of the serial port: both raised to key,
// both dropped to release, DTR first each way, one call per line.

#include "platform/SerialLines.h"
#include "ptt/KeyingOutput.h"

class TSerialLinesOutput final : public TKeyingOutput {
 public:
  explicit TSerialLinesOutput(TSerialLines& lines) : lines_(lines) {}

  void Open() override {}
  void Close() noexcept override { SetKeyed(false); }
  void SetKeyed(bool keyed) noexcept override;
  TState State() const override;
  std::string Failure() const override { return failure_; }
  void Retry() noexcept override { SetKeyed(wanted_); }
  std::string Describe() const override { return "serial port: DTR and RTS key"; }

 private:
  TSerialLines& lines_;
  bool wanted_ = false;
  bool keyed_ = false;
  std::string failure_;
};

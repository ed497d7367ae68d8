#pragma once
// The recording port as a keying output: DTR then RTS, one call per line,
// raised to key and dropped to release, as the serial output drives them with
// its default roles. A refused change is the output's failure until the next
// change goes through.

#include <exception>
#include <string>

#include "engine/KeyingOutput.h"
#include "platform/SerialLines.h"

class TRecordingPortOutput final : public TKeyingOutput {
 public:
  explicit TRecordingPortOutput(TSerialLines& lines) : lines_(lines) {}

  void Open() override {}
  void Close() noexcept override { SetKeyed(false); }
  void SetKeyed(bool keyed) noexcept override {
    wanted_ = keyed;
    if (!lines_.Connected()) return;
    try {
      lines_.SetDTR(keyed);
      lines_.SetRTS(keyed);
      keyed_ = keyed;
      failure_.clear();
    } catch (const std::exception& error) {
      failure_ = error.what();
    }
  }
  TState State() const override {
    if (!lines_.Connected() || !failure_.empty()) return TState::kUnavailable;
    return keyed_ ? TState::kKeyed : TState::kIdle;
  }
  std::string Failure() const override { return failure_; }
  void Retry() noexcept override { SetKeyed(wanted_); }
  std::string Describe() const override { return "recording port"; }

 private:
  TSerialLines& lines_;
  bool wanted_ = false;
  bool keyed_ = false;
  std::string failure_;
};

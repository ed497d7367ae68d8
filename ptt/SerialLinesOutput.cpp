#include "ptt/SerialLinesOutput.h"

#include <exception>

void TSerialLinesOutput::SetKeyed(bool keyed) noexcept {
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

TKeyingOutput::TState TSerialLinesOutput::State() const {
  if (!lines_.Connected() || !failure_.empty()) return TState::kUnavailable;
  return keyed_ ? TState::kKeyed : TState::kIdle;
}

#pragma once
// The level of the captured audio: one spectrum reduced to a tick level, and
// the tick levels smoothed over the last 16 ticks (160 ms at the 10 ms tick).

#include <array>
#include <cstdint>

#include "engine/Spectrum.h"

constexpr int kLevelHistoryLength = 16;
constexpr int kLevelBins = 128;

// Level of one spectrum: the truncated sum of 10 × trunc(|v| × 500) over the 128
// entries 5 + i × binStep, divided by 128.
std::int32_t TickLevel(const TFFTBlock& block, int binStep);

// The moving average of the tick levels; entry 0 is the oldest.
class TLevelHistory {
 public:
  // Pushes a tick level and answers the smoothed level (the truncated mean).
  std::int32_t Smooth(std::int32_t tickLevel);
  void Clear() { entries_.fill(0); }
  const std::array<std::int32_t, kLevelHistoryLength>& Entries() const { return entries_; }

 private:
  std::array<std::int32_t, kLevelHistoryLength> entries_{};
};

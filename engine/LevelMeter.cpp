/*
 * Reduces one spectrum to a single tick level, and smooths the tick levels by a moving average
 * over a fixed window that shifts one entry per call.
 */
#include "engine/LevelMeter.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {
constexpr int kFirstBin = 5;
constexpr double kMagnitudeScale = 500.0;
constexpr int kTermWeight = 10;

// trunc(|v| × 500), bounded so that a wild value cannot overflow the sum.
std::int64_t Term(float v) {
  const double t = std::fabs(static_cast<double>(v)) * kMagnitudeScale;
  // NaN fails the comparison as well, and counts as 0. Infinity or any huge value is capped at
  // 1e9, so 128 capped terms of 10 × 1e9 still fit the 64-bit sum.
  if (!(t < 1e9)) return std::isnan(t) ? 0 : 1'000'000'000;
  return static_cast<std::int64_t>(t);
}
}  // namespace

std::int32_t TickLevel(const TFFTBlock& block, int binStep) {
  std::int64_t sum = 0;
  for (int i = 0; i < kLevelBins; ++i) sum += kTermWeight * Term(block[kFirstBin + i * binStep]);
  // Example: a magnitude of 0.01 gives trunc(5.0) = 5, weighted 50. Large means are clamped to
  // INT32_MAX.
  return static_cast<std::int32_t>(std::min<std::int64_t>(sum / kLevelBins, INT32_MAX));
}

std::int32_t TLevelHistory::Smooth(std::int32_t tickLevel) {
  // Shifts every entry one place toward the front, dropping entry 0 (the oldest).
  std::copy(entries_.begin() + 1, entries_.end(), entries_.begin());
  entries_.back() = tickLevel;
  const std::int64_t total = std::accumulate(entries_.begin(), entries_.end(), std::int64_t{0});
  return static_cast<std::int32_t>(total / kLevelHistoryLength);
}

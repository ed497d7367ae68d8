/*
 * Feeds the anti-VOX source's samples into a ring that holds the newest frame. Every
 * TVoxCore::kStepSamples samples it unrolls the ring oldest first, analyses it and hands the band
 * excess to the core as dB. Restart zeroes the ring, the counters and the level.
 */
#include "engine/AntiVoxMeter.h"

#include <algorithm>

#include "engine/VoxCore.h"

void TAntiVoxMeter::TakeSamples(const float* samples, std::size_t count) noexcept {
  for (std::size_t i = 0; i < count; ++i) {
    history_[next_] = samples[i];
    next_ = (next_ + 1) % history_.size();
    if (++sinceStep_ < TVoxCore::kStepSamples) continue;
    sinceStep_ = 0;
    // Oldest first, as the analyser takes them.
    const auto oldest = history_.begin() + std::ptrdiff_t(next_);
    std::copy(oldest, history_.end(), frame_.begin());
    // For example, with next_ at 3 in a ring of 1024, history_[3..1023] fill frame_[0..1020] and
    // history_[0..2] fill frame_[1021..1023].
    std::copy(history_.begin(), oldest, frame_.begin() + (history_.end() - oldest));
    analyzer_.Analyze(frame_.data(), spectrum_);
    core_.SetAntiVoxDb(float(excess_.Step(spectrum_)));
  }
}

void TAntiVoxMeter::Restart() noexcept {
  history_.fill(0.0f);
  next_ = 0;
  sinceStep_ = 0;
  excess_.Reset();
  core_.SetAntiVoxDb(0.0f);
}

void TAntiVoxMeter::TakeBlock(const float* samples, std::size_t count, void* meter) {
  static_cast<TAntiVoxMeter*>(meter)->TakeSamples(samples, count);
}

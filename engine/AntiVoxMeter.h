#pragma once
// The anti-VOX: how loud the station's own receiver plays, heard from a
// capture source of its own (the receiver's audio, [VOX] ANTIVOX), handed to
// the core as the dB its speech band stands above that source's floor. While
// the receiver plays, the speech detector needs that much more margin to
// open, so the loudspeaker heard by the microphone does not key it.
//
// The same steps as the core's: every 441 samples the spectrum of the newest
// 1024, its speech band and floor. It runs on the anti-VOX source's capture
// thread, allocates nothing, takes no lock; the core reads the level through
// an atomic.

#include <array>
#include <cstddef>

#include "engine/SpectrumAnalyzer.h"
#include "engine/SpeechDetector.h"

class TVoxCore;

class TAntiVoxMeter {
 public:
  explicit TAntiVoxMeter(TVoxCore& core) : core_(core) {}

  // A captured block of the anti-VOX source.
  void TakeSamples(const float* samples, std::size_t count) noexcept;
  // The source stopped or starts again: its level is 0 until it is heard again.
  void Restart() noexcept;

  // The capture's handler: context is the meter.
  static void TakeBlock(const float* samples, std::size_t count, void* meter);

 private:
  TVoxCore& core_;
  TSpectrumAnalyzer analyzer_;
  // The newest kFrameSize samples, oldest at next_.
  std::array<float, TSpectrumAnalyzer::kFrameSize> history_{};
  std::array<float, TSpectrumAnalyzer::kFrameSize> frame_{};
  std::size_t next_ = 0;
  std::size_t sinceStep_ = 0;
  TFFTBlock spectrum_{};
  TBandExcess excess_;
};

#pragma once
// The VOX core with its keying driver and a recording output, no threads: each
// step is followed by what the keying thread does, on a clock the test moves
// 10 ms per step.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/KeyingDriver.h"
#include "engine/VoxCore.h"
#include "support/RecordingOutput.h"

inline TFFTBlock ToneSpectrum(int entry, float magnitude) {
  TFFTBlock block{};
  block[static_cast<std::size_t>(entry)] = magnitude;
  return block;
}

inline const TFFTBlock kSilence{};
inline const TFFTBlock kTone = ToneSpectrum(9, 0.5f);  // step level 19
inline const TFFTBlock kLoud = ToneSpectrum(9, 1.0f);  // step level 39

struct TCoreRig {
  static constexpr std::int64_t kStepNs = 10'000'000;

  explicit TCoreRig(unsigned timeoutSeconds = 0) { Vox.SetTimeoutSeconds(timeoutSeconds); }

  void Steps(int n, const TFFTBlock& spectrum) {
    for (int i = 0; i < n; ++i) {
      Now += kStepNs;
      Vox.Step(spectrum, Now);
      Keying.Service(Now);
      Drain();
    }
  }
  void Seconds(double s, const TFFTBlock& spectrum) { Steps(static_cast<int>(s * 100 + 0.5), spectrum); }
  // Time passes without a step: the audio has stopped.
  void Wait(std::int64_t ms) {
    const std::int64_t end = Now + ms * 1'000'000;
    while (Now < end) {
      Now = std::min(end, Now + kStepNs);
      Keying.Service(Now);
      Drain();
    }
  }
  void Drain() {
    TVoxCore::TStepEvent event;
    while (Vox.NextEvent(event)) Events.push_back({event.Event, event.Step, {}});
    TVoxEventRecord record;
    while (Keying.Take(record)) Events.push_back(record);
    Levels.push_back(Vox.Level());
  }
  int Count(TVoxEvent event) const {
    int n = 0;
    for (const auto& e : Events) n += e.Event == event;
    return n;
  }
  std::vector<TVoxEvent> Kinds() const {
    std::vector<TVoxEvent> kinds;
    for (const auto& e : Events) kinds.push_back(e.Event);
    return kinds;
  }

  std::int64_t Now = 1'000'000'000;
  TRecordingOutput Output;
  TVoxCore Vox;
  TKeyingDriver Keying{Vox, Output, nullptr};
  std::vector<TVoxEventRecord> Events;
  std::vector<std::int32_t> Levels;
};

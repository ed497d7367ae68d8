#pragma once
// The pass-through on a fed stream, no threads: a capture and a sound output
// on clocks of their own, each event at its time on one simulated monotonic
// clock, the core stepping on the captured samples, the keying driver looked
// at after every event as its thread would be, and a recording output.
//
// Input sample n is at the input (the microphone) at InputNs(n); it reaches
// the ring with its block of 441, one input latency after the block's newest
// sample. The output asks for blocks of OutBlock samples on its own clock;
// sample m of the output is heard at HeardNs(m), one output latency after it
// was asked for. Either clock may run fast or slow, lose time (an overrun at
// the input, an underrun at the output) or stop.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include "engine/AudioGate.h"
#include "engine/DelayLine.h"
#include "engine/KeyingDriver.h"
#include "engine/VoxCore.h"
#include "support/RecordingOutput.h"

struct TPassRig {
  static constexpr double kRate = 44100;
  static constexpr std::size_t kInBlock = 441;
  static constexpr std::int64_t kMs = 1'000'000;
  static constexpr std::int64_t kStart = 1'000'000'000;

  // A ramp that names its sample: input sample n carries (n mod 65536 + 1) /
  // 131072.
  static float Ramp(std::uint64_t n) { return float(n % 65536 + 1) / 131072.0f; }

  TPassRig(unsigned leadMs, unsigned hangMs, int threshold) {
    Vox.SetThreshold(threshold);
    Vox.SetHangTimeMs(hangMs);
    Vox.SetTimeoutSeconds(0);
    Vox.SetPassThrough(true, leadMs);
    Line.SetLeadMs(leadMs);
    Keying.SetAudioGate(&Gate);
  }

  // ---- The two clocks.
  double InRate = kRate;   // input samples per second of the monotonic clock
  double OutRate = kRate;  // output samples per second
  std::int64_t InLatencyNs = 10 * kMs;
  std::int64_t OutLatencyNs = 20 * kMs;
  std::size_t OutBlock = 256;
  // Each hand-over of the capture comes up to this much late (its thread
  // woke late), by a fixed pseudo-random sequence; the samples wait.
  std::int64_t CaptureLateNs = 0;
  bool CaptureRuns = true;
  bool OutputRuns = true;
  std::function<float(std::uint64_t)> Signal = Ramp;

  // The input loses ms of audio: later samples are at the input that much
  // later.
  void Overrun(double ms) { inLostNs_ += ms * 1e6; }
  // The output loses ms: later blocks are heard that much later.
  void Underrun(double ms) { outLostNs_ += ms * 1e6; }

  double InputNs(double n) const {
    const std::size_t block = std::min(InputBlockNs.size() - 1, std::size_t(n / kInBlock));
    return InputBlockNs[block] + (n - double(block * kInBlock)) * 1e9 / InRate;
  }
  double HeardNs(std::size_t m) const {
    const auto block = std::upper_bound(heardBlocks_.begin(), heardBlocks_.end(), m,
                                        [](std::size_t at, const THeardBlock& b) { return at < b.First; });
    return block[-1].Ns + double(m - block[-1].First) * 1e9 / OutRate;
  }
  // Which input sample output sample m carries, read from the ramp (a
  // fraction while resampling); -1 for silence. near: about where it is.
  double Carried(std::size_t m, double near) const {
    if (Heard[m] == 0.0f) return -1;
    const double named = double(Heard[m]) * 131072.0 - 1;
    return named + 65536.0 * std::round((near - named) / 65536.0);
  }
  // The delay of output sample m in samples, from what it carries.
  double DelaySamples(std::size_t m, double carried) const { return (HeardNs(m) - InputNs(carried)) * kRate / 1e9; }

  // Runs both clocks up to the monotonic time endNs.
  void RunUntil(std::int64_t endNs) {
    for (;;) {
      const std::int64_t capture = CaptureRuns ? NextCaptureNs() : kNever;
      const std::int64_t output = OutputRuns ? NextOutputNs() : kNever;
      // With both stopped, the keying thread still looks every 10 ms.
      const std::int64_t next = std::min({capture, output, Now + 10 * kMs});
      if (next > endNs) break;
      Now = next;
      if (next == capture)
        Capture();
      else if (next == output)
        Play();
      Look();
    }
    Now = endNs;
    Look();
  }
  void RunFor(double seconds) { RunUntil(Now + std::int64_t(seconds * 1e9)); }

  // Output state changes, with their times.
  struct TChange {
    std::int64_t Ns;
    TKeyingOutput::TState State;
  };
  std::int64_t FirstNs(TKeyingOutput::TState state, std::int64_t after = 0) const {
    for (const TChange& c : Changes)
      if (c.State == state && c.Ns >= after) return c.Ns;
    return kNever;
  }
  std::int64_t EventNs(TVoxEvent event) const {
    for (std::size_t i = 0; i < Events.size(); ++i)
      if (Events[i].Event == event) return EventTimesNs[i];
    return kNever;
  }
  int Count(TVoxEvent event) const {
    return int(std::count_if(Events.begin(), Events.end(), [event](const auto& e) { return e.Event == event; }));
  }

  static constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::max();

  TVoxCore Vox;
  TRecordingOutput Output;
  TAudioGate Gate;
  TKeyingDriver Keying{Vox, Output, nullptr};
  TDelayLine Line{Vox, Gate};

  std::int64_t Now = kStart;
  std::vector<float> Heard;              // every output sample, in order
  std::vector<std::int32_t> StepLevels;  // the smoothed level of every step
  std::vector<double> InputBlockNs;      // when each input block's first sample was at the input
  std::vector<TChange> Changes;
  std::vector<TVoxEventRecord> Events;
  std::vector<std::int64_t> EventTimesNs;  // when each event was seen

 private:
  struct THeardBlock {
    std::size_t First;
    double Ns;
  };

  std::int64_t NextCaptureNs() const {
    const double first = kStart + inLostNs_ + double(captured_) * 1e9 / InRate;
    // A late hand-over may come after the next one was due: then they come together.
    return std::max(Now, std::int64_t(first + double(kInBlock - 1) * 1e9 / InRate) + InLatencyNs + Lateness());
  }
  std::int64_t Lateness() const {
    if (CaptureLateNs == 0) return 0;
    const std::uint64_t hash = (captured_ / kInBlock + 1) * 0x9E3779B97F4A7C15ull;
    return std::int64_t((hash >> 33) % std::uint64_t(CaptureLateNs));
  }
  std::int64_t NextOutputNs() const { return std::int64_t(kStart + outLostNs_ + double(played_) * 1e9 / OutRate); }

  void Capture() {
    InputBlockNs.push_back(kStart + inLostNs_ + double(captured_) * 1e9 / InRate);
    float block[kInBlock];
    for (std::size_t i = 0; i < kInBlock; ++i) block[i] = Signal(captured_ + i);
    const std::uint64_t steps = Vox.Steps();
    Vox.TakeSamples(block, kInBlock, Now);
    captured_ += kInBlock;
    Line.NoteCaptured(Vox.Samples().Written(), Now, InLatencyNs);
    if (Vox.Steps() != steps) StepLevels.push_back(Vox.Level());
  }

  void Play() {
    const std::size_t first = Heard.size();
    Heard.resize(first + OutBlock);
    heardBlocks_.push_back({first, double(Now + OutLatencyNs)});
    Line.Fill(Heard.data() + first, OutBlock, Now, Now + OutLatencyNs);
    played_ += OutBlock;
  }

  void Look() {
    Keying.Service(Now);
    if (Changes.empty() || Changes.back().State != Output.State()) Changes.push_back({Now, Output.State()});
    TVoxCore::TStepEvent event;
    while (Vox.NextEvent(event)) {
      Events.push_back({event.Event, event.Step, {}});
      EventTimesNs.push_back(Now);
    }
    TVoxEventRecord record;
    while (Keying.Take(record)) {
      Events.push_back(record);
      EventTimesNs.push_back(Now);
    }
  }

  std::uint64_t captured_ = 0;
  std::uint64_t played_ = 0;
  double inLostNs_ = 0;
  double outLostNs_ = 0;
  std::vector<THeardBlock> heardBlocks_;
};

#pragma once
// The VOX, clocked by its audio. Every block the capture hands over goes into
// a ring addressed by sample number; every 441 samples (10 ms at 44.1 kHz)
// one step runs on the capture's thread: the spectrum of the newest 1024
// samples, its level, the mean of the last 16 step levels, the trigger, the
// hang timer and the transmit time-out, all counted in steps. So there are
// exactly 100 steps per second of audio, whatever the load, and a recording
// replayed through the same steps takes the same decisions to the sample.
//
// A step allocates nothing, takes no lock and makes no blocking call. What it
// decides leaves it through atomics and queues: the keying demand for the
// keying thread (woken when it changes, and at every trigger, which asserts
// the output again), events for the front ends (woken when one is queued),
// the newest level and spectrum as latest values, and a time stamp per step
// for the trace log.
//
// Two detectors decide whether a step triggers: the level meter (the mean
// level reaches the threshold) or the speech detector (the speech band
// stands a margin above its noise floor; see SpeechDetector.h). Both follow
// every step, so either can be shown; the one chosen keys.
//
// Threshold, margin, detector, the anti-VOX's level, hang time, mute and
// time-out are set from any thread and taken at the next step. Mute blocks
// new triggers; a keyed transmitter runs out its hang time. A hang time of 0
// never releases by itself: only the time-out (or the end of the run) does.
//
// When the audio goes on to the radio through a delay (the pass-through), the
// lead is counted into the hang time: the last triggering sample reaches the
// radio one lead later, and the hang time counts from there. And a mute then
// releases at once, as an inhibit does: a keyed radio that is sent silence
// sends dead carrier.

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "engine/LatestValue.h"
#include "engine/LevelMeter.h"
#include "engine/SampleRing.h"
#include "engine/Spectrum.h"
#include "engine/SpectrumAnalyzer.h"
#include "engine/SpeechDetector.h"
#include "engine/SpscQueue.h"
#include "engine/VoxEvents.h"

class TWakeup;

class TVoxCore {
 public:
  static constexpr unsigned kSampleRate = 44100;
  static constexpr std::size_t kStepSamples = kSampleRate / 100;  // 441: 10 ms
  static constexpr unsigned kStepMs = 10;
  static constexpr unsigned kStepsPerSecond = 1000 / kStepMs;
  static constexpr unsigned kDefaultTimeoutSeconds = 180;
  static constexpr unsigned kWarningSeconds = 15;
  // Steps below the threshold that end a time-out's lockout (1 s).
  static constexpr unsigned kQuietSteps = kStepsPerSecond;
  // A mute must last this many steps (1 s) to end a lockout, so a double
  // click on the mute button cannot defeat the time-out.
  static constexpr unsigned kMuteStepsToUnlock = kStepsPerSecond;
  // About 3 s of audio: room for a reader that lags (the pass-through).
  static constexpr std::size_t kRingSamples = 1u << 17;

  struct TStepEvent {
    TVoxEvent Event = TVoxEvent::kKeyed;
    std::uint64_t Step = 0;
  };

  // What the keying thread drives. Written by the steps, read by it.
  struct TDemand {
    std::atomic<bool> Keyed{false};
    // Grows at every trigger: each one asserts the output again.
    std::atomic<std::uint64_t> Triggers{0};
    // Monotonic clock (ns) of the newest step, and the hang time of the last trigger.
    std::atomic<std::int64_t> LastStepNs{0};
    std::atomic<unsigned> HangMs{0};
    // Monotonic clock (ns) of the last trigger, and the lead of the audio
    // passed to the radio (0: none): the keying thread's guard holds a keyed
    // output until lead + hang after the last trigger, the time its audio
    // takes to be played out.
    std::atomic<std::int64_t> LastTriggerNs{0};
    std::atomic<unsigned> LeadMs{0};
    // When the transmission began (monotonic ns) and its limit (0: none).
    std::atomic<std::int64_t> KeyedSinceNs{0};
    std::atomic<unsigned> LimitSeconds{0};
    // Set by the keying thread when it dropped the output because no audio
    // came; the next step takes it back and starts from released.
    std::atomic<bool> DroppedForNoAudio{false};
  };

  TVoxCore();
  TVoxCore(const TVoxCore&) = delete;
  TVoxCore& operator=(const TVoxCore&) = delete;

  // ---- The audio thread.
  // Takes a captured block and runs one step for every 441 samples completed.
  void TakeSamples(const float* samples, std::size_t count) noexcept;
  // The same, with the steps stamped nowNs on the monotonic clock (tests give
  // their own).
  void TakeSamples(const float* samples, std::size_t count, std::int64_t nowNs) noexcept;
  // One step on a given spectrum (TakeSamples computes it from the ring), at
  // the monotonic clock's time nowNs (tests give their own).
  void Step(const TFFTBlock& spectrum) noexcept;
  void Step(const TFFTBlock& spectrum, std::int64_t nowNs) noexcept;

  // ---- Control, from any thread; taken at the next step.
  void SetThreshold(std::int32_t level) noexcept { threshold_.store(level, std::memory_order_relaxed); }
  std::int32_t Threshold() const noexcept { return threshold_.load(std::memory_order_relaxed); }
  // Which detector keys; the level meter unless told.
  void SetDetector(TDetector detector) noexcept { detector_.store(detector, std::memory_order_relaxed); }
  TDetector Detector() const noexcept { return detector_.load(std::memory_order_relaxed); }
  // How far (dB) the speech band must stand above its floor to open the speech detector.
  void SetMarginDb(int marginDb) noexcept { marginDb_.store(marginDb, std::memory_order_relaxed); }
  int MarginDb() const noexcept { return marginDb_.load(std::memory_order_relaxed); }
  // The anti-VOX source's band level above its own floor (dB, 0 while it is
  // quiet), from its capture thread: the speech detector needs that much more.
  void SetAntiVoxDb(float aboveDb) noexcept { antiVoxDb_.store(aboveDb, std::memory_order_relaxed); }
  float AntiVoxDb() const noexcept { return antiVoxDb_.load(std::memory_order_relaxed); }
  // Taken at each trigger: a running hang time is not changed.
  void SetHangTimeMs(unsigned ms) noexcept { hangMs_.store(ms, std::memory_order_relaxed); }
  unsigned HangTimeMs() const noexcept { return hangMs_.load(std::memory_order_relaxed); }
  // With the audio passed to the radio, a mute releases at once.
  void SetMuted(bool muted) noexcept;
  bool Muted() const noexcept { return muted_.load(std::memory_order_relaxed); }
  // 0 switches the time-out off; taken when a transmission starts.
  void SetTimeoutSeconds(unsigned seconds) noexcept { limitSeconds_.store(seconds, std::memory_order_relaxed); }
  unsigned TimeoutSeconds() const noexcept { return limitSeconds_.load(std::memory_order_relaxed); }
  // While inhibited nothing keys, and a keyed transmitter is released at
  // once, without its hang time (an interlock held by another program, a
  // mute that must silence the radio now).
  void SetInhibited(bool inhibited) noexcept;
  bool Inhibited() const noexcept { return inhibited_.load(std::memory_order_relaxed); }
  // While the sound output that carries the audio to the radio is not
  // available, nothing keys and a keyed transmitter is released at once.
  void SetAudioOutputDown(bool down) noexcept;
  bool AudioOutputDown() const noexcept { return outputDown_.load(std::memory_order_relaxed); }
  // On: the audio goes on to the radio, leadMs after it was heard; the hang
  // time counts from then (taken at each trigger), and a mute releases at
  // once. Off: the program only listens (the lead is then 0).
  void SetPassThrough(bool on, unsigned leadMs) noexcept;
  bool PassThrough() const noexcept { return passThrough_.load(std::memory_order_relaxed); }
  unsigned LeadMs() const noexcept { return leadMs_.load(std::memory_order_relaxed); }
  // True while a keyed transmitter is to be released at once and nothing
  // keys: an inhibit, an output down, the end of the run, or a mute while the
  // audio goes to the radio. The keying thread and the pass-through read it.
  bool ReleasingAtOnce() const noexcept;
  // Which spectrum entries the level reads (the display's bin step).
  void SetBinStep(int step) noexcept { binStep_.store(step, std::memory_order_relaxed); }
  // Quitting is final: from the next step on nothing keys, and the demand is released now.
  void Shutdown() noexcept;
  bool IsShutDown() const noexcept { return shutDown_.load(std::memory_order_relaxed); }
  // A new recording: the spectrum forgets the audio before it. Only while
  // no audio thread runs (the source stopped).
  void StartRecording() noexcept;

  // ---- Observation, from any thread.
  // Released as soon as the keying thread dropped the output for want of
  // audio, though no step has come since to say so.
  bool Keyed() const noexcept {
    return demand_.Keyed.load(std::memory_order_relaxed) && !demand_.DroppedForNoAudio.load(std::memory_order_relaxed);
  }
  bool LockedOut() const noexcept { return lockedOut_.load(std::memory_order_relaxed); }
  bool TimeoutWarning() const noexcept { return warning_.load(std::memory_order_relaxed); }
  std::int32_t Level() const noexcept { return level_.load(std::memory_order_relaxed); }
  // The speech detector's band level and floor (dBFS) after the newest step.
  float BandDb() const noexcept { return bandDb_.load(std::memory_order_relaxed); }
  float FloorDb() const noexcept { return floorDb_.load(std::memory_order_relaxed); }
  std::uint64_t Steps() const noexcept { return steps_.load(std::memory_order_relaxed); }
  const TSampleRing& Samples() const { return ring_; }
  TDemand& Demand() { return demand_; }

  // ---- Consumers, one thread each.
  // The newest spectrum (the front end's frame); true when it is new.
  bool TakeSpectrum(TFFTBlock& out) noexcept;
  // Events in the order of the steps.
  bool NextEvent(TStepEvent& event) noexcept { return events_.Pop(event); }
  // The wall-clock time (ns since the epoch) of each step, while tracing is on.
  void SetTracing(bool on) noexcept { tracing_.store(on, std::memory_order_relaxed); }
  bool NextTraceStamp(std::int64_t& ns) noexcept { return traceStamps_.Pop(ns); }
  std::uint64_t LostTraceStamps() const noexcept { return traceStamps_.Refused(); }

  // Who is woken: the front end for events, the keying thread for the
  // demand, the trace writer for stamps. Set before the audio starts.
  void SetWakeups(TWakeup* frontEnd, TWakeup* keying, TWakeup* trace) noexcept;

 private:
  void Key(std::int64_t nowNs) noexcept;
  void Release() noexcept;
  void CountTimeout() noexcept;
  void CountLockout(bool loud) noexcept;
  void Tell(TVoxEvent event) noexcept;
  void WakeKeying() noexcept;

  // Settings.
  std::atomic<std::int32_t> threshold_{10};
  std::atomic<unsigned> hangMs_{1000};
  std::atomic<bool> muted_{false};
  std::atomic<unsigned> limitSeconds_{kDefaultTimeoutSeconds};
  std::atomic<int> binStep_{2};
  std::atomic<TDetector> detector_{TDetector::kLevel};
  std::atomic<int> marginDb_{TSpeechDetector::kDefaultMarginDb};
  std::atomic<float> antiVoxDb_{0.0f};
  std::atomic<bool> shutDown_{false};
  std::atomic<bool> inhibited_{false};
  std::atomic<bool> outputDown_{false};
  std::atomic<bool> passThrough_{false};
  std::atomic<unsigned> leadMs_{0};
  std::atomic<bool> tracing_{false};

  // The audio thread's own state.
  TSampleRing ring_{kRingSamples};
  TSpectrumAnalyzer analyzer_;
  std::uint64_t recordingStart_ = 0;  // sample number where the recording began
  std::uint64_t nextStepEnd_ = kStepSamples;
  std::array<float, TSpectrumAnalyzer::kFrameSize> frame_{};
  TFFTBlock spectrum_{};
  TLevelHistory history_;
  TSpeechDetector speech_;
  bool keyed_ = false;
  std::uint64_t stepsSinceTrigger_ = 0;
  std::uint64_t hangSteps_ = 0;  // of the last trigger; 0: no release
  std::uint64_t keyedSteps_ = 0;
  std::uint64_t limitSteps_ = 0;  // of this transmission; 0: no time-out
  unsigned quietSteps_ = 0;
  unsigned mutedSteps_ = 0;

  // Published.
  TDemand demand_;
  std::atomic<bool> lockedOut_{false};
  std::atomic<bool> warning_{false};
  std::atomic<std::int32_t> level_{0};
  std::atomic<float> bandDb_{float(kSilenceDb)};
  std::atomic<float> floorDb_{float(TNoiseFloor::kLowestFloorDb)};
  std::atomic<std::uint64_t> steps_{0};
  TLatestValue<TFFTBlock> latestSpectrum_;
  TSpscQueue<TStepEvent> events_{4096};
  TSpscQueue<std::int64_t> traceStamps_{8192};
  TWakeup* wakeFrontEnd_ = nullptr;
  TWakeup* wakeKeying_ = nullptr;
  TWakeup* wakeTrace_ = nullptr;
};

#pragma once
// The audio on its way to the radio, held back by the lead: the sound
// output's thread asks for each block, and gets the captured samples that
// are the lead behind the moment the block will be heard, read from the
// core's ring by their sample numbers. So input sample n is heard at the
// output one lead after it was heard at the input, the latencies both
// streams report included, and the VOX, which decides on the input at once,
// has keyed the radio before the first syllable reaches it.
//
// The audio is sent only while the keying thread holds the gate open (the
// output has confirmed the transmitter keyed) and the VOX keeps it keyed;
// otherwise the output gets silence. A test tone takes the audio's place
// while it plays.
//
// The delay holds. The capture and the output may run on two sound cards
// with two clocks, and either may lose or gain a block; the delay it has is
// measured at every block against the newest capture (its sample number and
// the monotonic time it came), smoothed, and brought back to the lead:
// while no audio is sent, by dropping or repeating samples at once; while it
// is, by resampling (libsamplerate) at most 0.5 % faster or slower, so that
// the speech never jumps. The position follows the output's clock, so a
// capture that comes late leaves silence, never a growing delay.
//
// Fill allocates nothing, takes no lock and makes no system call.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/AudioGate.h"
#include "engine/VoxCore.h"

struct SRC_STATE_tag;

class TDelayLine {
 public:
  static constexpr double kSampleRate = TVoxCore::kSampleRate;
  // The most the resampling runs faster or slower than the output's clock.
  static constexpr double kMostCorrection = 0.005;
  // A delay error of this many seconds is pulled back at the most correction.
  static constexpr double kPullSeconds = 2.0;
  // While audio is sent, an error this small (0.25 ms) is left alone: it is
  // the measurement's own unrest, not worth resampling the speech for.
  static constexpr double kKeyedSlack = kSampleRate / 4000;
  // While no audio is sent, an error this large (1 ms) is put right at once.
  static constexpr double kReleasedSlack = kSampleRate / 1000;
  // An error this large (100 ms) is put right at once even while audio is
  // sent: the capture started afresh, or came back after a gap.
  static constexpr double kStartAfresh = kSampleRate / 10;
  // How long the error is smoothed over, in seconds.
  static constexpr double kSmoothSeconds = 0.5;
  // The audio fades in over 5 ms when it starts, so the radio hears no click.
  static constexpr std::size_t kFadeSamples = 220;
  // The test tone: 1 kHz at -20 dBFS.
  static constexpr double kToneHz = 1000;
  static constexpr float kToneAmplitude = 0.1f;
  // How far back the hand-overs count for the capture's pace: 0.5 s.
  static constexpr std::int64_t kPaceWindowNs = 500'000'000;
  static constexpr std::size_t kPaceEntries = 128;
  // The most samples the output asks for in one block.
  static constexpr std::size_t kLongestBlock = 8192;

  TDelayLine(const TVoxCore& core, TAudioGate& gate);
  ~TDelayLine();
  TDelayLine(const TDelayLine&) = delete;
  TDelayLine& operator=(const TDelayLine&) = delete;

  // ---- Settings, from any thread; taken at the next block.
  void SetLeadMs(unsigned leadMs) noexcept { leadMs_.store(leadMs, std::memory_order_relaxed); }
  unsigned LeadMs() const noexcept { return leadMs_.load(std::memory_order_relaxed); }
  // The level sent to the radio, in dB (0: as captured).
  void SetLevelDb(int db) noexcept;
  // Plays the test tone for so many samples in place of the audio (0 stops
  // it); it is heard only while the gate is open.
  void PlayTone(std::size_t samples) noexcept { toneLeft_.store(samples, std::memory_order_relaxed); }
  bool TonePlaying() const noexcept { return toneLeft_.load(std::memory_order_relaxed) > 0; }

  // ---- The capture's thread, after each block the core has taken: the ring
  // holds `written` samples now, handed over at nowNs, and the freshest of
  // them is at best latencyNs old when it is handed over.
  //
  // The capture's thread wakes late now and then, more so on a busy
  // machine, and then hands over samples that have waited. So the time a
  // sample came is taken from the capture's steady pace, not from each
  // hand-over: the earliest any hand-over of the last kPaceWindowNs puts
  // sample 0 at. A slower input clock, or audio the input lost, moves the
  // pace later within that window.
  void NoteCaptured(std::uint64_t written, std::int64_t nowNs, std::int64_t latencyNs) noexcept;
  // The capture starts afresh (a new stream): its pace is learnt anew.
  // Before its first block.
  void CaptureRestarted() noexcept { captureRestarted_.store(true, std::memory_order_relaxed); }

  // ---- The output's thread: the next count samples, the first of which is
  // heard at playoutNs (monotonic clock, as nowNs).
  void Fill(float* out, std::size_t count, std::int64_t nowNs, std::int64_t playoutNs) noexcept;
  // The same as a sink's block handler; context is the delay line.
  static void FillBlock(float* out, std::size_t count, std::int64_t nowNs, std::int64_t playoutNs,
                        void* context) noexcept;
  // A new output stream: the delay is set afresh at its first block. Only
  // while no output thread runs.
  void Restart() noexcept { fresh_ = true; }

  // ---- Observation, from any thread.
  // Blocks asked for so far: they show that the output runs.
  std::uint64_t Blocks() const noexcept { return blocks_.load(std::memory_order_relaxed); }
  // Times the delay was set at once (a start, or samples dropped or repeated).
  std::uint64_t Jumps() const noexcept { return jumps_.load(std::memory_order_relaxed); }
  // The delay as last measured and smoothed, in µs.
  std::int64_t DelayUs() const noexcept { return delayUs_.load(std::memory_order_relaxed); }
  // The present resampling: output samples per input sample, minus 1.
  double Correction() const noexcept { return correction_.load(std::memory_order_relaxed); }

 private:
  struct TCapture {
    std::uint64_t Written = 0;
    std::int64_t Ns = 0;
    std::int64_t LatencyNs = 0;
  };
  bool LatestCapture(TCapture& capture) const noexcept;
  // Copies input samples [first, first + count), silence where the ring has
  // none.
  void ReadInput(std::int64_t first, float* out, std::size_t count) const noexcept;
  // The samples sent while audio passes: resampled from the ring.
  void Resample(float* out, std::size_t count, double correction) noexcept;
  void FillTone(float* out, std::size_t count) noexcept;
  void Level(float* out, std::size_t count) noexcept;

  const TVoxCore& core_;
  TAudioGate& gate_;
  std::atomic<unsigned> leadMs_{0};
  std::atomic<float> threshold_{1.0f};
  std::atomic<std::size_t> toneLeft_{0};

  // The newest capture, published by the capture's thread (a sequence lock).
  std::atomic<std::uint32_t> captureSequence_{0};
  std::atomic<std::uint64_t> captureWritten_{0};
  std::atomic<std::int64_t> captureNs_{0};
  std::atomic<std::int64_t> captureLatencyNs_{0};

  // The capture's thread's own: its recent hand-overs, each as when it was
  // and when it puts sample 0.
  struct TPace {
    std::int64_t Ns;
    double SampleZeroNs;
  };
  std::array<TPace, kPaceEntries> pace_{};
  std::size_t paceCount_ = 0;
  std::size_t paceNext_ = 0;
  std::atomic<bool> captureRestarted_{false};

  // The output's thread's own.
  bool fresh_ = true;
  bool sending_ = false;     // the last block carried audio (resampled) or tone
  bool resampling_ = false;  // the converter holds the audio's recent past
  double position_ = 0;      // the input sample the next output sample carries
  double error_ = 0;         // smoothed: how many samples the delay is longer than the lead
  std::int64_t fed_ = 0;     // the next input sample for the converter (before 0: silence)
  std::size_t fade_ = 0;     // samples into the fade-in
  std::size_t tonePhase_ = 0;
  SRC_STATE_tag* converter_ = nullptr;
  std::vector<float> scratch_;
  std::vector<float> tone_;  // one period of 10 ms: 10 cycles of 1 kHz

  std::atomic<std::uint64_t> blocks_{0};
  std::atomic<std::uint64_t> jumps_{0};
  std::atomic<std::int64_t> delayUs_{0};
  std::atomic<double> correction_{0};
};

#pragma once
// A sound card through PortAudio: one mono float32 stream from an ALSA
// device string (through the ALSA host API's own device string), or from
// PortAudio's default input device. A sound server's sources are recorded
// through libpulse instead (TPulseAudioSource).
//
// A capture thread of our own wakes once every 10 ms and takes whatever the
// stream holds by then, without waiting for more: it wakes once a period,
// where a stream read as its blocks come in (a callback, or reads that wait
// for a block) wakes several times, each wait polling the sound server's
// client thread, which then wakes too. The VOX's steps run on this thread,
// in the block handler.

#include <portaudio.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "engine/AudioSource.h"

class TPortAudioSource : public TAudioSource {
 public:
  TPortAudioSource();
  ~TPortAudioSource() override;
  TPortAudioSource(const TPortAudioSource&) = delete;
  TPortAudioSource& operator=(const TPortAudioSource&) = delete;

  bool Open() override;
  void Close() override;
  bool CanRecord() override;
  bool Start(TBlockHandler handler, void* context) override;
  void Stop() override;
  TState State() override;
  std::chrono::microseconds Latency() const override;

  static constexpr std::int64_t kPeriodNs = 10'000'000;
  // When the capture thread wakes next (CLOCK_MONOTONIC, ns), at `now`,
  // having woken last at `previous`.
  static std::int64_t NextWake(std::int64_t now, std::int64_t previous);

 private:
  // The capture thread's loop, until Stop or the end of the recording.
  void Capture();

  // Hands on what the stream holds now; false when the recording has ended.
  bool TakeAvailable();

  bool initialized_ = false;
  PaStream* stream_ = nullptr;
  TBlockHandler handler_ = nullptr;
  void* context_ = nullptr;
  // Made at Start, so that the capture thread allocates nothing.
  std::vector<float> block_;
  std::thread thread_;
  std::atomic<bool> stopRequested_{false};
  // Set by the capture thread when the recording ended by itself.
  std::atomic<bool> ended_{false};
  // The input latency PortAudio reported for the stream.
  std::atomic<std::int64_t> latencyUs_{0};
};

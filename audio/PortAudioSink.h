#pragma once
// The sound output through PortAudio: one mono float32 stream to the device
// that feeds the radio, separate from the capture's (the two may be
// different cards with different clocks, and a full-duplex stream through
// ALSA's pulse device costs far more). The default output is PortAudio's
// default output device; a named ALSA device string or sound server sink is
// opened through the ALSA host API's own device string. A stream to a sound
// server sink ends when that sink goes, rather than follow the server to
// another sink: from then on it plays silence, and State says it has ended.
//
// The stream's callback, on PortAudio's own thread, is the output's clock:
// it asks the handler for each block with the time the block will be heard.

#include <portaudio.h>

#include <atomic>
#include <cstdint>
#include <memory>

#include "engine/AudioSink.h"

class TAudioDeviceWatch;

class TPortAudioSink : public TAudioSink {
 public:
  // A block of 10 ms, and a buffer of a few of them: short enough for the
  // lead, long enough for a busy machine.
  static constexpr unsigned long kFramesPerBlock = 441;
  static constexpr PaTime kBufferLatency = 0.04;

  TPortAudioSink();
  ~TPortAudioSink() override;
  TPortAudioSink(const TPortAudioSink&) = delete;
  TPortAudioSink& operator=(const TPortAudioSink&) = delete;

  bool Open() override;
  void Close() override;
  bool Start(TFillHandler handler, void* context) override;
  void Stop() override;
  TState State() override;

  // Blocks the output played late (the sound card ran out of audio) so far.
  std::uint64_t Underruns() const { return underruns_.load(std::memory_order_relaxed); }

 private:
  static int Callback(const void* input, void* output, unsigned long frames, const PaStreamCallbackTimeInfo* time,
                      PaStreamCallbackFlags flags, void* self);
  static void Finished(void* self);

  bool initialized_ = false;
  PaStream* stream_ = nullptr;
  std::unique_ptr<TAudioDeviceWatch> watch_;
  TFillHandler handler_ = nullptr;
  void* context_ = nullptr;
  PaTime reportedLatency_ = 0;
  std::atomic<bool> ended_{false};
  std::atomic<std::uint64_t> underruns_{0};
};

#pragma once
// The sound input through PortAudio: one mono float32 stream from the
// selected device. The default input is PortAudio's default input device; a
// named ALSA device string or sound server source is opened through the ALSA
// host API's own device string. A recording from a sound server source ends
// when that source goes, rather than follow the server to another source.
//
// A capture thread of our own wakes once every 10 ms, on its own clock, and
// takes whatever the stream holds by then without waiting for more: the
// sound tick finds samples at most one period old, and the thread wakes once
// a period. A stream read as its blocks come in (a callback, or reads that
// wait for a block) wakes several times a period through a sound server,
// since each wait polls the server's client thread, which then wakes too.

#include <portaudio.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "engine/AudioInput.h"

class TAudioDeviceWatch;

class TPortAudioInput : public TAudioInput {
 public:
  TPortAudioInput();
  ~TPortAudioInput() override;
  TPortAudioInput(const TPortAudioInput&) = delete;
  TPortAudioInput& operator=(const TPortAudioInput&) = delete;

  bool Initialize() override;
  void Terminate() override;
  bool CanRecord(double sampleRate) override;
  bool Start(double sampleRate, TBlockHandler handler, void* context) override;
  bool IsRunning() override;
  void Stop() override;

 private:
  // The capture thread's loop, until Stop or the end of the recording.
  void Capture();
  // Hands on what the stream holds now; false when the recording has ended.
  bool TakeAvailable();

  bool initialized_ = false;
  PaStream* stream_ = nullptr;
  // The source of a sound server recording; set only while no stream runs.
  std::unique_ptr<TAudioDeviceWatch> watch_;
  TBlockHandler handler_ = nullptr;
  void* context_ = nullptr;
  // Made at Start, so that the capture thread allocates nothing.
  std::vector<float> block_;
  std::thread thread_;
  std::atomic<bool> stopRequested_{false};
  // Set by the capture thread when the recording ended by itself.
  std::atomic<bool> ended_{false};
};

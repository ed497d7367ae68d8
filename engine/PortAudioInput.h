#pragma once
// The sound input through PortAudio: one mono float32 stream from the
// selected device. The default input is PortAudio's default input device; a
// named ALSA device string or sound server source is opened through the ALSA
// host API's own device string. A recording from a sound server source ends
// when that source goes, rather than follow the server to another source.

#include <portaudio.h>

#include <memory>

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
  static int OnStreamBlock(const void* input, void* output, unsigned long frames,
                           const PaStreamCallbackTimeInfo* timeInfo, PaStreamCallbackFlags statusFlags,
                           void* self);

  bool initialized_ = false;
  PaStream* stream_ = nullptr;
  // The source of a sound server recording; set only while no stream runs.
  std::unique_ptr<TAudioDeviceWatch> watch_;
  TBlockHandler handler_ = nullptr;
  void* context_ = nullptr;
};

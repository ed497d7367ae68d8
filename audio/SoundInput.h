#pragma once
// The program's sound input: records the device the settings name the way
// that suits it. A sound server's source goes through libpulse, with small
// fragments asked for explicitly, on PulseAudio as on PipeWire; so does the
// default input while a sound server answers, since the system's default
// input is then the server's default source. An ALSA device string, and the
// default input of a system without a sound server, go through PortAudio.
//
// The way is chosen at each Start; the calls follow the rules of TAudioSource.

#include <atomic>

#include "audio/PortAudioSource.h"
#include "audio/PulseAudioSource.h"

class TSoundInput : public TAudioSource {
 public:
  TSoundInput() = default;
  ~TSoundInput() override;
  TSoundInput(const TSoundInput&) = delete;
  TSoundInput& operator=(const TSoundInput&) = delete;

  bool Open() override;
  void Close() override;
  bool CanRecord() override;
  bool Start(TBlockHandler handler, void* context) override;
  void Stop() override;
  TState State() override;
  std::int64_t LatencyNs() const override;

 private:
  // The way for the device now, given the device.
  TAudioSource& WayFor(const TAudioDevice& device);

  TPortAudioSource soundCard_;
  TPulseAudioSource soundServer_;
  // The way the recording that runs takes; none while stopped.
  std::atomic<TAudioSource*> active_{nullptr};
};

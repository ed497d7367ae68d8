#pragma once
// Where recorded samples come from: the sound card through PortAudio in the
// program (TPortAudioInput), a feed of known samples in tests.

#include <cstddef>

#include "engine/AudioDevice.h"

class TAudioInput {
 public:
  // Receives each recorded block of mono float samples on the input's own
  // thread; answering false ends the recording. It must not allocate, lock or block.
  using TBlockHandler = bool (*)(const float* samples, std::size_t count, void* context);

  virtual ~TAudioInput() = default;

  // The device the next Start records from (at first the default input); a
  // recording that runs keeps its own.
  void SelectDevice(const TAudioDevice& device) { device_ = device; }
  const TAudioDevice& SelectedDevice() const { return device_; }

  // Brings up the audio system; true when it is up. Repeated calls are harmless.
  virtual bool Initialize() = 0;
  // Stops any recording and shuts the audio system down. Repeated calls are harmless.
  virtual void Terminate() = 0;
  // Whether the selected device can record mono float samples at this rate now.
  virtual bool CanRecord(double sampleRate) = 0;
  // Starts recording from the selected device; false when it can not.
  virtual bool Start(double sampleRate, TBlockHandler handler, void* context) = 0;
  // True while the recording runs: it was started and has not ended or been stopped.
  virtual bool IsRunning() = 0;
  // Stops recording; the handler is not called afterwards.
  virtual void Stop() = 0;

 private:
  TAudioDevice device_;
};

#pragma once
// Where the VOX hears its audio: a sound card or sound server source in the
// program, a recording in the replay, a feed of known samples in tests. It
// records mono float samples at 44100 Hz and hands every block to one
// handler on a thread of its own.

#include <cstddef>
#include <cstdint>

#include "engine/AudioDevice.h"

class TAudioSource {
 public:
  static constexpr double kSampleRate = 44100;

  enum class TState {
    kStopped,  // not started, or stopped
    kRunning,  // recording: blocks arrive
    kEnded,    // the recording ended by itself (the device or its server went away)
  };

  // Called on the source's thread with each recorded block. It must not
  // allocate, lock or block.
  using TBlockHandler = void (*)(const float* samples, std::size_t count, void* context);

  virtual ~TAudioSource() = default;

  // The device the next Start records from, as the settings name it; a
  // recording that runs keeps its own.
  void SetDevice(const TAudioDevice& device) { device_ = device; }
  const TAudioDevice& Device() const { return device_; }

  // Brings up the sound system; false when there is none. Repeated calls are harmless.
  virtual bool Open() = 0;
  // Stops and shuts the sound system down. Repeated calls are harmless.
  virtual void Close() = 0;
  // Whether the device can record now.
  virtual bool CanRecord() = 0;
  // Starts recording from the device; false when it can not now.
  virtual bool Start(TBlockHandler handler, void* context) = 0;
  // Stops recording: the handler is not called afterwards.
  virtual void Stop() = 0;
  virtual TState State() = 0;
  // How long before it is handed on the newest sample of a block was at the
  // input, as the sound system reports it for the recording that runs (ns);
  // 0 when it does not know. Any thread may ask, the audio thread included:
  // it does not block.
  virtual std::int64_t LatencyNs() const { return 0; }

 private:
  TAudioDevice device_;
};

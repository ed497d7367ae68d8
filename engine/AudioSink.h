#pragma once
// Where the audio goes on to the radio: a sound card or sound server sink in
// the program, a recording clock in tests. It plays mono float samples at
// 44100 Hz, asking one handler for each block on a thread of its own, whose
// pace is the output's own clock.

#include <cstddef>
#include <cstdint>

#include "engine/AudioDevice.h"

class TAudioSink {
 public:
  static constexpr double kSampleRate = 44100;

  enum class TState {
    kStopped,  // not started, or stopped
    kRunning,  // playing: blocks are asked for
    kEnded,    // the stream ended by itself (the device or its server went away)
  };

  // Called on the sink's thread for each block it is about to play: fills
  // count samples. nowNs is the monotonic clock now, playoutNs when the
  // block's first sample will be heard (the output's own latency, as its
  // stream reports it). It must not allocate, lock or block.
  using TFillHandler = void (*)(float* out, std::size_t count, std::int64_t nowNs, std::int64_t playoutNs,
                                void* context);

  virtual ~TAudioSink() = default;

  // The device the next Start plays to, as the settings name it.
  void SetDevice(const TAudioDevice& device) { device_ = device; }
  const TAudioDevice& Device() const { return device_; }

  // Brings up the sound system; false when there is none. Repeated calls are
  // harmless.
  virtual bool Open() = 0;
  // Stops and shuts the sound system down. Repeated calls are harmless.
  virtual void Close() = 0;
  // Starts playing to the device; false when it can not now.
  virtual bool Start(TFillHandler handler, void* context) = 0;
  // Stops playing: the handler is not called afterwards.
  virtual void Stop() = 0;
  virtual TState State() = 0;

 private:
  TAudioDevice device_;
};

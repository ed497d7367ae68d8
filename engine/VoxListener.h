#pragma once
// What the VOX core tells its front end. The window draws and lights its
// controls from it, the service prints status lines, the replay records ticks.
// Every call comes on the thread that drives the core's timers.

#include <cstdint>
#include <string>

#include "platform/Types.h"

// Moments worth one status line each; never one per tick.
enum class TVoxEvent {
  kKeyed,           // idle → keyed
  kReleased,        // keyed → idle after the hang time
  kTimeoutWarning,  // 15 s before the transmit time-out
  kTimedOut,        // the time-out dropped the output; locked out until quiet
  kLockoutEnded,    // quiet for a second after a time-out, or mute: keying again
  kOutputFailed,    // the keying output failed; the detail says why
  kOutputBack,      // the keying output works again
};

class TVoxListener {
 public:
  virtual ~TVoxListener() = default;
  // The tick's spectrum, before its level is taken.
  virtual void SpectrumFetched(const TFFTBlock& /*block*/) {}
  // The tick's smoothed level, unclamped.
  virtual void LevelMeasured(std::int32_t /*level*/) {}
  // Every SquelchOn (true) and SquelchOff (false), before the output is driven.
  virtual void SquelchChanged(bool /*on*/) {}
  // After the output was driven or changed state on its own.
  virtual void OutputChanged() {}
  virtual void Event(TVoxEvent /*event*/, const std::string& /*detail*/) {}
};

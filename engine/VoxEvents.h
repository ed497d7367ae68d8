#pragma once
// What the VOX tells its front ends: moments worth one status line each,
// never one per step. Key, release and the time-out come from the audio
// thread's steps; the output's failure, return and changes of state from the
// keying thread; the sound output's loss and return from the station. The
// station hands them all out on the main thread.

#include <cstdint>
#include <string>

enum class TVoxEvent : std::uint8_t {
  kKeyed,           // released → keyed
  kReleased,        // keyed → released after the hang time
  kTimeoutWarning,  // 15 s before the transmit time-out
  kTimedOut,        // the time-out dropped the output; locked out until quiet
  kLockoutEnded,    // quiet for a second after a time-out, or a long mute: keying again
  kOutputFailed,    // the keying output failed; the detail says why
  kOutputBack,      // the keying output works again; the detail describes it
  kOutputChanged,   // the output's state changed (keyed, idle, unavailable)
  kAudioStalled,    // no audio for a while: released by the keying thread's guard
  kSinkLost,        // the sound output to the radio went down; the detail says which and why
  kSinkBack,        // the sound output to the radio plays again; the detail says which
};

// An event with the step it came from (0 for those of the keying thread).
struct TVoxEventRecord {
  TVoxEvent Event = TVoxEvent::kKeyed;
  std::uint64_t Step = 0;
  std::string Detail;
};

class TVoxListener {
 public:
  virtual ~TVoxListener() = default;
  virtual void VoxEvent(const TVoxEventRecord& record) = 0;
};

// The status line of an event, for the service, the log and the replay.
std::string VoxEventText(TVoxEvent event, const std::string& detail);

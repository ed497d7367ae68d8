#pragma once
// Drives the keying output from a thread of its own, so that a serial ioctl,
// a CM108 write or a rig that answers late never holds up the audio. The
// VOX's steps set the demand and wake it; it keys, asserts the output again
// at every trigger, and releases.
//
// It also watches the output: a failure is told once, with its reason, and
// retried every second until the output works again, which is told once too.
// And it guards against silence of the wrong kind: when no step has come for
// 100 ms while keyed (the capture stalled, the device went away), it releases
// one hang time after the last step, and a transmission that reaches its
// time-out is dropped even without steps. Nothing stays keyed because the
// audio stopped.
//
// When the audio goes on to the radio (the pass-through), it also keeps the
// audio and the keying together: it opens the audio gate once the output has
// confirmed the transmitter keyed, and on release closes the gate first and
// drops the output only once the audio already sent has been played out (at
// most kPlayOutLimit later, so a stalled output never holds the
// transmitter). Its guard then holds a keyed output until lead + hang time
// after the last trigger, the time the last triggering audio takes to reach
// the radio and hang.
//
// What it tells goes to a queue that the main thread empties (Take), woken
// through the front end's wake-up.

#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "engine/AudioGate.h"
#include "engine/KeyingOutput.h"
#include "engine/VoxCore.h"
#include "engine/VoxEvents.h"
#include "engine/Wakeup.h"

class TKeyingDriver {
 public:
  static constexpr std::chrono::milliseconds kRetry{1000};
  static constexpr std::chrono::milliseconds kNoAudio{100};
  // How often a state the output has not reached yet (a rig confirming PTT) is looked at.
  static constexpr std::chrono::milliseconds kPendingLook{50};
  // The longest a release waits for the audio already sent to be played out.
  static constexpr std::chrono::milliseconds kPlayOutLimit{250};

  TKeyingDriver(TVoxCore& core, TKeyingOutput& output, TWakeup* frontEnd);
  ~TKeyingDriver();
  TKeyingDriver(const TKeyingDriver&) = delete;
  TKeyingDriver& operator=(const TKeyingDriver&) = delete;

  // The thread. Start after the output has opened (or failed to); Stop drops
  // the output and joins; from then on nothing keys.
  void Start();
  void Stop();
  bool Running() const { return thread_.joinable(); }

  // One look at the demand and the output, as the thread does each time it
  // wakes; answers how long it may sleep. Tests call it with their own clock.
  std::chrono::milliseconds Service(std::int64_t nowNs);

  // The gate of the audio passed to the radio; none while the program only
  // listens. Only while stopped.
  void SetAudioGate(TAudioGate* gate) { gate_ = gate; }

  // Swaps the output (new settings). The old one must be closed already; only while stopped.
  void SetOutput(TKeyingOutput& output);
  TKeyingOutput& Output() const { return *output_; }
  // The front end has told why the output failed (its start-up box or
  // line): retry it in the background without a second report.
  void FailureAlreadyTold();

  // Keys the output while held, whatever the VOX decides (Test PTT); letting
  // go gives the output back to the VOX.
  void Hold(bool keyed);

  // Main thread: the next thing to tell, in order.
  bool Take(TVoxEventRecord& record);

  // What the output does now, and whether its failure is being retried.
  TKeyingOutput::TState OutputState() const { return output_->State(); }
  bool OutputFailed() const;

  TWakeup& Wakeup() { return wakeup_; }

 private:
  void Run();
  void Drive(bool keyed, std::uint64_t triggers, std::int64_t nowNs);
  // Releasing with the audio gate: true while the audio already sent is still
  // being heard.
  bool PlayingOut(std::int64_t nowNs);
  bool GuardAgainstNoAudio(std::int64_t nowNs);
  void Watch(std::int64_t nowNs);
  void Tell(TVoxEvent event, std::string detail = {});

  TVoxCore& core_;
  TKeyingOutput* output_;
  TAudioGate* gate_ = nullptr;
  TWakeup* frontEnd_;
  TWakeup wakeup_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> held_{false};

  // The thread's own (or the test's, without a thread).
  bool driven_ = false;  // what was last asked of the output
  std::uint64_t triggersSeen_ = 0;
  std::int64_t dropAtNs_ = 0;  // a release waits until then for the audio to play out; 0: none waits
  std::int64_t nextRetryNs_ = 0;
  TKeyingOutput::TState lastState_ = TKeyingOutput::TState::kIdle;

  mutable std::mutex mutex_;  // guards what follows; never taken on the audio thread
  bool failed_ = false;
  bool failureTold_ = false;
  std::deque<TVoxEventRecord> told_;
};

#pragma once
// The VOX without a window: every 10 ms tick fetches the spectrum of the
// captured audio, reduces it to one smoothed level and, with mute off and the
// level at or above the threshold, keys the output for a hang time that every
// further trigger starts afresh. A transmit time-out limits each transmission.
//
// Threshold, hang time and mute are plain values the front end sets: the
// window from its controls, the service from the settings file, the replay
// from its options. Time comes from the platform timers, which run on Qt's
// clock in the program, on a manual clock in tests and on a simulated clock
// in the replay. Everything here runs on the thread that drives those timers.

#include <cstdint>
#include <string>

#include "engine/CaptureLibrary.h"
#include "engine/LevelMeter.h"
#include "engine/TxTimeout.h"
#include "engine/VoxListener.h"
#include "platform/Timer.h"
#include "ptt/KeyingOutput.h"

class TLog;

class TVoxCore {
 public:
  static constexpr unsigned kSoundTickMs = 10;
  static constexpr unsigned kRetryMs = 1000;

  TVoxCore(TCaptureLibrary& bass, TKeyingOutput& output, TVoxListener& listener);
  TVoxCore(const TVoxCore&) = delete;
  TVoxCore& operator=(const TVoxCore&) = delete;

  // The sound tick: channel check, fetch, spectrum to the listener, trace
  // line, level, display, trigger, in this order.
  void TimerSoundTimer();
  // Keys and restarts the full hang time, so the release comes one hang time
  // after the last trigger.
  void SquelchOn();
  // Releases: stops the hang timer, drops the output.
  void SquelchOff();
  void TimerLEDTimer() { SquelchOff(); }

  // Mute blocks new triggers; a keyed transmitter runs out its hang time. It
  // also ends a time-out lockout.
  void SetMuted(bool muted);
  bool Muted() const { return muted_; }

  // Quitting is final: from here on nothing keys, and the output is dropped.
  void Shutdown();
  bool IsShutDown() const { return shutDown_; }

  // What the output does now, and whether its failure has been reported.
  TKeyingOutput::TState OutputState() const { return output_->State(); }
  bool OutputFailed() const { return failed_; }
  const TKeyingOutput& Output() const { return *output_; }
  // Swaps the output (new PTT settings): the old one must already be closed.
  void SetOutput(TKeyingOutput& output);
  // The front end has already told the user why the output failed (its
  // start-up box or line): retry it in the background without a second report.
  void OutputFailureReported();

  bool LockedOut() const { return Timeout.LockedOut(); }
  bool TimeoutWarning() const { return Timeout.Warning(); }

  // The 10 ms tick and the hang timer. TimerSound runs from creation; TimerLED
  // is stopped with the hang time set once start-up is done.
  TTimer TimerSound{kSoundTickMs, true};
  TTimer TimerLED{1000, true};

  // Plain values the front end sets.
  std::int32_t Threshold = 10;  // in level units, 0..100
  unsigned HangTimeMs = 1000;   // taken at each trigger
  int BinStep = 2;              // which spectrum entries the level reads
  HRECORD RecordChannel = 0;    // set once recording has started
  TLog* Log = nullptr;          // the trace log; none in the replay

  bool TxActive = false;
  TLevelHistory LevelHistory;
  TTxTimeout Timeout;

 private:
  void Announce(TVoxEvent event, const std::string& detail = {});
  void DriveOutput(bool keyed);
  void WatchOutput();
  void TimeOut();

  TCaptureLibrary& bass_;
  TKeyingOutput* output_;
  TVoxListener& listener_;
  bool muted_ = false;
  bool shutDown_ = false;
  bool failed_ = false;
  TKeyingOutput::TState lastState_ = TKeyingOutput::TState::kIdle;
  TTimer timerRetry_{kRetryMs, false};
};

// The status line of an event, for the service, the log and the replay.
std::string VoxEventText(TVoxEvent event, const std::string& detail);

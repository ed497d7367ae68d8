#pragma once
// The transmit time-out: one transmission lasts at most LimitSeconds, counted
// from the key with the hang time included. 15 s before the limit a warning;
// at the limit the core drops the output at once and keying stays locked out
// until the level has stayed below the threshold for a second. A noise source,
// a fan or a stuck audio loop can then hold the frequency for no longer than
// the limit. Time comes from the platform timers, so tests and the replay can
// drive it with their own clocks.

#include <functional>

#include "platform/Timer.h"

class TTxTimeout {
 public:
  static constexpr unsigned kDefaultSeconds = 180;
  static constexpr unsigned kWarningSeconds = 15;
  static constexpr unsigned kQuietMs = 1000;

  struct TActions {
    std::function<void()> Warn;    // the limit is kWarningSeconds away
    std::function<void()> Expire;  // the limit is reached: drop now
    std::function<void()> Unlock;  // quiet long enough after the time-out
  };
  explicit TTxTimeout(TActions actions);

  // 0 switches the time-out off; takes effect from the next key.
  unsigned LimitSeconds = kDefaultSeconds;

  // The output went from idle to keyed, or back.
  void KeyStarted();
  void KeyEnded();

  bool LockedOut() const { return lockedOut_; }
  bool Warning() const { return warning_; }
  // Each tick while locked out: whether the level is at or above the threshold.
  void LevelWhileLockedOut(bool loud);
  // Mute ends a lockout at once.
  void ClearLockout();
  // Stops every timer for good (the program is ending).
  void Stop();

 private:
  void Expire();

  TActions actions_;
  bool lockedOut_ = false;
  bool warning_ = false;
  TTimer timerWarn_{0, false};
  TTimer timerLimit_{0, false};
  TTimer timerQuiet_{0, false};
};

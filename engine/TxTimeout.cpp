/*
 * Runs the time-out on three platform timers used one shot at a time. KeyStarted arms the warning
 * and limit timers and KeyEnded disarms them. The limit timer's firing locks keying out. While
 * locked out, LevelWhileLockedOut arms the quiet timer on a quiet tick and disarms it on a loud
 * one, so only an unbroken second of quiet unlocks.
 */
#include "engine/TxTimeout.h"

namespace {
constexpr unsigned kMsPerSecond = 1000;

// One shot: a timer that stops itself before it acts.
void Arm(TTimer& timer, unsigned ms) {
  timer.SetEnabled(false);
  timer.SetInterval(ms);
  timer.SetEnabled(true);
}
void Disarm(TTimer& timer) { timer.SetEnabled(false); }
}  // namespace

TTxTimeout::TTxTimeout(TActions actions) : actions_(std::move(actions)) {
  // Each handler disarms its own timer first, so a periodic timer acts only once.
  timerWarn_.SetOnTimer([this] {
    Disarm(timerWarn_);
    warning_ = true;
    if (actions_.Warn) actions_.Warn();
  });
  timerLimit_.SetOnTimer([this] {
    Disarm(timerLimit_);
    Expire();
  });
  timerQuiet_.SetOnTimer([this] {
    Disarm(timerQuiet_);
    lockedOut_ = false;
    if (actions_.Unlock) actions_.Unlock();
  });
}

void TTxTimeout::KeyStarted() {
  warning_ = false;
  if (LimitSeconds == 0) return;
  // A limit of 15 s or less has no room for a warning before it.
  if (LimitSeconds > kWarningSeconds) Arm(timerWarn_, (LimitSeconds - kWarningSeconds) * kMsPerSecond);
  Arm(timerLimit_, LimitSeconds * kMsPerSecond);
}

void TTxTimeout::KeyEnded() {
  Disarm(timerWarn_);
  Disarm(timerLimit_);
  warning_ = false;
}

void TTxTimeout::Expire() {
  warning_ = false;
  lockedOut_ = true;
  Disarm(timerQuiet_);
  if (actions_.Expire) actions_.Expire();
}

void TTxTimeout::LevelWhileLockedOut(bool loud) {
  if (!lockedOut_) return;
  if (loud) {
    Disarm(timerQuiet_);
  } else if (!timerQuiet_.Enabled()) {
    Arm(timerQuiet_, kQuietMs);
  }
}

void TTxTimeout::ClearLockout() {
  Disarm(timerQuiet_);
  if (!lockedOut_) return;
  lockedOut_ = false;
  if (actions_.Unlock) actions_.Unlock();
}

void TTxTimeout::Stop() {
  KeyEnded();
  Disarm(timerQuiet_);
}

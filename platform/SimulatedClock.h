#pragma once
// A clock that only moves when told: every timer created while it exists is
// driven by Advance(), which fires due ticks in time order. Tests step time
// without sleeping; the replay runs a recording through the timers as fast
// as the machine can.

#include <cstdint>
#include <set>

#include "platform/TimerDriver.h"

class TSimulatedClock {
 public:
  TSimulatedClock();
  ~TSimulatedClock();
  TSimulatedClock(const TSimulatedClock&) = delete;
  TSimulatedClock& operator=(const TSimulatedClock&) = delete;

  // Moves time forward by ms, firing every tick that falls due on the way.
  void Advance(std::uint64_t ms);
  std::uint64_t Now() const { return now_; }

  class Driver;

 private:
  friend class Driver;
  std::uint64_t now_ = 0;
  std::set<Driver*> drivers_;
  // What timers were driven by before: a replay inside a test gives the test's clock back.
  TTimerDriverFactory previous_;
};

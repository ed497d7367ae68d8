/*
 * Swaps in its own timer factory for as long as it lives, so each timer created meanwhile gets a
 * Driver that joins the clock's set and leaves it when destroyed; the previous factory comes back
 * with the clock's end. Advance fires the running drivers in order of due time, up to the target,
 * and sets now to each tick's due time before calling it.
 */
#include "platform/SimulatedClock.h"

#include <functional>

#include "platform/TimerDriver.h"

class TSimulatedClock::Driver final : public TTimerDriver {
 public:
  Driver(TSimulatedClock& clock, std::function<void()> tick) : Clock(clock), Tick(std::move(tick)) {
    Clock.drivers_.insert(this);
  }
  ~Driver() override { Clock.drivers_.erase(this); }

  void Start(unsigned intervalMs) override {
    Running = true;
    Interval = intervalMs;
    Due = Clock.now_ + intervalMs;
  }
  void Stop() override { Running = false; }

  bool Running = false;
  unsigned Interval = 0;
  std::uint64_t Due = 0;
  TSimulatedClock& Clock;
  std::function<void()> Tick;
};

TSimulatedClock::TSimulatedClock() : previous_(TimerDriverFactory()) {
  SetTimerDriverFactory([this](std::function<void()> tick) -> std::unique_ptr<TTimerDriver> {
    return std::make_unique<Driver>(*this, std::move(tick));
  });
}

TSimulatedClock::~TSimulatedClock() { SetTimerDriverFactory(std::move(previous_)); }

void TSimulatedClock::Advance(std::uint64_t ms) {
  const std::uint64_t target = now_ + ms;
  for (;;) {
    Driver* next = nullptr;
    for (Driver* d : drivers_) {
      if (d->Running && d->Due <= target && (!next || d->Due < next->Due)) next = d;
    }
    if (!next) break;
    now_ = next->Due;
    // Rescheduled before the tick runs, so a Start() called from inside the tick replaces this due
    // time.
    next->Due += next->Interval;
    next->Tick();  // may restart, stop or destroy timers
  }
  if (now_ < target) now_ = target;  // a nested Advance may have gone further
}

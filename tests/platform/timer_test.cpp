/*
 * Table test of TTimer driven by TManualClock. Each case makes a timer with an interval and an
 * enabled flag, advances the clock to ChangeAt and applies Change. It then advances to 100 and
 * compares the clock readings at which the callback fired.
 */
#include "platform/Timer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/ManualClock.h"

namespace {

struct TimerCase {
  std::string Name;
  unsigned Interval;
  bool Enabled;
  // What happens after `changeAt` ms of a run.
  std::uint64_t ChangeAt;
  std::function<void(TTimer&)> Change;
  // Times (ms since start) at which ticks are expected within the first 100 ms.
  std::vector<std::uint64_t> ExpectedTicks;
};

class TimerRules : public testing::TestWithParam<TimerCase> {};

TEST_P(TimerRules, TicksWhereTheRulesSay) {
  const TimerCase& c = GetParam();
  TManualClock clock;
  TTimer timer(c.Interval, c.Enabled);
  std::vector<std::uint64_t> ticks;
  timer.SetOnTimer([&] { ticks.push_back(clock.Now()); });

  clock.Advance(c.ChangeAt);
  c.Change(timer);
  // The two advances add up to 100, so every case covers the same span whatever ChangeAt is.
  clock.Advance(100 - c.ChangeAt);
  EXPECT_EQ(ticks, c.ExpectedTicks);
}

const auto kNoChange = [](TTimer&) {};

// Changing the interval to 25 at 20 drops the pending tick at 30 and fires at 45, 70 and 95.
// Enabling at 15 gives 45 and 75, and setting a value the timer already has leaves 30, 60 and 90
// untouched.
INSTANTIATE_TEST_SUITE_P(
    Table, TimerRules,
    testing::Values(
        TimerCase{"EnabledTicksEveryPeriod", 30, true, 0, kNoChange, {30, 60, 90}},
        TimerCase{"DisabledNeverTicks", 30, false, 0, kNoChange, {}},
        TimerCase{"IntervalZeroNeverTicks", 0, true, 0, kNoChange, {}},
        TimerCase{"SameEnabledDoesNothing", 30, true, 20, [](TTimer& t) { t.SetEnabled(true); }, {30, 60, 90}},
        TimerCase{"SameIntervalDoesNothing", 30, true, 20, [](TTimer& t) { t.SetInterval(30); }, {30, 60, 90}},
        TimerCase{
            "NewIntervalStartsFullPeriodFromChange", 30, true, 20, [](TTimer& t) { t.SetInterval(25); }, {45, 70, 95}},
        TimerCase{"DisableThenEnableRestartsPeriod",
                  30,
                  true,
                  20,
                  [](TTimer& t) {
                    // Turning the timer off and on again at 20 restarts the period, giving ticks
                    // at 50 and 80.
                    t.SetEnabled(false);
                    t.SetEnabled(true);
                  },
                  {50, 80}},
        TimerCase{"EnablingStartsFromThen", 30, false, 15, [](TTimer& t) { t.SetEnabled(true); }, {45, 75}},
        TimerCase{"IntervalZeroWhileRunningStops", 30, true, 40, [](TTimer& t) { t.SetInterval(0); }, {30}},
        TimerCase{"EnabledWithIntervalZeroStaysSilent", 0, false, 10, [](TTimer& t) { t.SetEnabled(true); }, {}}),
    [](const testing::TestParamInfo<TimerCase>& info) { return info.param.Name; });

}  // namespace

// The VOX core on its own: a manual clock, a scripted capture, a recording
// output and a listener; no window anywhere.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/Spectrum.h"
#include "engine/VoxCore.h"
#include "support/ManualClock.h"
#include "support/RecordingOutput.h"
#include "support/ScriptedCapture.h"

namespace {

const TFFTBlock kSilence{};
const TFFTBlock kTone = TScriptedCapture::Tone(9, 0.5f);  // tick level 19
const TFFTBlock kLoud = TScriptedCapture::Tone(9, 1.0f);  // tick level 39

class TRecordingListener final : public TVoxListener {
 public:
  void LevelMeasured(std::int32_t level) override { levels.push_back(level); }
  void Event(TVoxEvent event, const std::string& detail) override { events.emplace_back(event, detail); }
  int Count(TVoxEvent event) const {
    int n = 0;
    for (const auto& e : events) n += e.first == event;
    return n;
  }
  std::vector<std::int32_t> levels;
  std::vector<std::pair<TVoxEvent, std::string>> events;
};

struct TCoreRig {
  explicit TCoreRig(unsigned timeoutSeconds = 0) {
    Vox.RecordChannel = Bass.recordStartResult;
    Vox.Timeout.LimitSeconds = timeoutSeconds;
    // As at the end of a start-up: idle, the hang timer stopped.
    Vox.TimerLED.SetEnabled(false);
    Vox.TimerLED.SetInterval(Vox.HangTimeMs);
  }
  void Ticks(int n, const TFFTBlock& spectrum) {
    Bass.spectrum = spectrum;
    Clock.Advance(static_cast<std::uint64_t>(n) * 10);
  }
  void Seconds(double s, const TFFTBlock& spectrum) { Ticks(static_cast<int>(s * 100), spectrum); }

  TManualClock Clock;  // before the core's timers
  TScriptedCapture Bass;
  TRecordingOutput Output;
  TRecordingListener Listener;
  TVoxCore Vox{Bass, Output, Listener};
};

TEST(VoxCore, WorkedExampleTickByTick) {
  TCoreRig rig;
  const std::vector<int> rising = {1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 13, 14, 15, 16, 17, 19};
  for (size_t i = 0; i < rising.size(); ++i) {
    rig.Ticks(1, kTone);
    EXPECT_EQ(rig.Listener.levels.back(), rising[i]) << "tick " << i + 1;
    EXPECT_EQ(rig.Vox.TxActive, i + 1 >= 9) << "tick " << i + 1;  // level 10 reaches the threshold
  }
  // Falling: the seventh silent tick (level 10) is the last trigger.
  rig.Output.calls.clear();
  rig.Ticks(7, kSilence);
  EXPECT_EQ(rig.Listener.levels.back(), 10);
  EXPECT_EQ(rig.Output.calls, std::vector<bool>(7, true));
  // The hang time (1000 ms) counts from that tick.
  rig.Ticks(99, kSilence);
  EXPECT_TRUE(rig.Vox.TxActive);
  EXPECT_EQ(rig.Output.State(), TKeyingOutput::TState::kKeyed);
  rig.Ticks(1, kSilence);
  EXPECT_FALSE(rig.Vox.TxActive);
  EXPECT_EQ(rig.Output.State(), TKeyingOutput::TState::kIdle);
  EXPECT_EQ(rig.Listener.Count(TVoxEvent::kKeyed), 1);
  EXPECT_EQ(rig.Listener.Count(TVoxEvent::kReleased), 1);
}

TEST(VoxCore, ReleaseComesOneHangTimeAfterTheLastTrigger) {
  struct Case {
    unsigned hangMs;
    unsigned sinceLastTrigger;  // ms after the last trigger when we look
    bool keyed;
  };
  for (const Case c : {Case{1000, 999, true}, Case{1000, 1000, false}, Case{20, 19, true}, Case{20, 20, false},
                       Case{2000, 1999, true}, Case{2000, 2000, false}}) {
    TCoreRig rig;
    rig.Vox.HangTimeMs = c.hangMs;
    rig.Vox.SquelchOn();
    rig.Clock.Advance(c.hangMs / 2);
    rig.Vox.SquelchOn();  // the retrigger starts the full hang time again
    rig.Clock.Advance(c.sinceLastTrigger);
    EXPECT_EQ(rig.Vox.TxActive, c.keyed) << c.hangMs << " ms hang, " << c.sinceLastTrigger << " ms after";
  }
}

TEST(VoxCore, HangTimeZeroNeverReleasesWithoutTheTimeout) {
  TCoreRig rig;
  rig.Vox.HangTimeMs = 0;
  rig.Ticks(20, kTone);
  rig.Seconds(600, kSilence);
  EXPECT_TRUE(rig.Vox.TxActive);
  EXPECT_EQ(rig.Output.State(), TKeyingOutput::TState::kKeyed);
}

TEST(VoxCore, MuteBlocksNewTriggersButLetsTheHangTimeRunOut) {
  TCoreRig rig;
  rig.Ticks(20, kTone);
  ASSERT_TRUE(rig.Vox.TxActive);
  rig.Vox.SetMuted(true);
  rig.Ticks(99, kLoud);  // loud, but muted: the hang time of the last trigger runs out
  EXPECT_TRUE(rig.Vox.TxActive);
  rig.Ticks(1, kLoud);
  EXPECT_FALSE(rig.Vox.TxActive);
  rig.Ticks(300, kLoud);
  EXPECT_FALSE(rig.Vox.TxActive);
  EXPECT_EQ(rig.Listener.levels.back(), 39);  // the level goes on while muted
  rig.Vox.SetMuted(false);
  rig.Ticks(1, kLoud);
  EXPECT_TRUE(rig.Vox.TxActive);
}

TEST(VoxCore, ThresholdZeroKeysOnSilence) {
  TCoreRig rig;
  rig.Vox.Threshold = 0;
  rig.Ticks(1, kSilence);
  EXPECT_TRUE(rig.Vox.TxActive);
}

TEST(VoxCore, InactiveChannelDoesNothing) {
  TCoreRig rig;
  rig.Bass.active = false;
  rig.Ticks(50, kLoud);
  EXPECT_TRUE(rig.Listener.levels.empty());
  EXPECT_FALSE(rig.Vox.TxActive);
  EXPECT_EQ(rig.Bass.fetches, 0);
}

// The transmit time-out, 180 s: a steady loud input keys for exactly that long.
TEST(TxTimeout, DropsAtTheLimitAndWaitsForASecondOfQuiet) {
  TCoreRig rig(180);
  while (!rig.Vox.TxActive) rig.Ticks(1, kLoud);
  const std::uint64_t keyedAt = rig.Clock.Now();

  rig.Clock.Advance(165'000 - (rig.Clock.Now() - keyedAt) - 10);
  EXPECT_EQ(rig.Listener.Count(TVoxEvent::kTimeoutWarning), 0);
  rig.Ticks(1, kLoud);
  EXPECT_EQ(rig.Listener.Count(TVoxEvent::kTimeoutWarning), 1);  // 15 s before
  EXPECT_TRUE(rig.Vox.TimeoutWarning());

  rig.Clock.Advance(180'000 - (rig.Clock.Now() - keyedAt) - 10);
  EXPECT_TRUE(rig.Vox.TxActive);
  rig.Ticks(1, kLoud);
  EXPECT_FALSE(rig.Vox.TxActive);  // at once, no hang time
  EXPECT_EQ(rig.Output.State(), TKeyingOutput::TState::kIdle);
  EXPECT_TRUE(rig.Vox.LockedOut());
  EXPECT_EQ(rig.Listener.Count(TVoxEvent::kTimedOut), 1);

  rig.Seconds(20, kLoud);  // still loud: no re-key
  EXPECT_FALSE(rig.Vox.TxActive);
  rig.Ticks(20, kSilence);      // the smoothed level falls below the threshold
  rig.Seconds(0.5, kSilence);   // quiet, but not for a second yet
  rig.Ticks(5, kLoud);          // loud again restarts the count
  rig.Seconds(0.9, kSilence);
  EXPECT_TRUE(rig.Vox.LockedOut());
  rig.Seconds(0.3, kSilence);
  EXPECT_FALSE(rig.Vox.LockedOut());
  EXPECT_EQ(rig.Listener.Count(TVoxEvent::kLockoutEnded), 1);
  rig.Ticks(20, kLoud);
  EXPECT_TRUE(rig.Vox.TxActive);  // normal again
}

TEST(TxTimeout, HangTimeDoesNotExtendPastTheLimit) {
  TCoreRig rig(10);
  rig.Vox.HangTimeMs = 2000;
  rig.Seconds(9, kLoud);
  rig.Ticks(30, kSilence);  // released by the level, still hanging at 10 s
  ASSERT_TRUE(rig.Vox.TxActive);
  rig.Seconds(0.8, kSilence);
  EXPECT_FALSE(rig.Vox.TxActive);  // the limit counts from the key, hang time included
  EXPECT_EQ(rig.Listener.Count(TVoxEvent::kTimedOut), 1);
  EXPECT_EQ(rig.Listener.Count(TVoxEvent::kTimeoutWarning), 0);  // no room for a warning in 10 s
}

TEST(TxTimeout, ZeroIsOffAndMuteClearsALockout) {
  TCoreRig off(0);
  off.Seconds(4000, kLoud);
  EXPECT_TRUE(off.Vox.TxActive);
  EXPECT_EQ(off.Listener.Count(TVoxEvent::kTimedOut), 0);

  TCoreRig rig(10);
  rig.Seconds(11, kLoud);
  ASSERT_TRUE(rig.Vox.LockedOut());
  rig.Vox.SetMuted(true);
  EXPECT_FALSE(rig.Vox.LockedOut());
  rig.Vox.SetMuted(false);
  rig.Ticks(1, kLoud);
  EXPECT_TRUE(rig.Vox.TxActive);
}

TEST(TxTimeout, AReleaseBeforeTheLimitStartsTheCountAfresh) {
  TCoreRig rig(10);
  rig.Vox.HangTimeMs = 100;
  for (int i = 0; i < 5; ++i) {  // five 8 s transmissions with pauses: 40 s on the air, never 10 s at once
    rig.Seconds(8, kLoud);
    rig.Seconds(1, kSilence);
    EXPECT_FALSE(rig.Vox.TxActive) << i;
  }
  EXPECT_EQ(rig.Listener.Count(TVoxEvent::kTimedOut), 0);
  EXPECT_EQ(rig.Listener.Count(TVoxEvent::kKeyed), 5);
}

TEST(OutputFailure, ReportedOnceRetriedEverySecondAndBackOnce) {
  TCoreRig rig;
  rig.Output.failing = true;
  rig.Seconds(10, kLoud);  // refused on every tick for 10 s
  EXPECT_EQ(rig.Listener.Count(TVoxEvent::kOutputFailed), 1);
  EXPECT_TRUE(rig.Vox.OutputFailed());
  EXPECT_GE(rig.Output.retries, 9);
  EXPECT_LE(rig.Output.retries, 10);
  EXPECT_TRUE(rig.Vox.TxActive);  // the VOX would key; the output cannot

  rig.Output.failing = false;
  rig.Seconds(1, kLoud);
  EXPECT_EQ(rig.Listener.Count(TVoxEvent::kOutputBack), 1);
  EXPECT_FALSE(rig.Vox.OutputFailed());
  EXPECT_EQ(rig.Output.State(), TKeyingOutput::TState::kKeyed);  // keying resumed
  const int retries = rig.Output.retries;
  rig.Seconds(5, kLoud);
  EXPECT_EQ(rig.Output.retries, retries);  // no retries while it works

  rig.Output.failing = true;  // a new failure after recovery: one new report
  rig.Seconds(3, kLoud);
  EXPECT_EQ(rig.Listener.Count(TVoxEvent::kOutputFailed), 2);
}

TEST(OutputFailure, AnOutputThatNeverOpenedIsNoFailure) {
  TCoreRig rig;
  rig.Output.failing = true;
  rig.Output.reason.clear();  // closed since start-up: nothing to report
  rig.Seconds(3, kLoud);
  EXPECT_EQ(rig.Listener.Count(TVoxEvent::kOutputFailed), 0);
  EXPECT_EQ(rig.Output.retries, 0);
  EXPECT_TRUE(rig.Vox.TxActive);
}

TEST(VoxCore, ShutdownDropsTheOutputAndNothingKeysAfterIt) {
  TCoreRig rig;
  rig.Seconds(1, kLoud);
  ASSERT_EQ(rig.Output.State(), TKeyingOutput::TState::kKeyed);
  rig.Vox.Shutdown();
  EXPECT_EQ(rig.Output.State(), TKeyingOutput::TState::kIdle);
  rig.Vox.SquelchOn();  // a late tick or timer must not key again
  rig.Vox.TimerSoundTimer();
  rig.Seconds(5, kLoud);
  EXPECT_EQ(rig.Output.State(), TKeyingOutput::TState::kIdle);
  EXPECT_FALSE(rig.Vox.TxActive);
}

}  // namespace

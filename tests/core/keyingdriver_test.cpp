// The keying driver: the output follows the steps' demand, a failure is told
// once and retried, and nothing stays keyed when the audio stops.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "core/CoreRig.h"
#include "engine/Wakeup.h"

namespace {

using TState = TKeyingOutput::TState;

// Capture stopped while keyed: released one hang time after the last step,
// and never sooner than 100 ms, by the driver alone.
TEST(KeyingDriver, ReleasesWhenTheStepsStop) {
  struct Case {
    unsigned HangMs;
    std::int64_t ReleasedAfterMs;
  };
  for (const Case c : {Case{1000, 1000}, Case{20, 100}, Case{0, 100}}) {
    TCoreRig rig;
    rig.Vox.SetHangTimeMs(c.HangMs);
    rig.Steps(20, kLoud);
    ASSERT_EQ(rig.Output.State(), TState::kKeyed);
    rig.Wait(c.ReleasedAfterMs - 10);
    EXPECT_EQ(rig.Output.State(), TState::kKeyed) << c.HangMs;
    rig.Wait(10);
    EXPECT_EQ(rig.Output.State(), TState::kIdle) << c.HangMs;
    EXPECT_FALSE(rig.Vox.Keyed()) << c.HangMs;  // though no step has come to say so
    EXPECT_EQ(rig.Count(TVoxEvent::kAudioStalled), 1) << c.HangMs;
    rig.Wait(5000);
    EXPECT_EQ(rig.Count(TVoxEvent::kAudioStalled), 1) << c.HangMs;  // told once
  }
}

// When the audio comes back, the core starts from released and keys afresh.
TEST(KeyingDriver, AfterAStallTheCoreStartsFromReleased) {
  TCoreRig rig;
  rig.Steps(20, kLoud);
  rig.Wait(2000);
  ASSERT_EQ(rig.Output.State(), TState::kIdle);
  rig.Vox.SetThreshold(100);
  rig.Steps(1, kSilence);
  EXPECT_FALSE(rig.Vox.Keyed());
  EXPECT_EQ(rig.Output.State(), TState::kIdle);
  rig.Vox.SetThreshold(10);
  rig.Steps(1, kLoud);
  EXPECT_TRUE(rig.Vox.Keyed());
  EXPECT_EQ(rig.Output.State(), TState::kKeyed);
  EXPECT_EQ(rig.Count(TVoxEvent::kKeyed), 2);
}

TEST(KeyingDriver, FailureToldOnceRetriedEverySecondAndBackOnce) {
  TCoreRig rig;
  rig.Output.Failing = true;
  rig.Seconds(10, kLoud);  // refused at every step for 10 s
  EXPECT_EQ(rig.Count(TVoxEvent::kOutputFailed), 1);
  EXPECT_TRUE(rig.Keying.OutputFailed());
  EXPECT_GE(rig.Output.Retries, 9);
  EXPECT_LE(rig.Output.Retries, 10);
  EXPECT_TRUE(rig.Vox.Keyed());  // the VOX would key; the output cannot

  rig.Output.Failing = false;
  rig.Seconds(1, kLoud);
  EXPECT_EQ(rig.Count(TVoxEvent::kOutputBack), 1);
  EXPECT_FALSE(rig.Keying.OutputFailed());
  EXPECT_EQ(rig.Output.State(), TState::kKeyed);  // keying resumed
  const int retries = rig.Output.Retries;
  rig.Seconds(5, kLoud);
  EXPECT_EQ(rig.Output.Retries, retries);  // no retries while it works

  rig.Output.Failing = true;  // a new failure after recovery: one new report
  rig.Seconds(3, kLoud);
  EXPECT_EQ(rig.Count(TVoxEvent::kOutputFailed), 2);
}

TEST(KeyingDriver, AFailureTheFrontEndToldIsRetriedWithoutAnotherWord) {
  TCoreRig rig;
  rig.Output.Failing = true;
  rig.Keying.FailureAlreadyTold();
  rig.Seconds(3, kLoud);
  EXPECT_EQ(rig.Count(TVoxEvent::kOutputFailed), 0);
  EXPECT_GE(rig.Output.Retries, 2);
  rig.Output.Failing = false;
  rig.Seconds(1.5, kLoud);
  EXPECT_EQ(rig.Count(TVoxEvent::kOutputBack), 1);
}

TEST(KeyingDriver, AnOutputThatNeverOpenedIsNoFailure) {
  TCoreRig rig;
  rig.Output.Failing = true;
  rig.Output.Reason.clear();  // closed since start-up: nothing to tell
  rig.Seconds(3, kLoud);
  EXPECT_EQ(rig.Count(TVoxEvent::kOutputFailed), 0);
  EXPECT_EQ(rig.Output.Retries, 0);
  EXPECT_TRUE(rig.Vox.Keyed());
}

TEST(KeyingDriver, HoldKeysWhateverTheVoxDecides) {
  TCoreRig rig;
  rig.Keying.Hold(true);
  EXPECT_EQ(rig.Output.State(), TState::kKeyed);
  rig.Steps(10, kSilence);
  EXPECT_EQ(rig.Output.State(), TState::kKeyed);
  rig.Keying.Hold(false);
  EXPECT_EQ(rig.Output.State(), TState::kIdle);
}

// With its own thread: the steps wake it, and stopping it leaves the output idle.
TEST(KeyingDriver, ItsThreadFollowsTheStepsAndStopsIdle) {
  TRecordingOutput output;
  TVoxCore vox;
  TWakeup frontEnd;
  TKeyingDriver keying(vox, output, &frontEnd);
  vox.SetWakeups(&frontEnd, &keying.Wakeup(), nullptr);
  keying.Start();
  for (int i = 0; i < 20; ++i) vox.Step(kLoud);
  for (int i = 0; i < 200 && output.State() != TState::kKeyed; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(output.State(), TState::kKeyed);
  EXPECT_TRUE(frontEnd.Wait(std::chrono::milliseconds(0)));  // the key was told
  keying.Stop();
  EXPECT_EQ(output.State(), TState::kIdle);
  EXPECT_FALSE(output.Calls.empty());
  EXPECT_FALSE(output.Calls.back());
}

}  // namespace

// The VOX core on its own, step by step: the level, the trigger, the hang
// timer, mute and the transmit time-out, all counted in steps of 441 samples.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/CoreRig.h"
#include "support/FeedSource.h"

namespace {

using TState = TKeyingOutput::TState;

TEST(VoxCore, WorkedExampleStepByStep) {
  TCoreRig rig;
  const std::vector<int> rising = {1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 13, 14, 15, 16, 17, 19};
  for (size_t i = 0; i < rising.size(); ++i) {
    rig.Steps(1, kTone);
    EXPECT_EQ(rig.Vox.Level(), rising[i]) << "step " << i + 1;
    EXPECT_EQ(rig.Vox.Keyed(), i + 1 >= 9) << "step " << i + 1;  // level 10 reaches the threshold
  }
  // Falling: the seventh silent step (level 10) is the last trigger, and
  // each trigger asserts the output again.
  rig.Output.Calls.clear();
  rig.Steps(7, kSilence);
  EXPECT_EQ(rig.Vox.Level(), 10);
  EXPECT_EQ(rig.Output.Calls, std::vector<bool>(7, true));
  // The hang time (1000 ms, 100 steps) counts from that step.
  rig.Steps(99, kSilence);
  EXPECT_TRUE(rig.Vox.Keyed());
  EXPECT_EQ(rig.Output.State(), TState::kKeyed);
  rig.Steps(1, kSilence);
  EXPECT_FALSE(rig.Vox.Keyed());
  EXPECT_EQ(rig.Output.State(), TState::kIdle);
  EXPECT_EQ(rig.Count(TVoxEvent::kKeyed), 1);
  EXPECT_EQ(rig.Count(TVoxEvent::kReleased), 1);
}

// Released one hang time after the last trigger, not the first; a hang time
// changed while keyed applies from the next trigger.
TEST(VoxCore, ReleaseComesOneHangTimeAfterTheLastTrigger) {
  struct Case {
    unsigned HangMs;
    unsigned ChangedToMs;  // set while keyed, before the last trigger
    int StepsAfter;        // silent steps after the last trigger when we look
    bool Keyed;
  };
  for (const Case c : {Case{1000, 1000, 99, true}, Case{1000, 1000, 100, false}, Case{20, 20, 1, true},
                       Case{20, 20, 2, false}, Case{2000, 2000, 199, true}, Case{2000, 2000, 200, false},
                       Case{1000, 200, 19, true}, Case{1000, 200, 20, false}}) {
    TCoreRig rig;
    rig.Vox.SetHangTimeMs(c.HangMs);
    rig.Steps(20, kLoud);  // keyed
    rig.Vox.SetHangTimeMs(c.ChangedToMs);
    rig.Steps(1, kLoud);  // the last trigger takes the new hang time
    rig.Vox.SetThreshold(100);
    rig.Steps(c.StepsAfter, kSilence);
    EXPECT_EQ(rig.Vox.Keyed(), c.Keyed) << c.HangMs << " → " << c.ChangedToMs << " ms, " << c.StepsAfter;
  }
}

TEST(VoxCore, HangTimeChangedWhileKeyedLeavesTheRunningHangAlone) {
  TCoreRig rig;
  rig.Steps(20, kLoud);
  rig.Vox.SetThreshold(100);  // no more triggers
  rig.Vox.SetHangTimeMs(200);
  rig.Steps(99, kSilence);
  EXPECT_TRUE(rig.Vox.Keyed());
  rig.Steps(1, kSilence);
  EXPECT_FALSE(rig.Vox.Keyed());
}

TEST(VoxCore, HangTimeZeroNeverReleasesWithoutTheTimeout) {
  TCoreRig rig;
  rig.Vox.SetHangTimeMs(0);
  rig.Steps(20, kTone);
  rig.Seconds(600, kSilence);
  EXPECT_TRUE(rig.Vox.Keyed());
  EXPECT_EQ(rig.Output.State(), TState::kKeyed);
}

TEST(VoxCore, MuteBlocksNewTriggersButLetsTheHangTimeRunOut) {
  TCoreRig rig;
  rig.Steps(20, kTone);
  ASSERT_TRUE(rig.Vox.Keyed());
  rig.Vox.SetMuted(true);
  rig.Steps(99, kLoud);  // loud, but muted: the hang time of the last trigger runs out
  EXPECT_TRUE(rig.Vox.Keyed());
  rig.Steps(1, kLoud);
  EXPECT_FALSE(rig.Vox.Keyed());
  rig.Steps(300, kLoud);
  EXPECT_FALSE(rig.Vox.Keyed());
  EXPECT_EQ(rig.Vox.Level(), 39);  // the level goes on while muted
  rig.Vox.SetMuted(false);
  rig.Steps(1, kLoud);
  EXPECT_TRUE(rig.Vox.Keyed());
}

TEST(VoxCore, ThresholdZeroKeysOnSilenceAndALevelEqualToItTriggers) {
  TCoreRig rig;
  rig.Vox.SetThreshold(0);
  rig.Steps(1, kSilence);
  EXPECT_TRUE(rig.Vox.Keyed());

  TCoreRig equal;
  equal.Vox.SetThreshold(19);
  equal.Steps(15, kTone);  // mean 17
  EXPECT_FALSE(equal.Vox.Keyed());
  equal.Steps(1, kTone);  // mean 19
  EXPECT_TRUE(equal.Vox.Keyed());
}

TEST(VoxCore, ShutdownDropsTheOutputAndNothingKeysAfterIt) {
  TCoreRig rig;
  rig.Seconds(1, kLoud);
  ASSERT_EQ(rig.Output.State(), TState::kKeyed);
  rig.Vox.Shutdown();
  rig.Keying.Service(rig.Now);
  EXPECT_EQ(rig.Output.State(), TState::kIdle);
  rig.Seconds(5, kLoud);  // a late step must not key again
  EXPECT_EQ(rig.Output.State(), TState::kIdle);
  EXPECT_FALSE(rig.Vox.Keyed());
}

TEST(VoxCore, AnInhibitReleasesAtOnceAndBlocksKeyingUntilLifted) {
  TCoreRig rig;
  rig.Steps(20, kLoud);
  ASSERT_EQ(rig.Output.State(), TState::kKeyed);
  rig.Vox.SetInhibited(true);
  rig.Keying.Service(rig.Now);  // the keying thread, woken by the inhibit
  EXPECT_EQ(rig.Output.State(), TState::kIdle);
  rig.Steps(1, kLoud);
  EXPECT_FALSE(rig.Vox.Keyed());  // without the hang time
  EXPECT_EQ(rig.Count(TVoxEvent::kReleased), 1);
  rig.Seconds(3, kLoud);
  EXPECT_FALSE(rig.Vox.Keyed());
  rig.Vox.SetInhibited(false);
  rig.Steps(1, kLoud);
  EXPECT_TRUE(rig.Vox.Keyed());
  EXPECT_EQ(rig.Output.State(), TState::kKeyed);
}

// The core's steps come from the samples, 441 at a time, however the capture
// cuts its blocks: the same levels and the same key step for every cut.
TEST(VoxCoreSamples, OneStepPer441SamplesWhateverTheBlocks) {
  const std::vector<float> tone = Sine(1000.0, 0.5f, 44100);
  std::vector<std::int32_t> reference;
  std::uint64_t referenceKeyStep = 0;
  for (const std::size_t block : {441u, 1u, 100u, 1000u, 4096u, 44100u}) {
    TVoxCore vox;
    TFeedSource source;
    source.Open();
    vox.StartRecording();
    source.Start([](const float* s, std::size_t n, void* core) { static_cast<TVoxCore*>(core)->TakeSamples(s, n); },
                 &vox);
    std::vector<std::int32_t> levels;
    std::uint64_t keyStep = 0;
    for (std::size_t at = 0; at < tone.size(); at += block) {
      source.Feed(std::span(tone).subspan(at, std::min(block, tone.size() - at)), block);
      levels.push_back(vox.Level());
      TVoxCore::TStepEvent event;
      while (vox.NextEvent(event))
        if (event.Event == TVoxEvent::kKeyed) keyStep = event.Step;
    }
    EXPECT_EQ(vox.Steps(), 100u) << block;
    EXPECT_NE(keyStep, 0u) << block;
    if (block == 441) {
      reference = levels;
      referenceKeyStep = keyStep;
      EXPECT_GT(levels.back(), 10);
    } else {
      EXPECT_EQ(vox.Level(), reference.back()) << block;
      EXPECT_EQ(keyStep, referenceKeyStep) << block;
    }
  }
}

// A new recording (the capture reopened) starts from silence: nothing of the
// audio before it reaches a spectrum after it.
TEST(VoxCoreSamples, ANewRecordingForgetsTheAudioBeforeIt) {
  TVoxCore vox;
  const std::vector<float> loud = Sine(1000.0, 0.9f, 4410);
  vox.TakeSamples(loud.data(), loud.size());
  vox.StartRecording();
  const std::vector<float> silence(441, 0.0f);
  vox.TakeSamples(silence.data(), silence.size());
  TFFTBlock spectrum;
  ASSERT_TRUE(vox.TakeSpectrum(spectrum));
  for (float v : spectrum) EXPECT_EQ(v, 0.0f);
}

// The transmit time-out, 180 s: a steady loud input keys for exactly that long.
TEST(TxTimeout, DropsAtTheLimitAndWaitsForASecondOfQuiet) {
  TCoreRig rig(180);
  int steps = 0;
  while (!rig.Vox.Keyed()) {
    rig.Steps(1, kLoud);
    ++steps;
  }
  rig.Steps(16500 - 1, kLoud);
  EXPECT_EQ(rig.Count(TVoxEvent::kTimeoutWarning), 0);
  rig.Steps(1, kLoud);
  EXPECT_EQ(rig.Count(TVoxEvent::kTimeoutWarning), 1);  // 15 s before
  EXPECT_TRUE(rig.Vox.TimeoutWarning());

  rig.Steps(1500 - 1, kLoud);
  EXPECT_TRUE(rig.Vox.Keyed());
  rig.Steps(1, kLoud);
  EXPECT_FALSE(rig.Vox.Keyed());  // at once, no hang time
  EXPECT_EQ(rig.Output.State(), TState::kIdle);
  EXPECT_TRUE(rig.Vox.LockedOut());
  EXPECT_EQ(rig.Count(TVoxEvent::kTimedOut), 1);
  const std::vector<TVoxEvent> kinds = rig.Kinds();
  const auto timedOut = std::find(kinds.begin(), kinds.end(), TVoxEvent::kTimedOut);
  ASSERT_NE(timedOut, kinds.end());
  EXPECT_EQ(*std::next(timedOut), TVoxEvent::kReleased);  // the time-out first, then the release

  rig.Seconds(20, kLoud);  // still loud: no re-key
  EXPECT_FALSE(rig.Vox.Keyed());
  rig.Steps(20, kSilence);     // the smoothed level falls below the threshold
  rig.Seconds(0.5, kSilence);  // quiet, but not for a second yet
  rig.Steps(5, kLoud);         // loud again restarts the count
  rig.Seconds(0.9, kSilence);
  EXPECT_TRUE(rig.Vox.LockedOut());
  rig.Seconds(0.3, kSilence);
  EXPECT_FALSE(rig.Vox.LockedOut());
  EXPECT_EQ(rig.Count(TVoxEvent::kLockoutEnded), 1);
  rig.Steps(20, kLoud);
  EXPECT_TRUE(rig.Vox.Keyed());  // normal again
}

TEST(TxTimeout, HangTimeDoesNotExtendPastTheLimit) {
  TCoreRig rig(10);
  rig.Vox.SetHangTimeMs(2000);
  rig.Seconds(9, kLoud);
  rig.Steps(30, kSilence);  // released by the level, still hanging at 10 s
  ASSERT_TRUE(rig.Vox.Keyed());
  rig.Seconds(0.8, kSilence);
  EXPECT_FALSE(rig.Vox.Keyed());  // the limit counts from the key, hang time included
  EXPECT_EQ(rig.Count(TVoxEvent::kTimedOut), 1);
  EXPECT_EQ(rig.Count(TVoxEvent::kTimeoutWarning), 0);  // no room for a warning in 10 s
}

// Mute ends a lockout only when it lasts a second: a double click on the
// mute button does not defeat the time-out.
TEST(TxTimeout, ZeroIsOffAndOnlyALongMuteEndsALockout) {
  TCoreRig off(0);
  off.Seconds(4000, kLoud);
  EXPECT_TRUE(off.Vox.Keyed());
  EXPECT_EQ(off.Count(TVoxEvent::kTimedOut), 0);

  struct Case {
    int MutedSteps;
    bool LockedOutAfter;
  };
  for (const Case c : {Case{2, true}, Case{99, true}, Case{100, false}}) {
    TCoreRig rig(10);
    rig.Seconds(11, kLoud);
    ASSERT_TRUE(rig.Vox.LockedOut());
    rig.Vox.SetMuted(true);
    rig.Steps(c.MutedSteps, kLoud);
    rig.Vox.SetMuted(false);
    rig.Steps(1, kLoud);
    EXPECT_EQ(rig.Vox.LockedOut(), c.LockedOutAfter) << c.MutedSteps;
    EXPECT_EQ(rig.Vox.Keyed(), !c.LockedOutAfter) << c.MutedSteps;
  }
}

TEST(TxTimeout, AReleaseBeforeTheLimitStartsTheCountAfresh) {
  TCoreRig rig(10);
  rig.Vox.SetHangTimeMs(100);
  for (int i = 0; i < 5; ++i) {  // five 8 s transmissions with pauses: 40 s on the air, never 10 s at once
    rig.Seconds(8, kLoud);
    rig.Seconds(1, kSilence);
    EXPECT_FALSE(rig.Vox.Keyed()) << i;
  }
  EXPECT_EQ(rig.Count(TVoxEvent::kTimedOut), 0);
  EXPECT_EQ(rig.Count(TVoxEvent::kKeyed), 5);
}

}  // namespace

// Keying through the window's controls, step by step: the hang time of the
// Delay bar counted in steps of 10 ms from the last trigger, the serial lines
// in their order, and a port that refuses a change.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "support/ScriptedDialogs.h"
#include "support/VoxRig.h"

namespace {

using Lines = std::vector<std::string>;

const TFFTBlock kLoud = TVoxRig::Tone(9, 1.0f);  // step level 39: from silence, the fifth step triggers
const TFFTBlock kSilence{};

// Keys on the fifth loud step, its only trigger: the threshold is out of reach right after it.
void KeyOnce(TVoxRig& rig) {
  rig.ThresholdTrack.setValue(10);
  rig.Ticks(5, kLoud);
  ASSERT_TRUE(rig.Vox.Keyed());
  rig.ThresholdTrack.setValue(100);
}

TEST(Keying, ReleaseComesOneHangTimeAfterTheLastTriggerNotTheFirst) {
  TVoxRig rig;
  rig.Ticks(60, kLoud);  // keyed at the fifth step; each later one triggers again
  rig.ThresholdTrack.setValue(100);
  rig.Ticks(99, kSilence);
  EXPECT_TRUE(rig.Vox.Keyed());
  EXPECT_TRUE(rig.LED.On());
  rig.Ticks(1, kSilence);  // 100 steps (1000 ms) after the sixtieth
  EXPECT_FALSE(rig.Vox.Keyed());
  EXPECT_FALSE(rig.LED.On());
  // Every trigger raised the lines again; the release dropped them once.
  EXPECT_EQ(std::count(rig.Port.Changes.begin(), rig.Port.Changes.end(), "DTR+"), 56);
  EXPECT_EQ(Lines(rig.Port.Changes.end() - 2, rig.Port.Changes.end()), (Lines{"DTR-", "RTS-"}));
}

TEST(Keying, DtrBeforeRtsBothWays) {
  TVoxRig rig;
  KeyOnce(rig);
  rig.Ticks(100, kSilence);
  EXPECT_EQ(rig.Port.Changes, (Lines{"DTR+", "RTS+", "DTR-", "RTS-"}));
}

TEST(Keying, DelayChangeWhileKeyedLeavesTheRunningHangTimeAlone) {
  TVoxRig rig;
  KeyOnce(rig);
  rig.DelayTrack.setValue(10);  // 200 ms from the next trigger on
  EXPECT_EQ(rig.DelayTrack.BandEnd(), 10);
  rig.Ticks(99, kSilence);
  EXPECT_TRUE(rig.Vox.Keyed());
  rig.Ticks(1, kSilence);
  EXPECT_FALSE(rig.Vox.Keyed());

  KeyOnce(rig);
  rig.Ticks(19, kSilence);
  EXPECT_TRUE(rig.Vox.Keyed());
  rig.Ticks(1, kSilence);
  EXPECT_FALSE(rig.Vox.Keyed());
}

TEST(Keying, HangTimePerDelayPosition) {
  struct Case {
    int Position;
    int HangSteps;
  };
  for (const Case c : {Case{100, 200}, Case{1, 2}, Case{50, 100}}) {
    TVoxRig rig;
    rig.DelayTrack.setValue(c.Position);
    KeyOnce(rig);
    rig.Ticks(c.HangSteps - 1, kSilence);
    EXPECT_TRUE(rig.Vox.Keyed()) << c.Position;
    rig.Ticks(1, kSilence);
    EXPECT_FALSE(rig.Vox.Keyed()) << c.Position;
  }
}

TEST(Keying, DelayZeroNeverReleasesUntilALaterTriggerWithADelay) {
  TVoxRig rig;
  rig.DelayTrack.setValue(0);
  KeyOnce(rig);
  rig.Ticks(6000, kSilence);  // a minute
  EXPECT_TRUE(rig.Vox.Keyed());
  EXPECT_EQ(rig.Port.Changes, (Lines{"DTR+", "RTS+"}));

  rig.DelayTrack.setValue(5);
  KeyOnce(rig);
  rig.Ticks(9, kSilence);
  EXPECT_TRUE(rig.Vox.Keyed());
  rig.Ticks(1, kSilence);
  EXPECT_FALSE(rig.Vox.Keyed());
}

TEST(Keying, ClosedPortSeesNoLineCallsAndRaisesNothing) {
  TScriptedDialogs dialogs;
  TVoxRig rig;
  rig.Port.IsConnected = false;
  KeyOnce(rig);
  EXPECT_TRUE(rig.LED.On());
  rig.Ticks(100, kSilence);
  EXPECT_FALSE(rig.LED.On());
  EXPECT_TRUE(rig.Port.Changes.empty());
  EXPECT_TRUE(dialogs.Shown.empty());
  EXPECT_FALSE(rig.Station.Keying().OutputFailed());
}

TEST(Keying, RefusedDropLeavesIdleWithALineHighAndTheNextCycleDropsIt) {
  TScriptedDialogs dialogs;
  TVoxRig rig;
  KeyOnce(rig);
  rig.Port.Refuse = "RTS";
  rig.Ticks(99, kSilence);
  rig.Vox.Step(kSilence);  // the release
  rig.Station.Service();
  EXPECT_TRUE(rig.Station.Keying().OutputFailed());
  ASSERT_EQ(dialogs.Shown.size(), 1u);  // a box that leaves the VOX running
  EXPECT_EQ(dialogs.Shown[0].Kind, TShownBox::ErrorNotice);
  EXPECT_EQ(dialogs.Shown[0].Text, TRecordingPort::kRefusal);
  EXPECT_FALSE(rig.Vox.Keyed());
  EXPECT_FALSE(rig.Port.Dtr);
  EXPECT_TRUE(rig.Port.Rts);

  KeyOnce(rig);
  rig.Ticks(100, kSilence);
  EXPECT_FALSE(rig.Port.Dtr);
  EXPECT_FALSE(rig.Port.Rts);
  EXPECT_FALSE(rig.Station.Keying().OutputFailed());
  EXPECT_EQ(dialogs.Shown.size(), 1u);
  // The box, still open, says the output is back.
  EXPECT_EQ(dialogs.Shown[0].Now->rfind("Keying output back: ", 0), 0u) << *dialogs.Shown[0].Now;
}

// Only a change of the keying touches the lines: steps while released
// (before a key and after a release) leave them alone.
TEST(Keying, StepsWhileReleasedTouchNoLine) {
  TVoxRig rig;
  rig.Ticks(200, kSilence);
  EXPECT_TRUE(rig.Port.Changes.empty());
  KeyOnce(rig);
  rig.Ticks(300, kSilence);
  EXPECT_EQ(rig.Port.Changes, (Lines{"DTR+", "RTS+", "DTR-", "RTS-"}));
}

}  // namespace

#include <gtest/gtest.h>

#include <vector>

#include "engine/LevelMeter.h"
#include "engine/Spectrum.h"
#include "support/ScriptedDialogs.h"
#include "support/VoxRig.h"

namespace {

const TFFTBlock kSilence{};
const TFFTBlock kTone = TVoxRig::Tone(9, 0.5f);  // step level 19

// The worked example: a steady tone from silence, then silence again, threshold 10.
TEST(LevelMeter, WorkedExampleStepByStep) {
  TVoxRig rig;
  const std::vector<int> rising = {1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 13, 14, 15, 16, 17, 19, 19, 19};
  for (size_t i = 0; i < rising.size(); ++i) {
    rig.Ticks(1, kTone);
    EXPECT_EQ(rig.Shown(), rising[i]) << "step " << i + 1;
    // The ninth step (level 10) is the first trigger.
    EXPECT_EQ(rig.Vox.Keyed(), i + 1 >= 9) << "step " << i + 1;
  }

  const std::vector<int> falling = {17, 16, 15, 14, 13, 11, 10, 9, 8, 7, 5, 4, 3, 2, 1, 0};
  std::vector<int> lineChangesAt;
  for (size_t i = 0; i < falling.size(); ++i) {
    const size_t before = rig.Port.Changes.size();
    rig.Ticks(1, kSilence);
    EXPECT_EQ(rig.Shown(), falling[i]) << "silent step " << i + 1;
    if (rig.Port.Changes.size() != before) lineChangesAt.push_back(static_cast<int>(i + 1));
  }
  // Every silent step up to the seventh (level 10) triggers and raises the lines again.
  EXPECT_EQ(lineChangesAt, (std::vector<int>{1, 2, 3, 4, 5, 6, 7}));

  // The hang time (1000 ms) counts from the seventh silent step: released 100 steps later.
  rig.Port.Changes.clear();
  rig.Ticks(100 - 9 - 1, kSilence);  // 9 silent steps already ran since the seventh
  EXPECT_TRUE(rig.Vox.Keyed());
  rig.Ticks(1, kSilence);
  EXPECT_FALSE(rig.Vox.Keyed());
  EXPECT_EQ(rig.Port.Changes, (std::vector<std::string>{"DTR-", "RTS-"}));
}

TEST(LevelMeter, StepLevelOfKnownSpectra) {
  struct Case {
    const char* Name;
    TFFTBlock Block;
    int Level;
  };
  TFFTBlock everyReadEntryAtOneUnit{};
  for (int i = 0; i < 128; ++i) everyReadEntryAtOneUnit[5 + 2 * i] = 1.5f / 500;
  TFFTBlock belowOneUnit{};
  belowOneUnit.fill(0.99f / 500);
  TFFTBlock unreadEntries{};
  unreadEntries[0] = unreadEntries[4] = unreadEntries[6] = unreadEntries[261] = 1.0f;
  const Case cases[] = {
      {"silence", kSilence, 0},
      {"tone at entry 9", kTone, 19},
      {"negative magnitude counts like positive", TVoxRig::Tone(9, -0.5f), 19},
      {"every read entry at one unit is the default threshold", everyReadEntryAtOneUnit, 10},
      {"magnitudes below 1/500 contribute nothing", belowOneUnit, 0},
      {"entries the meter does not read", unreadEntries, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(TickLevel(c.Block, 2), c.Level) << c.Name;
}

TEST(LevelMeter, ConstantLevelRisesAsMeanOfHistory) {
  TLevelHistory history;
  for (int k = 1; k <= 20; ++k) EXPECT_EQ(history.Smooth(37), 37 * std::min(k, 16) / 16) << k;
}

struct ThresholdCase {
  const char* Name;
  int Threshold;
  int SmoothedLevel;  // a multiple of 10, held for 16 steps
  int Shown;
  bool Triggers;
};

class Threshold : public testing::TestWithParam<ThresholdCase> {};

TEST_P(Threshold, TriggersAtOrAboveAndClampsTheDisplay) {
  const ThresholdCase& c = GetParam();
  TVoxRig rig;
  rig.ThresholdTrack.setValue(c.Threshold);
  TFFTBlock steady{};
  // 128 entries read; each term 10 × v gives a step level of 10 × v.
  for (int i = 0; i < 128; ++i) steady[5 + 2 * i] = (c.SmoothedLevel / 10 + 0.5f) / 500;
  ASSERT_EQ(TickLevel(steady, 2), c.SmoothedLevel);
  // The mean reaches the level at the sixteenth step, and not before.
  rig.Ticks(15, steady);
  EXPECT_EQ(rig.Vox.Keyed(), c.Triggers && c.SmoothedLevel * 15 / 16 >= c.Threshold);
  rig.Ticks(1, steady);
  EXPECT_EQ(rig.Shown(), c.Shown);
  EXPECT_EQ(rig.Vox.Keyed(), c.Triggers);
}

INSTANTIATE_TEST_SUITE_P(Table, Threshold,
                         testing::Values(ThresholdCase{"equal", 40, 40, 40, true},
                                         ThresholdCase{"oneBelow", 41, 40, 40, false},
                                         ThresholdCase{"zeroOnSilence", 0, 0, 0, true},
                                         ThresholdCase{"above100ShowsAndTriggers", 100, 130, 100, true}),
                         [](const auto& info) { return std::string(info.param.Name); });

// Without audio no step runs: the level, the display and the keying stay as
// the last audio left them, however many frames pass.
TEST(LevelMeter, NoAudioChangesNothing) {
  TVoxRig rig;
  ASSERT_EQ(rig.Station.StartCapture(), TStation::TCaptureStart::kRecording);
  constexpr double kBin9Hz = 9 * TAudioSource::kSampleRate / 1024;
  rig.Source().Feed(Sine(kBin9Hz, 0.5f, 20 * 441));
  rig.Station.Service();
  rig.Panel.ShowFrame();
  rig.Source().FeedSilence(3 * 441);
  rig.Station.Service();
  rig.Panel.ShowFrame();  // the bars are falling now
  ASSERT_TRUE(rig.Vox.Keyed());
  const std::uint64_t steps = rig.Vox.Steps();
  ASSERT_EQ(steps, 23u);
  const int level = rig.Vox.Level();
  const int shown = rig.Shown();
  const auto bars = rig.Spectrum.BarLevels;
  ASSERT_GT(bars[2], 0);  // the column of entry 9
  rig.Port.Changes.clear();

  rig.Source().Vanish();
  EXPECT_EQ(rig.Source().Feed(Sine(kBin9Hz, 1.0f, 5 * 441)), 0u);
  for (int frame = 0; frame < 5; ++frame) rig.Panel.ShowFrame();
  EXPECT_EQ(rig.Vox.Steps(), steps);
  EXPECT_EQ(rig.Vox.Level(), level);
  EXPECT_EQ(rig.Shown(), shown);
  EXPECT_EQ(rig.Spectrum.BarLevels, bars);
  EXPECT_TRUE(rig.Vox.Keyed());
  EXPECT_TRUE(rig.Port.Changes.empty());
}

TEST(LevelMeter, MuteBlocksTriggersWhileTheDisplayMoves) {
  TVoxRig rig;
  rig.MuteMode.MuteButtonClick();
  rig.Ticks(30, TVoxRig::Tone(9, 1.0f));
  EXPECT_EQ(rig.Shown(), 39);
  EXPECT_FALSE(rig.Vox.Keyed());
  EXPECT_TRUE(rig.Port.Changes.empty());
}

// The display follows the steps on the frame clock, 20 frames a second: each
// frame shows the level of the newest step.
TEST(LevelMeter, EachFrameShowsTheNewestLevel) {
  TVoxRig rig;
  rig.Panel.FrameClock().SetEnabled(true);
  EXPECT_EQ(rig.Panel.FrameClock().Interval(), 50u);
  const std::vector<int> rising = {5, 11, 17, 19};  // after 5, 10, 15 and 20 steps
  for (int level : rising) {
    for (int i = 0; i < 5; ++i) rig.Vox.Step(kTone);
    rig.Clock.Advance(49);
    EXPECT_NE(rig.Shown(), level);
    rig.Clock.Advance(1);
    EXPECT_EQ(rig.Shown(), level);
  }
}

TEST(LevelMeter, LineErrorReachesTheReportOnceAndTheNextStepRuns) {
  TScriptedDialogs dialogs;
  TVoxRig rig;
  rig.Ticks(8, kTone);
  rig.Port.Refuse = "DTR";
  // The ninth step keys; the output fails, and its report waits for the event loop.
  EXPECT_NO_THROW(rig.Ticks(1, kTone));
  ASSERT_EQ(dialogs.Shown.size(), 1u);
  EXPECT_EQ(dialogs.Shown[0].Text, TRecordingPort::kRefusal);
  EXPECT_TRUE(rig.Vox.Keyed());
  EXPECT_TRUE(rig.Port.Changes.empty());  // RTS was not touched after DTR failed
  rig.Ticks(1, kTone);                    // the next trigger asserts the output again
  EXPECT_EQ(rig.Port.Changes, (std::vector<std::string>{"DTR+", "RTS+"}));
  EXPECT_EQ(dialogs.Shown.size(), 1u);
}

}  // namespace

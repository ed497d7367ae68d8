// The speech detector: the band level, the floor under it, the margin with
// its confirmation and hysteresis, the anti-VOX; and the core keying by it.
#include <gtest/gtest.h>

#include <cmath>

#include "core/CoreRig.h"
#include "engine/SpeechDetector.h"
#include "support/SineSpectrum.h"

namespace {

// Every entry of the speech band at one magnitude, so the band reads bandDb.
TFFTBlock BandAt(double bandDb) {
  constexpr int kEntries = kLastBandEntry - kFirstBandEntry + 1;
  const float magnitude = float(std::sqrt(1.5 * std::pow(10.0, bandDb / 10) / kEntries));
  TFFTBlock block{};
  for (int k = kFirstBandEntry; k <= kLastBandEntry; ++k) block[std::size_t(k)] = magnitude;
  return block;
}

constexpr double kFanDb = -50;
constexpr double kMarginDb = 12;

TEST(SpeechBand, ReadsDbfsOfTheBandAlone) {
  struct Case {
    const char* What;
    TFFTBlock Spectrum;
    double Db;
  };
  for (const Case& c : {Case{"full-scale sine at 861 Hz", SineSpectrum(20, 1.0f), 0.0},
                        Case{"half scale at 2.5 kHz", SineSpectrum(58, 0.5f), -6.02},
                        Case{"50 Hz hum's harmonic at 129 Hz", SineSpectrum(3, 1.0f), kSilenceDb},
                        Case{"50 Hz hum's 7th harmonic at 345 Hz", SineSpectrum(8, 1.0f), kSilenceDb},
                        Case{"whistle at 4.3 kHz", SineSpectrum(100, 1.0f), kSilenceDb},
                        Case{"silence", TFFTBlock{}, kSilenceDb}, Case{"the band at -40 dBFS", BandAt(-40), -40.0}})
    EXPECT_NEAR(SpeechBandDb(c.Spectrum), c.Db, 0.01) << c.What;
}

TEST(SpeechBand, ABrokenValueReadsAsSilence) {
  TFFTBlock block = BandAt(-30);
  block[30] = std::nanf("");
  EXPECT_EQ(SpeechBandDb(block), kSilenceDb);
}

// Runs the detector over steps of one spectrum; answers the steps it was open.
int OpenSteps(TSpeechDetector& detector, int steps, const TFFTBlock& spectrum, double neededDb = kMarginDb) {
  int open = 0;
  for (int i = 0; i < steps; ++i) open += detector.Step(spectrum, neededDb);
  return open;
}

TEST(SpeechDetector, ASteadyNoiseIsTheFloorAndNeverOpens) {
  for (const double noiseDb : {-65.0, -50.0, -30.0, -10.0}) {
    TSpeechDetector detector;
    EXPECT_EQ(OpenSteps(detector, 1000, BandAt(noiseDb)), 0) << noiseDb;
    EXPECT_NEAR(detector.FloorDb(), noiseDb, 1e-5) << noiseDb;
  }
}

TEST(SpeechDetector, TheFloorStopsAtTheQuietestSoundCard) {
  TSpeechDetector detector;
  OpenSteps(detector, 100, TFFTBlock{});
  EXPECT_EQ(detector.FloorDb(), TNoiseFloor::kLowestFloorDb);
  // Speech far above a silent input keys: the floor does not sink with it.
  EXPECT_GT(OpenSteps(detector, 10, BandAt(-45)), 0);
}

// Opens on the fourth step in a row a margin above the floor, not before;
// a click of up to three steps does not open it at any height.
TEST(SpeechDetector, OpensAfterTheConfirmationOnly) {
  struct Case {
    double AboveDb;
    int Steps;
    bool Opens;
  };
  // The floor rises 0.05 dB a step under the band: half a dB above the margin stays above it.
  for (const Case c : {Case{kMarginDb + 0.5, 4, true}, Case{kMarginDb + 0.5, 3, false}, Case{40, 3, false},
                       Case{40, 1, false}, Case{kMarginDb - 0.5, 50, false}, Case{25, 4, true}}) {
    TSpeechDetector detector;
    OpenSteps(detector, 200, BandAt(kFanDb));
    const int open = OpenSteps(detector, c.Steps, BandAt(kFanDb + c.AboveDb));
    EXPECT_EQ(open, c.Opens ? 1 : 0) << c.AboveDb << " dB for " << c.Steps << " steps";
    EXPECT_EQ(detector.Open(), c.Opens);
  }
}

TEST(SpeechDetector, ClicksApartNeverAddUp) {
  TSpeechDetector detector;
  OpenSteps(detector, 200, BandAt(kFanDb));
  for (int click = 0; click < 50; ++click) {
    EXPECT_EQ(OpenSteps(detector, 3, BandAt(kFanDb + 35)), 0);
    EXPECT_EQ(OpenSteps(detector, 1, BandAt(kFanDb)), 0);
  }
}

// Once open, the band may fall to half the margin and keep it open; below
// that it closes, and only the full margin (confirmed again) opens it.
TEST(SpeechDetector, HysteresisHoldsItOpenDownToHalfTheMargin) {
  TSpeechDetector detector;
  OpenSteps(detector, 200, BandAt(kFanDb));
  ASSERT_EQ(OpenSteps(detector, TSpeechDetector::kConfirmSteps, BandAt(kFanDb + 20)), 1);
  // The floor rises 0.05 dB a step meanwhile: the levels are taken from it.
  EXPECT_EQ(OpenSteps(detector, 5, BandAt(detector.FloorDb() + kMarginDb / 2 + 2)), 5);
  EXPECT_EQ(OpenSteps(detector, 1, BandAt(detector.FloorDb() + kMarginDb / 2 - 0.5)), 0);
  EXPECT_EQ(OpenSteps(detector, 20, BandAt(detector.FloorDb() + kMarginDb - 1)), 0);
  EXPECT_EQ(OpenSteps(detector, TSpeechDetector::kConfirmSteps, BandAt(detector.FloorDb() + kMarginDb + 1)), 1);
}

// A fan switched on opens the detector until the floor has risen to it,
// 0.05 dB a step, then never again; switched off, the floor falls at once.
TEST(SpeechDetector, TheFloorRisesSlowlyAndFallsAtOnce) {
  TSpeechDetector detector;
  OpenSteps(detector, 200, BandAt(-60));
  // Not a whole number of rises up, so no step sits on the edge of half the margin.
  constexpr double kUpDb = 19.99;
  const int open = OpenSteps(detector, 1000, BandAt(-60 + kUpDb));
  // Open from the confirming step until the band is within half the margin of
  // the floor: the step whose floor has risen the most without getting there.
  const int lastOpen = int((kUpDb - kMarginDb / 2) / TNoiseFloor::kRiseDbPerStep) + 1;
  EXPECT_EQ(open, lastOpen - TSpeechDetector::kConfirmSteps + 1);
  EXPECT_NEAR(detector.FloorDb(), -60 + kUpDb, 1e-5);
  OpenSteps(detector, 1, BandAt(-60));
  EXPECT_NEAR(detector.FloorDb(), -60, 1e-5);
}

TEST(SpeechDetector, TheAntiVoxLevelRaisesTheMarginNeeded) {
  struct Case {
    double AntiVoxDb;
    double AboveDb;
    bool Opens;
  };
  for (const Case c : {Case{0, 15, true}, Case{10, 15, false}, Case{10, 23, true}, Case{30, 40, false}}) {
    TSpeechDetector detector;
    OpenSteps(detector, 200, BandAt(kFanDb));
    const int open = OpenSteps(detector, 10, BandAt(kFanDb + c.AboveDb), kMarginDb + c.AntiVoxDb);
    EXPECT_EQ(open > 0, c.Opens) << "anti-VOX " << c.AntiVoxDb << " dB, speech " << c.AboveDb << " dB up";
  }
}

TEST(BandExcess, IsHowFarTheBandStandsAboveItsFloor) {
  TBandExcess receiver;
  for (int i = 0; i < 100; ++i) EXPECT_EQ(receiver.Step(BandAt(-60)), 0.0);
  EXPECT_NEAR(receiver.Step(BandAt(-40)), 20.0, 1e-5);
  EXPECT_NEAR(receiver.Step(BandAt(-40)), 20.0 - TNoiseFloor::kRiseDbPerStep, 1e-5);
  EXPECT_EQ(receiver.Step(BandAt(-70)), 0.0);
}

// The core keyed by the speech detector: the hang time, the time-out and
// mute after the trigger are the level meter's; the threshold plays no part.
TEST(VoxCoreSpeech, KeysOnSpeechOverAFanAndHangsAsTheLevelMeterDoes) {
  TCoreRig rig;
  rig.Vox.SetDetector(TDetector::kSpeech);
  rig.Vox.SetThreshold(0);  // would key on anything with the level meter
  rig.Steps(300, BandAt(-30));
  EXPECT_FALSE(rig.Vox.Keyed());
  EXPECT_NEAR(rig.Vox.FloorDb(), -30, 1e-4);
  rig.Steps(TSpeechDetector::kConfirmSteps - 1, BandAt(-10));
  EXPECT_FALSE(rig.Vox.Keyed());
  rig.Steps(1, BandAt(-10));
  EXPECT_TRUE(rig.Vox.Keyed());
  EXPECT_NEAR(rig.Vox.BandDb(), -10, 1e-4);
  rig.Steps(50, BandAt(-10));
  // Back to the fan: released one hang time (1 s) after the last open step.
  rig.Steps(100, BandAt(-30));
  EXPECT_FALSE(rig.Vox.Keyed());
  EXPECT_EQ(rig.Count(TVoxEvent::kKeyed), 1);
  EXPECT_EQ(rig.Count(TVoxEvent::kReleased), 1);

  rig.Vox.SetMuted(true);
  rig.Steps(50, BandAt(-10));
  EXPECT_FALSE(rig.Vox.Keyed());
}

TEST(VoxCoreSpeech, TheMarginAndTheAntiVoxAreTakenAtTheNextStep) {
  TCoreRig rig;
  rig.Vox.SetDetector(TDetector::kSpeech);
  rig.Steps(200, BandAt(-50));
  rig.Vox.SetMarginDb(25);
  rig.Steps(20, BandAt(-30));
  EXPECT_FALSE(rig.Vox.Keyed());
  rig.Steps(200, BandAt(-50));
  rig.Vox.SetMarginDb(12);
  rig.Vox.SetAntiVoxDb(10.0f);
  rig.Steps(20, BandAt(-30));
  EXPECT_FALSE(rig.Vox.Keyed());
  rig.Steps(200, BandAt(-50));
  rig.Vox.SetAntiVoxDb(0.0f);
  rig.Steps(20, BandAt(-30));
  EXPECT_TRUE(rig.Vox.Keyed());
}

// The level meter stays the default, and keys on a fan the speech detector ignores.
TEST(VoxCoreSpeech, TheLevelMeterIsTheDefault) {
  TCoreRig rig;
  EXPECT_EQ(rig.Vox.Detector(), TDetector::kLevel);
  rig.Steps(300, kLoud);
  EXPECT_TRUE(rig.Vox.Keyed());
  rig.Vox.SetDetector(TDetector::kSpeech);
  rig.Steps(300, kLoud);
  EXPECT_FALSE(rig.Vox.Keyed());
}

}  // namespace

// The anti-VOX meter: the receiver's audio, heard on its own capture, raises
// the margin the speech detector needs by as much as it stands above its
// own floor; silent (or restarted), it raises nothing.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/AntiVoxMeter.h"
#include "engine/VoxCore.h"
#include "support/FeedSource.h"

namespace {

constexpr std::size_t kSecond = 44100;

TEST(AntiVoxMeter, TheReceiversSoundAboveItsFloorIsTheCoresAntiVoxLevel) {
  TVoxCore core;
  TAntiVoxMeter meter(core);
  // The receiver's band noise (a 1 kHz whistle at -40 dBFS), then a voice 26 dB above it.
  const std::vector<float> noise = Sine(1000, 0.01f, kSecond);
  meter.TakeSamples(noise.data(), noise.size());
  // A steady sound is its own floor (within the frames' ripple).
  EXPECT_LT(core.AntiVoxDb(), 0.5f);
  const std::vector<float> voice = Sine(700, 0.2f, kSecond / 10);
  meter.TakeSamples(voice.data(), voice.size());
  // 0.2 over 0.01 is 26 dB; the floor rose 0.05 dB a step under it meanwhile.
  EXPECT_NEAR(core.AntiVoxDb(), 26.0, 1.0);
  meter.Restart();
  EXPECT_EQ(core.AntiVoxDb(), 0.0f);
}

// Blocks of any size make one step every 441 samples.
TEST(AntiVoxMeter, StepsEvery441SamplesWhateverTheBlocks) {
  for (const std::size_t block : {1u, 100u, 441u, 4096u}) {
    TVoxCore core;
    TAntiVoxMeter meter(core);
    const std::vector<float> quiet = Sine(1000, 0.01f, kSecond);
    for (std::size_t at = 0; at < quiet.size(); at += block)
      meter.TakeSamples(quiet.data() + at, std::min(block, quiet.size() - at));
    const std::vector<float> loud = Sine(1000, 0.1f, 441 * 30);
    for (std::size_t at = 0; at < loud.size(); at += block)
      meter.TakeSamples(loud.data() + at, std::min(block, loud.size() - at));
    EXPECT_NEAR(core.AntiVoxDb(), 20.0 - 30 * TNoiseFloor::kRiseDbPerStep, 0.5) << block;
  }
}

}  // namespace

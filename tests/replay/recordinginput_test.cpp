#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "SoundFiles.h"
#include "engine/LevelMeter.h"
#include "engine/Spectrum.h"
#include "engine/VoxCore.h"
#include "replay/RecordingInput.h"
#include "support/ScratchFolder.h"

namespace {

constexpr std::size_t kFramesPerStep = TVoxCore::kStepSamples;  // 10 ms at 44100 Hz
constexpr int kBinStep = 2;

class RecordingInputTest : public testing::Test {
 protected:
  TRecording Recording(double durationS, const std::vector<TToneBurst>& bursts = {}) {
    return TRecording(WriteSoundFile(folder_ / "input.wav", {.DurationS = durationS}, bursts));
  }
  TScratchFolder folder_;
};

using TState = TAudioSource::TState;

void FeedCore(const float* samples, std::size_t count, void* core) {
  static_cast<TVoxCore*>(core)->TakeSamples(samples, count);
}

TEST_F(RecordingInputTest, TheCoreHearsTheRecordingStepByStep) {
  TRecordingInput input(Recording(1.0, {{0.3, 0.7, 0.5}}));
  TVoxCore core;
  ASSERT_TRUE(input.Open());
  core.StartRecording();
  ASSERT_TRUE(input.Start(&FeedCore, &core));

  std::vector<int> levels;
  while (input.DeliverBlock(kFramesPerStep) == kFramesPerStep) {
    ASSERT_EQ(input.State(), TState::kRunning) << "step " << levels.size();
    ASSERT_EQ(core.Steps(), levels.size() + 1);
    TFFTBlock block{};
    ASSERT_TRUE(core.TakeSpectrum(block));
    levels.push_back(TickLevel(block, kBinStep));
  }
  ASSERT_EQ(levels.size(), 100u);
  EXPECT_EQ(input.Delivered(), 44100u);
  // Step k (from 0) has heard the audio up to (k + 1) × 10 ms; the spectrum
  // looks back 1024 samples, some 23 ms.
  for (std::size_t k = 0; k < levels.size(); ++k) {
    const double heardUpToS = double(k + 1) / 100;
    if (heardUpToS <= 0.3 || heardUpToS >= 0.73) {
      EXPECT_EQ(levels[k], 0) << "silent step " << k;
    } else if (heardUpToS >= 0.33 && heardUpToS <= 0.7) {
      EXPECT_GT(levels[k], 10) << "tone step " << k;
    }
  }
  // The end of the recording ends the source.
  EXPECT_EQ(input.DeliverBlock(kFramesPerStep), 0u);
  EXPECT_TRUE(input.AtEnd());
  EXPECT_EQ(input.State(), TState::kEnded);
}

struct THandlerLog {
  static void Take(const float*, std::size_t count, void* self) {
    static_cast<THandlerLog*>(self)->Blocks.push_back(count);
  }
  std::vector<std::size_t> Blocks;
};

TEST_F(RecordingInputTest, LastBlockIsShortAndTheNextFindsTheEnd) {
  TRecordingInput input(Recording(1000.0 / 44100));
  THandlerLog log;
  ASSERT_TRUE(input.Open());
  ASSERT_TRUE(input.Start(&THandlerLog::Take, &log));
  EXPECT_EQ(input.DeliverBlock(441), 441u);
  EXPECT_EQ(input.DeliverBlock(441), 441u);
  EXPECT_EQ(input.DeliverBlock(441), 118u);
  // Still running: the step after the last block must see its audio.
  EXPECT_EQ(input.State(), TState::kRunning);
  EXPECT_EQ(input.DeliverBlock(441), 0u);
  EXPECT_EQ(input.State(), TState::kEnded);
  EXPECT_EQ(log.Blocks, (std::vector<std::size_t>{441, 441, 118}));
  // A finished recording does not start again.
  EXPECT_FALSE(input.Start(&THandlerLog::Take, &log));
}

// Nothing comes before the source is opened and started; stopped, it is
// not at its end, and started again it goes on where it was.
TEST_F(RecordingInputTest, DeliversOnlyWhileStarted) {
  TRecordingInput input(Recording(1.0));
  THandlerLog log;
  EXPECT_FALSE(input.CanRecord());
  EXPECT_FALSE(input.Start(&THandlerLog::Take, &log));
  ASSERT_TRUE(input.Open());
  EXPECT_TRUE(input.CanRecord());
  EXPECT_FALSE(input.Start(nullptr, nullptr)) << "no handler";
  EXPECT_EQ(input.State(), TState::kStopped);
  EXPECT_EQ(input.DeliverBlock(441), 0u);
  EXPECT_EQ(input.Delivered(), 0u);

  ASSERT_TRUE(input.Start(&THandlerLog::Take, &log));
  EXPECT_EQ(input.DeliverBlock(441), 441u);
  input.Stop();
  EXPECT_EQ(input.State(), TState::kStopped);
  EXPECT_FALSE(input.AtEnd());
  EXPECT_EQ(input.DeliverBlock(441), 0u);
  ASSERT_TRUE(input.Start(&THandlerLog::Take, &log));
  EXPECT_EQ(input.DeliverBlock(441), 441u);
  EXPECT_EQ(input.Delivered(), 882u);
  input.Close();
  EXPECT_EQ(input.State(), TState::kStopped);
  EXPECT_EQ(input.DeliverBlock(441), 0u);
  EXPECT_EQ(log.Blocks.size(), 2u);
}

}  // namespace

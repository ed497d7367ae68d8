#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/Spectrum.h"
#include "SoundFiles.h"
#include "engine/LevelMeter.h"
#include "engine/PortAudioCapture.h"
#include "replay/RecordingInput.h"
#include "support/ScratchFolder.h"

namespace {

constexpr std::size_t kFramesPerTick = 441;  // 10 ms at 44100 Hz
constexpr int kBinStep = 2;

class RecordingInputTest : public testing::Test {
 protected:
  TRecording Recording(double durationS, const std::vector<TToneBurst>& bursts = {}) {
    return TRecording(WriteSoundFile(folder / "input.wav", {.durationS = durationS}, bursts));
  }
  TScratchFolder folder;
};

TEST_F(RecordingInputTest, CaptureLayerHearsTheRecordingTickByTick) {
  auto owned = std::make_unique<TRecordingInput>(Recording(1.0, {{0.3, 0.7, 0.5}}));
  TRecordingInput& input = *owned;
  TPortAudioCapture capture(std::move(owned));
  ASSERT_TRUE(capture.BASS_Init(-1, 44100, 0, nullptr, nullptr));
  ASSERT_TRUE(capture.BASS_RecordInit(-1));
  const HRECORD channel = capture.BASS_RecordStart(44100, 1, 0, &RecordProc, nullptr);
  ASSERT_NE(channel, 0u);

  std::vector<int> levels;
  while (input.DeliverBlock(kFramesPerTick) == kFramesPerTick) {
    ASSERT_EQ(capture.BASS_ChannelIsActive(channel), BASS_ACTIVE_PLAYING) << "tick " << levels.size();
    TFFTBlock block{};
    ASSERT_GT(capture.BASS_ChannelGetData(channel, block.data(), BASS_DATA_FFT1024), 0);
    levels.push_back(TickLevel(block, kBinStep));
  }
  ASSERT_EQ(levels.size(), 100u);
  EXPECT_EQ(input.Delivered(), 44100u);
  // Tick k (from 0) has heard the audio up to (k + 1) × 10 ms; the spectrum
  // looks back 1024 samples, some 23 ms.
  for (std::size_t k = 0; k < levels.size(); ++k) {
    const double heardUpToS = double(k + 1) / 100;
    if (heardUpToS <= 0.3 || heardUpToS >= 0.73) {
      EXPECT_EQ(levels[k], 0) << "silent tick " << k;
    } else if (heardUpToS >= 0.33 && heardUpToS <= 0.7) {
      EXPECT_GT(levels[k], 10) << "tone tick " << k;
    }
  }
  // The end of the recording ends the channel.
  EXPECT_EQ(input.DeliverBlock(kFramesPerTick), 0u);
  EXPECT_TRUE(input.AtEnd());
  EXPECT_EQ(capture.BASS_ChannelIsActive(channel), BASS_ACTIVE_STOPPED);
}

struct THandlerLog {
  static bool Take(const float*, std::size_t count, void* self) {
    auto* log = static_cast<THandlerLog*>(self);
    log->blocks.push_back(count);
    return log->goOnFor-- > 1;
  }
  std::vector<std::size_t> blocks;
  int goOnFor = 1000;
};

TEST_F(RecordingInputTest, LastBlockIsShortAndTheNextFindsTheEnd) {
  TRecordingInput input(Recording(1000.0 / 44100));
  THandlerLog log;
  ASSERT_TRUE(input.Initialize());
  ASSERT_TRUE(input.Start(44100, &THandlerLog::Take, &log));
  EXPECT_EQ(input.DeliverBlock(441), 441u);
  EXPECT_EQ(input.DeliverBlock(441), 441u);
  EXPECT_EQ(input.DeliverBlock(441), 118u);
  // Still running: the tick after the last block must see its audio.
  EXPECT_TRUE(input.IsRunning());
  EXPECT_EQ(input.DeliverBlock(441), 0u);
  EXPECT_FALSE(input.IsRunning());
  EXPECT_EQ(log.blocks, (std::vector<std::size_t>{441, 441, 118}));
  // A finished recording does not start again.
  EXPECT_FALSE(input.Start(44100, &THandlerLog::Take, &log));
}

TEST_F(RecordingInputTest, HandlerAskingToStopEndsTheRecording) {
  TRecordingInput input(Recording(1.0));
  THandlerLog log;
  log.goOnFor = 2;
  input.Initialize();
  ASSERT_TRUE(input.Start(44100, &THandlerLog::Take, &log));
  EXPECT_EQ(input.DeliverBlock(441), 441u);
  EXPECT_TRUE(input.IsRunning());
  EXPECT_EQ(input.DeliverBlock(441), 441u);
  EXPECT_FALSE(input.IsRunning());
  EXPECT_EQ(input.DeliverBlock(441), 0u);
  EXPECT_EQ(log.blocks.size(), 2u);
  EXPECT_FALSE(input.AtEnd());
}

TEST_F(RecordingInputTest, DeliversNothingUntilStartedAtItsRate) {
  TRecordingInput input(Recording(1.0));
  THandlerLog log;
  EXPECT_FALSE(input.CanRecord(44100));
  EXPECT_FALSE(input.Start(44100, &THandlerLog::Take, &log));
  ASSERT_TRUE(input.Initialize());
  EXPECT_FALSE(input.CanRecord(48000));
  EXPECT_FALSE(input.Start(48000, &THandlerLog::Take, &log));
  EXPECT_EQ(input.DeliverBlock(441), 0u);
  EXPECT_EQ(input.Delivered(), 0u);

  // Stopped and started again, as the capture layer does on a new channel:
  // the recording goes on where it was.
  ASSERT_TRUE(input.Start(44100, &THandlerLog::Take, &log));
  EXPECT_EQ(input.DeliverBlock(441), 441u);
  input.Stop();
  EXPECT_EQ(input.DeliverBlock(441), 0u);
  ASSERT_TRUE(input.Start(44100, &THandlerLog::Take, &log));
  EXPECT_EQ(input.DeliverBlock(441), 441u);
  EXPECT_EQ(input.Delivered(), 882u);
  input.Terminate();
  EXPECT_FALSE(input.IsRunning());
  EXPECT_EQ(log.blocks.size(), 2u);
}

}  // namespace

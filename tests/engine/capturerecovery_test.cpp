#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <cmath>
#include <numbers>

#include "audio/CaptureRecovery.h"
#include "engine/PortAudioCapture.h"
#include "engine/VoxCore.h"
#include "platform/Timer.h"
#include "support/FeedAudioInput.h"
#include "support/ManualClock.h"
#include "support/RecordingOutput.h"

namespace {

using TLines = std::vector<std::string>;

const TAudioDevice kRadio{TAudioDevice::TKind::Pulse, "radio.monitor"};
const std::string kRadioMissing = "Sound device PULSE:radio.monitor not available";
const std::string kRadioBack = "Sound device PULSE:radio.monitor is back";

// The capture with a fed input, the recovery on its timer, and a sound tick
// every 10 ms that asks the channel as the level meter does. While the device
// delivers, each tick's worth of audio arrives before the tick.
class RecoveryTest : public testing::Test {
 protected:
  explicit RecoveryTest(TFeedAudioInput::TScript script = {}) {
    auto input = std::make_unique<TFeedAudioInput>(script);
    feed_ = input.get();
    capture_ = std::make_unique<TPortAudioCapture>(std::move(input));
    recovery_ = std::make_unique<TCaptureRecovery>(*capture_, timerCapture_,
                                                   [this](const std::string& line) { lines_.push_back(line); });
    tick_.SetOnTimer([this] {
      if (delivering_) feed_->Feed(std::vector<float>(441, 0.1f));
      if (capture_->BASS_ChannelIsActive(channel_) == BASS_ACTIVE_PLAYING) ++activeTicks_;
    });
  }

  // The program's start-up, then the recovery takes over.
  void StartUp(const TAudioDevice& device = {}) {
    capture_->SelectDevice(device);
    capture_->BASS_Init(-1, TPortAudioCapture::kSampleRate, 0, nullptr, nullptr);
    capture_->BASS_RecordInit(-1);
    channel_ = capture_->BASS_RecordStart(TPortAudioCapture::kSampleRate, 1, 0, &RecordProc, nullptr);
    recovery_->Start();
  }

  // Ticks that found the channel recording during the next ms.
  int ActiveTicksDuring(unsigned ms) {
    activeTicks_ = 0;
    clock_.Advance(ms);
    return activeTicks_;
  }

  // The device goes away (or the sound server with it) while recording.
  void Unplug() {
    feed_->SetStartWorks(false);
    feed_->Vanish();
  }

  TManualClock clock_;  // before the timers
  TTimer timerCapture_{1000, false};
  TTimer tick_{10, true};
  TFeedAudioInput* feed_ = nullptr;
  std::unique_ptr<TPortAudioCapture> capture_;
  std::unique_ptr<TCaptureRecovery> recovery_;
  HRECORD channel_ = 0;
  bool delivering_ = true;
  int activeTicks_ = 0;
  TLines lines_;
};

TEST_F(RecoveryTest, RecordingThatRunsIsLeftAloneAndNothingIsTold) {
  StartUp();
  EXPECT_EQ(ActiveTicksDuring(5000), 500);
  EXPECT_EQ(feed_->StartCount(), 1);
  EXPECT_TRUE(lines_.empty());
  EXPECT_FALSE(recovery_->CaptureDown());
}

TEST_F(RecoveryTest, StreamThatEndsIsReopenedAtTheNextCheckAndBothLinesAreTold) {
  StartUp();
  clock_.Advance(500);
  feed_->Vanish();
  clock_.Advance(499);
  EXPECT_EQ(feed_->StartCount(), 1) << "not before the check";
  clock_.Advance(1);
  EXPECT_EQ(feed_->StartCount(), 2);
  EXPECT_EQ(lines_, (TLines{"Capture stopped: the sound input ended", "Capture is back"}));
  EXPECT_EQ(capture_->BASS_ChannelIsActive(channel_), BASS_ACTIVE_PLAYING) << "the same handle records";
  EXPECT_EQ(ActiveTicksDuring(1000), 100);
}

struct TLossCase {
  const char* name;
  TAudioDevice device;
  unsigned retryMs;
  TLines lost;
  TLines back;
};

class RecoveryLossTest : public RecoveryTest, public testing::WithParamInterface<TLossCase> {};

// The device (or the sound server) is gone for a while: told once, tried at
// its interval, no tick records meanwhile, told again when it is back; a
// second loss after that is a new fault and is told again.
TEST_P(RecoveryLossTest, LossIsToldOnceRetriedAtItsIntervalAndToldWhenBack) {
  const TLossCase& c = GetParam();
  StartUp(c.device);
  clock_.Advance(300);
  Unplug();
  EXPECT_EQ(ActiveTicksDuring(700), 0) << "the ended stream is not active";
  EXPECT_EQ(lines_, c.lost);
  const int tries = feed_->StartCount();

  EXPECT_EQ(ActiveTicksDuring(c.retryMs * 5), 0);
  EXPECT_EQ(feed_->StartCount(), tries + 5);
  EXPECT_EQ(lines_, c.lost) << "told once";
  EXPECT_TRUE(recovery_->CaptureDown());

  feed_->SetStartWorks(true);
  clock_.Advance(c.retryMs);
  TLines expected = c.lost;
  expected.insert(expected.end(), c.back.begin(), c.back.end());
  EXPECT_EQ(lines_, expected);
  EXPECT_FALSE(recovery_->CaptureDown());
  EXPECT_EQ(ActiveTicksDuring(1000), 100);

  Unplug();
  clock_.Advance(1000);
  expected.insert(expected.end(), c.lost.begin(), c.lost.end());
  EXPECT_EQ(lines_, expected) << "a new loss is told again";
}

INSTANTIATE_TEST_SUITE_P(
    Devices, RecoveryLossTest,
    testing::Values(TLossCase{"Default", {}, 1000, {"Capture stopped: the sound input ended"}, {"Capture is back"}},
                    TLossCase{"Named", kRadio, 2000, {kRadioMissing}, {kRadioBack}}),
    [](const auto& info) { return std::string(info.param.name); });

class RecoveryMissingAtStartTest : public RecoveryTest {
 protected:
  RecoveryMissingAtStartTest() : RecoveryTest({.canRecord = false, .startWorks = false}) {}
};

TEST_F(RecoveryMissingAtStartTest, NamedDeviceMissingAtStartIsToldAtOnceAndLookedForEveryTwoSeconds) {
  StartUp(kRadio);
  ASSERT_NE(channel_, 0u) << "not fatal: the channel waits";
  EXPECT_EQ(lines_, TLines{kRadioMissing});
  EXPECT_EQ(feed_->StartCount(), 1);
  EXPECT_EQ(ActiveTicksDuring(1999), 0);
  EXPECT_EQ(feed_->StartCount(), 1);
  clock_.Advance(1);
  EXPECT_EQ(feed_->StartCount(), 2);
  clock_.Advance(4000);
  EXPECT_EQ(feed_->StartCount(), 4);
  EXPECT_EQ(lines_, TLines{kRadioMissing});

  feed_->SetStartWorks(true);
  clock_.Advance(2000);
  EXPECT_EQ(lines_, (TLines{kRadioMissing, kRadioBack}));
  EXPECT_EQ(ActiveTicksDuring(1000), 100);
}

TEST_F(RecoveryMissingAtStartTest, DefaultDeviceThatCanNotStartIsLeftToTheFatalBox) {
  StartUp();
  EXPECT_EQ(channel_, 0u);
  const int tries = feed_->StartCount();
  clock_.Advance(5000);
  EXPECT_EQ(feed_->StartCount(), tries);
  EXPECT_TRUE(lines_.empty());
  EXPECT_FALSE(timerCapture_.Enabled());
}

// A stream that runs but brings nothing (a hung sound server) is told after
// kStallChecks checks and not closed, since closing it would block; it is
// back when audio flows again, and reopened once it ends.
TEST_F(RecoveryTest, StalledStreamIsToldNotReopenedAndBackWhenAudioFlows) {
  StartUp();
  clock_.Advance(500);
  delivering_ = false;
  const int activeWhileStalling = ActiveTicksDuring(500 + 1000 * (TCaptureRecovery::kStallChecks - 1));
  EXPECT_EQ(activeWhileStalling, TPortAudioCapture::kStallCalls - 1) << "ticks stop within the stall calls";
  EXPECT_EQ(lines_, TLines{"Capture stopped: no sound arrives"});
  EXPECT_EQ(ActiveTicksDuring(3000), 0);
  EXPECT_EQ(feed_->StartCount(), 1);
  EXPECT_EQ(lines_.size(), 1u);

  delivering_ = true;
  clock_.Advance(1000);
  EXPECT_EQ(lines_, (TLines{"Capture stopped: no sound arrives", "Capture is back"}));
  EXPECT_EQ(feed_->StartCount(), 1);

  delivering_ = false;
  clock_.Advance(1000 * TCaptureRecovery::kStallChecks);
  ASSERT_EQ(lines_.size(), 3u);
  feed_->Vanish();  // the hung server is killed: now the stream ends
  clock_.Advance(1000);
  EXPECT_EQ(feed_->StartCount(), 2);
  EXPECT_EQ(lines_.size(), 4u);
  EXPECT_EQ(lines_.back(), "Capture is back");
}

TEST_F(RecoveryTest, SwitchingRecordsFromTheNewDeviceOrToldWhenItIsMissing) {
  StartUp();
  feed_->SetStartWorks(false);
  recovery_->SwitchDevice(kRadio);
  EXPECT_EQ(feed_->SelectedDevice(), kRadio);
  EXPECT_EQ(lines_, TLines{kRadioMissing});
  EXPECT_EQ(ActiveTicksDuring(2000), 0);

  feed_->SetStartWorks(true);
  recovery_->SwitchDevice({});
  EXPECT_EQ(lines_, TLines{kRadioMissing}) << "the old device's fault is not the new one's";
  EXPECT_FALSE(recovery_->CaptureDown());
  EXPECT_EQ(ActiveTicksDuring(1000), 100);
  EXPECT_EQ(capture_->BASS_ChannelIsActive(channel_), BASS_ACTIVE_PLAYING);
}

TEST_F(RecoveryTest, StoppedRecoveryNoLongerTouchesTheCapture) {
  StartUp();
  recovery_->Stop();
  feed_->Vanish();
  clock_.Advance(5000);
  EXPECT_EQ(feed_->StartCount(), 1);
  EXPECT_TRUE(lines_.empty());
  EXPECT_FALSE(timerCapture_.Enabled());
}

// The VOX core on the capture: a loud tone keys it; when the stream stops
// delivering, the last audio is not analysed on and on, so the transmitter
// drops one hang time after the stall is noticed, and no keying comes while
// the device is gone.
TEST(RecoveryVoxTest, NoKeyingOnStaleAudioOrWhileTheDeviceIsGone) {
  TManualClock clock;  // before every timer
  auto input = std::make_unique<TFeedAudioInput>();
  TFeedAudioInput& feed = *input;
  TPortAudioCapture capture(std::move(input));
  TRecordingOutput output;
  TVoxListener listener;
  TVoxCore vox(capture, output, listener);
  TTimer timerCapture{1000, false};
  TLines lines;
  TCaptureRecovery recovery(capture, timerCapture, [&](const std::string& line) { lines.push_back(line); });

  capture.BASS_Init(-1, TPortAudioCapture::kSampleRate, 0, nullptr, nullptr);
  capture.BASS_RecordInit(-1);
  vox.RecordChannel = capture.BASS_RecordStart(TPortAudioCapture::kSampleRate, 1, 0, &RecordProc, nullptr);
  vox.TimerLED.SetEnabled(false);
  recovery.Start();

  // The sound card: 5 ms of a full-scale tone on bin 9 every 5 ms while it delivers.
  bool delivering = true;
  std::size_t sample = 0;
  TTimer card{5, true};
  card.SetOnTimer([&] {
    if (!delivering) return;
    std::vector<float> block(220);
    for (float& v : block) v = float(std::sin(2.0 * std::numbers::pi * 9.0 * double(sample++) / 1024.0));
    feed.Feed(block);
  });

  clock.Advance(1000);
  ASSERT_TRUE(vox.TxActive) << "the tone keys";
  delivering = false;  // the stream runs on but brings nothing
  clock.Advance(TPortAudioCapture::kStallCalls * TVoxCore::kSoundTickMs + vox.HangTimeMs + 50);
  EXPECT_FALSE(vox.TxActive) << "released one hang time after the audio stopped coming";
  EXPECT_FALSE(output.keyedNow);

  delivering = true;
  clock.Advance(1000);
  ASSERT_TRUE(vox.TxActive) << "keys again when audio flows";
  feed.SetStartWorks(false);
  feed.Vanish();
  clock.Advance(vox.HangTimeMs + 50);
  EXPECT_FALSE(vox.TxActive);
  const std::size_t keyings = output.calls.size();
  clock.Advance(5000);
  EXPECT_EQ(output.calls.size(), keyings) << "nothing keys while the device is gone";
  EXPECT_EQ(lines, TLines{"Capture stopped: the sound input ended"});
}

}  // namespace

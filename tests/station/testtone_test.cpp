// The test tone of the sound settings, through the station: it keys the
// radio and sends 1 kHz at -20 dBFS to the sound output; it does not start
// while keying is held off, says why, and stops when keying is held off
// while it plays. The sound output is fed by the test, as the sound card's
// own thread would ask for its blocks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <thread>

#include "engine/Clock.h"
#include "station/Station.h"
#include "support/BorrowedOutput.h"
#include "support/EventLoopWait.h"
#include "support/FeedSource.h"
#include "support/RecordingOutput.h"
#include "support/ScratchFolder.h"

namespace {

using TState = TKeyingOutput::TState;

class TFedSink : public TAudioSink {
 public:
  bool Open() override { return true; }
  void Close() override { Stop(); }
  bool Start(TFillHandler handler, void* context) override {
    handler_ = handler;
    context_ = context;
    return true;
  }
  void Stop() override { handler_ = nullptr; }
  TState State() override { return handler_ ? TState::kRunning : TState::kStopped; }
  // The peak of the next count samples it plays, heard at once.
  float Play(std::size_t count) {
    std::vector<float> out(count);
    handler_(out.data(), count, MonotonicNs(), MonotonicNs(), context_);
    float peak = 0;
    for (float v : out) peak = std::max(peak, std::abs(v));
    return peak;
  }

 private:
  TFillHandler handler_ = nullptr;
  void* context_ = nullptr;
};

class TestToneTest : public testing::Test {
 protected:
  void SetUp() override {
    PutFileText(folder_ / "TALMO.INI", "[SETTINGS]\r\nGAIN=100\r\n[AUDIO]\r\nOUTPUT=PULSE:radio\r\n");
    auto source = std::make_unique<TFeedSource>();
    feed_ = source.get();
    station_ = std::make_unique<TStation>(std::move(source), TStation::TThreads::kCallerDriven);
    station_->ReadSettings(TSettingsSource{.Path = folder_ / "TALMO.INI", .Problem = {}}, folder_ / "TALMO.Log", {});
    auto sink = std::make_unique<TFedSink>();
    sink_ = sink.get();
    station_->SetSink(std::move(sink));
    station_->OpenOutput(std::make_unique<TBorrowedOutput>(output_));
    ASSERT_EQ(station_->StartCapture(), TStation::TCaptureStart::kRecording);
    feed_->FeedSilence(4410);
  }

  TScratchFolder folder_;
  TRecordingOutput output_;
  TFeedSource* feed_ = nullptr;
  TFedSink* sink_ = nullptr;
  std::unique_ptr<TStation> station_;
};

TEST_F(TestToneTest, KeysAndSendsOneKilohertzAtMinus20dBFSUntilKeyingIsHeldOff) {
  std::string why;
  ASSERT_TRUE(station_->StartTestTone(&why)) << why;
  EXPECT_EQ(output_.State(), TState::kKeyed);
  EXPECT_NEAR(20 * std::log10(sink_->Play(4410)), -20.0, 0.1);
  EXPECT_TRUE(station_->TestTonePlaying());

  station_->Core().SetInhibited(true);
  EXPECT_EQ(sink_->Play(441), 0.0f);  // silent at once
  EXPECT_TRUE(ProcessEventsUntil([this] { return !station_->TestTonePlaying(); }));
  // Released once the tone already sent has been heard.
  EXPECT_TRUE(ProcessEventsUntil([this] {
    station_->Service();
    return output_.State() == TState::kIdle;
  }));
}

TEST_F(TestToneTest, EndsByItselfAfterItsTime) {
  ASSERT_TRUE(station_->StartTestTone());
  for (int i = 0; i < 10; ++i) EXPECT_GT(sink_->Play(8820), 0.09f);  // 2 s of tone
  EXPECT_EQ(sink_->Play(441), 0.0f);
  EXPECT_TRUE(ProcessEventsUntil([this] { return !station_->TestTonePlaying(); }));
  EXPECT_TRUE(ProcessEventsUntil([this] {
    station_->Service();
    return output_.State() == TState::kIdle;
  }));
}

TEST_F(TestToneTest, DoesNotStartWhileKeyingIsHeldOffAndSaysWhy) {
  struct Case {
    const char* What;
    std::function<void(TVoxCore&)> HoldOff;
    const char* Why;
  };
  const Case cases[] = {
      {"inhibited", [](TVoxCore& core) { core.SetInhibited(true); }, "Keying is inhibited"},
      {"muted", [](TVoxCore& core) { core.SetMuted(true); }, "Muted"},
      {"output down", [](TVoxCore& core) { core.SetAudioOutputDown(true); },
       "The sound output to the radio is not available"},
  };
  for (const Case& c : cases) {
    c.HoldOff(station_->Core());
    std::string why;
    EXPECT_FALSE(station_->StartTestTone(&why)) << c.What;
    EXPECT_EQ(why, c.Why) << c.What;
    EXPECT_EQ(output_.State(), TState::kIdle) << c.What;
    EXPECT_EQ(sink_->Play(441), 0.0f) << c.What;
    station_->Core().SetInhibited(false);
    station_->Core().SetMuted(false);
    station_->Core().SetAudioOutputDown(false);
  }
}

}  // namespace

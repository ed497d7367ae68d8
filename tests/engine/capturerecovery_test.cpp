// Keeping the capture recording: a fed source that ends, goes missing or
// stalls, the recovery on its manual 1 s timer, and the steps the audio makes
// counted as the core counts them (one per 441 samples).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "audio/CaptureRecovery.h"
#include "engine/Clock.h"
#include "platform/Timer.h"
#include "station/Station.h"
#include "support/BorrowedOutput.h"
#include "support/FeedSource.h"
#include "support/ManualClock.h"
#include "support/RecordingOutput.h"

namespace {

using TLines = std::vector<std::string>;

const TAudioDevice kRadio{TAudioDevice::TKind::Pulse, "radio.monitor"};
const std::string kRadioMissing = "Sound device PULSE:radio.monitor not available";
const std::string kRadioBack = "Sound device PULSE:radio.monitor is back";

// The recovery of a fed source. While the "sound card" delivers, 10 ms of
// audio arrives every 10 ms: one step's worth.
class RecoveryTest : public testing::Test {
 protected:
  explicit RecoveryTest(TFeedSource::TScript script = {}) : source_(script) {
    recovery_ =
        std::make_unique<TCaptureRecovery>(TCaptureRecovery::TCapture{source_, [this] { return samples_ / 441; },
                                                                      [this] {
                                                                        source_.Stop();
                                                                        return source_.Start(&Count, this);
                                                                      }},
                                           timerCapture_, [this](const std::string& line) { lines_.push_back(line); });
    card_.SetOnTimer([this] {
      if (delivering_) source_.FeedSilence(441);
    });
  }

  static void Count(const float*, std::size_t count, void* self) {
    static_cast<RecoveryTest*>(self)->samples_ += count;
  }

  // Start-up as the station does it, then the recovery takes over.
  void StartUp(const TAudioDevice& device = {}) {
    source_.SetDevice(device);
    source_.Open();
    source_.Start(&Count, this);
    recovery_->Start();
  }

  // Steps that ran during the next ms.
  std::uint64_t StepsDuring(unsigned ms) {
    const std::uint64_t before = samples_ / 441;
    clock_.Advance(ms);
    return samples_ / 441 - before;
  }

  // The device goes away (or the sound server with it) while recording.
  void Unplug() {
    source_.SetStartWorks(false);
    source_.Vanish();
  }

  TManualClock clock_;  // before the timers
  TTimer timerCapture_{1000, false};
  TTimer card_{10, true};
  TFeedSource source_;
  std::unique_ptr<TCaptureRecovery> recovery_;
  std::uint64_t samples_ = 0;
  bool delivering_ = true;
  TLines lines_;
};

TEST_F(RecoveryTest, RecordingThatRunsIsLeftAloneAndNothingIsTold) {
  StartUp();
  EXPECT_EQ(StepsDuring(5000), 500u);
  EXPECT_EQ(source_.StartCount(), 1);
  EXPECT_TRUE(lines_.empty());
  EXPECT_FALSE(recovery_->CaptureDown());
}

TEST_F(RecoveryTest, StreamThatEndsIsRestartedAtTheNextCheckAndBothLinesAreTold) {
  StartUp();
  clock_.Advance(500);
  source_.Vanish();
  EXPECT_EQ(StepsDuring(499), 0u) << "no audio from an ended stream";
  EXPECT_EQ(source_.StartCount(), 1) << "not before the check";
  clock_.Advance(1);
  EXPECT_EQ(source_.StartCount(), 2);
  EXPECT_EQ(lines_, (TLines{"Capture stopped: the sound input ended", "Capture is back"}));
  EXPECT_EQ(source_.State(), TAudioSource::TState::kRunning);
  EXPECT_EQ(StepsDuring(1000), 100u);
}

struct TLossCase {
  const char* Name;
  TAudioDevice Device;
  unsigned RetryMs;
  TLines Lost;
  TLines Back;
};

class RecoveryLossTest : public RecoveryTest, public testing::WithParamInterface<TLossCase> {};

// The device (or the sound server) is gone for a while: told once, tried at
// its interval, no step runs meanwhile, told again when it is back; a second
// loss after that is a new fault and is told again.
TEST_P(RecoveryLossTest, LossIsToldOnceRetriedAtItsIntervalAndToldWhenBack) {
  const TLossCase& c = GetParam();
  StartUp(c.Device);
  clock_.Advance(300);
  Unplug();
  EXPECT_EQ(StepsDuring(700), 0u) << "the ended stream brings nothing";
  EXPECT_EQ(lines_, c.Lost);
  const int tries = source_.StartCount();

  EXPECT_EQ(StepsDuring(c.RetryMs * 5), 0u);
  EXPECT_EQ(source_.StartCount(), tries + 5);
  EXPECT_EQ(lines_, c.Lost) << "told once";
  EXPECT_TRUE(recovery_->CaptureDown());

  source_.SetStartWorks(true);
  clock_.Advance(c.RetryMs);
  TLines expected = c.Lost;
  expected.insert(expected.end(), c.Back.begin(), c.Back.end());
  EXPECT_EQ(lines_, expected);
  EXPECT_FALSE(recovery_->CaptureDown());
  EXPECT_EQ(StepsDuring(1000), 100u);

  Unplug();
  clock_.Advance(1000);
  expected.insert(expected.end(), c.Lost.begin(), c.Lost.end());
  EXPECT_EQ(lines_, expected) << "a new loss is told again";
}

INSTANTIATE_TEST_SUITE_P(
    Devices, RecoveryLossTest,
    testing::Values(TLossCase{"Default", {}, 1000, {"Capture stopped: the sound input ended"}, {"Capture is back"}},
                    TLossCase{"Named", kRadio, 2000, {kRadioMissing}, {kRadioBack}}),
    [](const auto& info) { return std::string(info.param.Name); });

class RecoveryMissingAtStartTest : public RecoveryTest {
 protected:
  RecoveryMissingAtStartTest() : RecoveryTest({.CanRecord = false, .StartWorks = false}) {}
};

TEST_F(RecoveryMissingAtStartTest, NamedDeviceMissingAtStartIsToldAtOnceAndLookedForEveryTwoSeconds) {
  StartUp(kRadio);
  EXPECT_EQ(lines_, TLines{kRadioMissing});
  EXPECT_EQ(source_.StartCount(), 1);
  EXPECT_EQ(StepsDuring(1999), 0u);
  EXPECT_EQ(source_.StartCount(), 1);
  clock_.Advance(1);
  EXPECT_EQ(source_.StartCount(), 2);
  clock_.Advance(4000);
  EXPECT_EQ(source_.StartCount(), 4);
  EXPECT_EQ(lines_, TLines{kRadioMissing});

  source_.SetStartWorks(true);
  clock_.Advance(2000);
  EXPECT_EQ(lines_, (TLines{kRadioMissing, kRadioBack}));
  EXPECT_EQ(StepsDuring(1000), 100u);
}

// The default input that will not start at start-up ends the program with a
// box (the window's, the service's status line): the station does not hand
// it to the recovery, which would look for it for ever.
TEST(RecoveryStation, DefaultDeviceThatCanNotStartIsLeftToTheFatalBox) {
  TManualClock clock;  // before the station's timers
  auto fed = std::make_unique<TFeedSource>(TFeedSource::TScript{.StartWorks = false});
  TFeedSource& source = *fed;
  TStation station(std::move(fed), TStation::TThreads::kCallerDriven);
  TLines lines;
  station.SetCaptureReport([&](const std::string& line) { lines.push_back(line); });
  EXPECT_EQ(station.StartCapture(), TStation::TCaptureStart::kCannotRecord);
  const int tries = source.StartCount();
  clock.Advance(5000);
  EXPECT_EQ(source.StartCount(), tries);
  EXPECT_TRUE(lines.empty());
}

// A stream that runs but brings nothing (a hung sound server) is told after
// kStallChecks checks without a step, and not closed, since closing it would
// block; it is back when audio flows again, and restarted once it ends.
TEST_F(RecoveryTest, StalledStreamIsToldNotRestartedAndBackWhenAudioFlows) {
  StartUp();
  clock_.Advance(500);
  delivering_ = false;
  EXPECT_EQ(StepsDuring(500 + 1000 * TCaptureRecovery::kStallChecks), 0u) << "no step without audio";
  EXPECT_EQ(lines_, TLines{"Capture stopped: no sound arrives"});
  EXPECT_TRUE(recovery_->CaptureDown());
  EXPECT_EQ(StepsDuring(3000), 0u);
  EXPECT_EQ(source_.StartCount(), 1);
  EXPECT_EQ(lines_.size(), 1u);

  delivering_ = true;
  clock_.Advance(1000);
  EXPECT_EQ(lines_, (TLines{"Capture stopped: no sound arrives", "Capture is back"}));
  EXPECT_EQ(source_.StartCount(), 1);

  clock_.Advance(500);
  delivering_ = false;
  clock_.Advance(500 + 1000 * TCaptureRecovery::kStallChecks);
  ASSERT_EQ(lines_.size(), 3u);
  source_.Vanish();  // the hung server is killed: now the stream ends
  clock_.Advance(1000);
  EXPECT_EQ(source_.StartCount(), 2);
  EXPECT_EQ(lines_.size(), 4u);
  EXPECT_EQ(lines_.back(), "Capture is back");
}

TEST_F(RecoveryTest, SwitchingRecordsFromTheNewDeviceOrToldWhenItIsMissing) {
  StartUp();
  source_.SetStartWorks(false);
  recovery_->SwitchDevice(kRadio);
  EXPECT_EQ(source_.Device(), kRadio);
  EXPECT_EQ(lines_, TLines{kRadioMissing});
  EXPECT_EQ(StepsDuring(2000), 0u);

  source_.SetStartWorks(true);
  recovery_->SwitchDevice({});
  EXPECT_EQ(lines_, TLines{kRadioMissing}) << "the old device's fault is not the new one's";
  EXPECT_FALSE(recovery_->CaptureDown());
  EXPECT_EQ(StepsDuring(1000), 100u);
  EXPECT_EQ(source_.State(), TAudioSource::TState::kRunning);
}

TEST_F(RecoveryTest, StoppedRecoveryNoLongerTouchesTheCapture) {
  StartUp();
  recovery_->Stop();
  source_.Vanish();
  clock_.Advance(5000);
  EXPECT_EQ(source_.StartCount(), 1);
  EXPECT_TRUE(lines_.empty());
  EXPECT_FALSE(timerCapture_.Enabled());
}

class TEventLog final : public TVoxListener {
 public:
  void VoxEvent(const TVoxEventRecord& record) override { Events.push_back(record.Event); }
  int Count(TVoxEvent event) const { return int(std::count(Events.begin(), Events.end(), event)); }
  std::vector<TVoxEvent> Events;
};

// The station on a fed source: a loud tone keys; when the stream stops
// delivering no step runs on the last audio, and the keying guard releases
// one hang time after the last step; no keying comes while the device is
// gone, and the recovery tells the loss once.
TEST(RecoveryStation, NoKeyingOnStaleAudioOrWhileTheDeviceIsGone) {
  TManualClock clock;  // before every timer
  TRecordingOutput output;
  TEventLog events;
  auto fed = std::make_unique<TFeedSource>();
  TFeedSource& source = *fed;
  TStation station(std::move(fed), TStation::TThreads::kCallerDriven);
  station.AddListener(events);
  TLines lines;
  station.SetCaptureReport([&](const std::string& line) { lines.push_back(line); });
  station.Core().SetTimeoutSeconds(0);
  station.OpenOutput(std::make_unique<TBorrowedOutput>(output));
  ASSERT_EQ(station.StartCapture(), TStation::TCaptureStart::kRecording);
  const std::int64_t hangNs = std::int64_t(station.Core().HangTimeMs()) * 1'000'000;

  // The sound card: 5 ms of a full-scale tone on bin 9 every 5 ms while it delivers.
  bool delivering = true;
  const std::vector<float> tone = Sine(9 * TAudioSource::kSampleRate / 1024, 1.0f, 44100);
  std::size_t at = 0;
  TTimer card{5, true};
  card.SetOnTimer([&] {
    if (!delivering) return;
    source.Feed(std::span(tone).subspan(at, 220));
    at = (at + 220) % (tone.size() - 220);
    station.Service();
  });

  clock.Advance(1000);
  ASSERT_TRUE(output.KeyedNow) << "the tone keys";
  delivering = false;  // the stream runs on but brings nothing
  const std::uint64_t steps = station.Core().Steps();
  clock.Advance(500);
  EXPECT_EQ(station.Core().Steps(), steps) << "no step on stale audio";
  station.Keying().Service(MonotonicNs() + hangNs);  // one hang time after the last step
  station.DeliverEvents();
  EXPECT_FALSE(output.KeyedNow) << "released by the guard";
  EXPECT_EQ(events.Count(TVoxEvent::kAudioStalled), 1);

  delivering = true;
  clock.Advance(1000);
  ASSERT_TRUE(output.KeyedNow) << "keys again when audio flows";
  EXPECT_EQ(events.Count(TVoxEvent::kKeyed), 2);
  source.SetStartWorks(false);
  source.Vanish();
  station.Keying().Service(MonotonicNs() + hangNs);
  EXPECT_FALSE(output.KeyedNow);
  const std::size_t keyings = output.Calls.size();
  clock.Advance(5000);
  EXPECT_EQ(output.Calls.size(), keyings) << "nothing keys while the device is gone";
  EXPECT_EQ(lines, TLines{"Capture stopped: the sound input ended"});
}

}  // namespace

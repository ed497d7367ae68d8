// The capture path: blocks from an audio source through the block handler
// into the VOX core's ring, one spectrum of the newest 1024 samples at every
// step; how the station starts, restarts and closes its source; and the
// sound card through PortAudio.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "audio/PortAudioSource.h"
#include "engine/SpectrumAnalyzer.h"
#include "engine/VoxCore.h"
#include "station/Station.h"
#include "support/FeedSource.h"
#include "support/ManualClock.h"

namespace {

using TState = TAudioSource::TState;

// A sine centred on an FFT bin: exactly `bin` periods in every 1024 samples.
std::vector<float> Tone(int bin, double dBFS, std::size_t count, std::size_t firstSample = 0) {
  const double amplitude = std::pow(10.0, dBFS / 20.0);
  std::vector<float> samples(count);
  for (std::size_t n = 0; n < count; ++n)
    samples[n] = float(amplitude * std::sin(2.0 * std::numbers::pi * bin * double(firstSample + n) / 1024.0));
  return samples;
}

// The entries the level meter reads with its bin step of 2: 5, 7, ..., 259.
std::vector<int> MeterEntries() {
  std::vector<int> entries;
  for (int i = 0; i < 128; ++i) entries.push_back(5 + 2 * i);
  return entries;
}

// The VOX core recording from a feed of known samples, as the station wires it.
class CaptureTest : public testing::Test {
 protected:
  CaptureTest() {
    source_.Open();
    core_.StartRecording();
    source_.Start([](const float* s, std::size_t n, void* core) { static_cast<TVoxCore*>(core)->TakeSamples(s, n); },
                  &core_);
  }

  // The spectrum of the newest step.
  TFFTBlock Newest() {
    TFFTBlock spectrum;
    core_.TakeSpectrum(spectrum);
    return spectrum;
  }

  TVoxCore core_;
  TFeedSource source_;
};

struct TToneCase {
  int Bin;
  double DBfs;
  float Magnitude;
};

class CaptureToneTest : public CaptureTest, public testing::WithParamInterface<TToneCase> {};

TEST_P(CaptureToneTest, ToneShowsItsAmplitudeAtItsBinAndNothingElseTheMeterReads) {
  const TToneCase c = GetParam();
  source_.Feed(Tone(c.Bin, c.DBfs, 3000));
  EXPECT_EQ(core_.Steps(), 6u);
  const TFFTBlock spectrum = Newest();
  EXPECT_NEAR(spectrum[c.Bin], c.Magnitude, 0.01f);
  for (int entry : MeterEntries()) {
    if (entry == c.Bin) continue;
    EXPECT_LT(spectrum[entry], 0.01f) << "entry " << entry;
  }
  EXPECT_EQ(spectrum[512], 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Scale, CaptureToneTest,
                         testing::Values(TToneCase{9, -6.0, 0.5f}, TToneCase{9, 0.0, 1.0f}, TToneCase{41, -20.0, 0.1f},
                                         TToneCase{259, -6.0, 0.5f}));

TEST_F(CaptureTest, SilenceGivesAllZeros) {
  source_.FeedSilence(2048);
  EXPECT_EQ(Newest(), TFFTBlock{});
}

// The first steps of a recording look back past its start: that part is silence.
TEST_F(CaptureTest, FewerThan1024SamplesCountTheMissingOnesAsSilence) {
  TFFTBlock spectrum;
  EXPECT_FALSE(core_.TakeSpectrum(spectrum)) << "nothing recorded yet";
  EXPECT_EQ(spectrum, TFFTBlock{});

  const std::vector<float> part = Tone(9, -6.0, TVoxCore::kStepSamples);
  source_.Feed(part);
  ASSERT_EQ(core_.Steps(), 1u);
  std::vector<float> padded(TSpectrumAnalyzer::kFrameSize - part.size(), 0.0f);
  padded.insert(padded.end(), part.begin(), part.end());
  TFFTBlock expected;
  TSpectrumAnalyzer().Analyze(padded.data(), expected);
  const TFFTBlock partial = Newest();
  EXPECT_EQ(partial, expected);
  EXPECT_GT(partial[9], 0.05f) << "the recorded part is analysed";
}

// Audio keeps coming, far past the ring's size, in blocks that do not fit
// the steps: each step analyses the newest 1024 samples it has.
TEST_F(CaptureTest, EveryStepAnalysesTheNewest1024Samples) {
  std::size_t recorded = 0;
  for (int round = 0; round < 200; ++round) {
    const int bin = round % 2 == 0 ? 9 : 31;
    source_.Feed(Tone(bin, -6.0, 441 * 3, recorded), 113);
    recorded += 441 * 3;
    const TFFTBlock spectrum = Newest();
    ASSERT_NEAR(spectrum[bin], 0.5f, 0.01f) << "round " << round;
    ASSERT_LT(spectrum[bin == 9 ? 31 : 9], 0.01f) << "round " << round;
  }
  EXPECT_GT(recorded, 2 * TVoxCore::kRingSamples);
  EXPECT_EQ(core_.Steps(), recorded / 441);
}

// A block larger than the ring: every step still runs, those whose samples
// it pushed out on silence, and later audio arrives as ever.
TEST_F(CaptureTest, AudioBeyondTheRingIsDroppedAndLaterAudioStillArrives) {
  const std::size_t count = TVoxCore::kRingSamples + 5000;
  source_.Feed(Tone(31, -6.0, count), count);
  EXPECT_EQ(core_.Steps(), count / 441);
  EXPECT_NEAR(Newest()[31], 0.5f, 0.01f);
  source_.Feed(Tone(9, -6.0, 2048));
  const TFFTBlock spectrum = Newest();
  EXPECT_NEAR(spectrum[9], 0.5f, 0.01f);
  EXPECT_LT(spectrum[31], 0.01f);
}

// No step without 441 new samples: a reader that asks again is told that
// nothing is new, and gets the same spectrum. No step runs on stale audio.
TEST_F(CaptureTest, ASpectrumIsNewOnlyAfterAStep) {
  source_.Feed(Tone(9, -6.0, 3 * 441));
  TFFTBlock first, again;
  EXPECT_TRUE(core_.TakeSpectrum(first));
  EXPECT_FALSE(core_.TakeSpectrum(again));
  EXPECT_EQ(again, first);
  source_.Feed(Tone(31, -6.0, 440));
  EXPECT_FALSE(core_.TakeSpectrum(again));
  source_.Feed(Tone(31, -6.0, 1));
  EXPECT_TRUE(core_.TakeSpectrum(again));
  EXPECT_NE(again, first);
  EXPECT_EQ(core_.Steps(), 4u);
}

const TAudioDevice kRadio{TAudioDevice::TKind::Pulse, "radio.monitor"};

// The station's capture of a fed source, its recovery on a manual clock.
struct TFedStation {
  explicit TFedStation(TFeedSource::TScript script = {}, const TAudioDevice& device = {}) {
    auto fed = std::make_unique<TFeedSource>(script);
    Source = fed.get();
    fed->SetDevice(device);
    Station = std::make_unique<TStation>(std::move(fed), TStation::TThreads::kCallerDriven);
  }
  TFFTBlock Newest() {
    TFFTBlock spectrum;
    Station->Core().TakeSpectrum(spectrum);
    return spectrum;
  }

  TManualClock Clock;  // before the station's timers
  TFeedSource* Source;
  std::unique_ptr<TStation> Station;
};

// One recording from the device the settings name; every sample of every
// block reaches the core, one step per 441 of them.
TEST(StationCapture, RecordsOnceAndHandsEverySampleToTheCore) {
  TFedStation fed;
  EXPECT_EQ(fed.Source->State(), TState::kStopped) << "before start-up";
  ASSERT_EQ(fed.Station->StartCapture(), TStation::TCaptureStart::kRecording);
  EXPECT_EQ(fed.Source->OpenCount(), 1);
  EXPECT_EQ(fed.Source->StartCount(), 1);
  EXPECT_EQ(fed.Source->State(), TState::kRunning);
  EXPECT_EQ(fed.Source->Feed(std::vector<float>(1000, 0.25f), 100), 1000u);
  EXPECT_EQ(fed.Station->Core().Samples().Written(), 1000u);
  EXPECT_EQ(fed.Station->Core().Steps(), 2u);
}

struct TFailureCase {
  const char* Name;
  TFeedSource::TScript Script;
  TAudioDevice Device;
  TStation::TCaptureStart Start;
};

class StationCaptureFailureTest : public testing::TestWithParam<TFailureCase> {};

// The default input must record at start-up; a device chosen by name (or a
// value that names none) may come later, and the recovery looks for it.
TEST_P(StationCaptureFailureTest, FailingDeviceRecordsNothing) {
  const TFailureCase& c = GetParam();
  TFedStation fed(c.Script, c.Device);
  EXPECT_EQ(fed.Station->StartCapture(), c.Start);
  EXPECT_NE(fed.Source->State(), TState::kRunning);
  EXPECT_EQ(fed.Source->Feed(Tone(9, 0.0, 2048)), 0u);
  EXPECT_EQ(fed.Station->Core().Steps(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Devices, StationCaptureFailureTest,
    testing::Values(
        TFailureCase{"NoSoundSystem", {.OpenWorks = false}, {}, TStation::TCaptureStart::kNoSoundSystem},
        TFailureCase{"NoInputDevice", {.CanRecord = false}, {}, TStation::TCaptureStart::kNoSoundSystem},
        TFailureCase{"StreamWontStart", {.StartWorks = false}, {}, TStation::TCaptureStart::kCannotRecord},
        TFailureCase{"NamedWithoutSoundSystem", {.OpenWorks = false}, kRadio, TStation::TCaptureStart::kNoSoundSystem},
        TFailureCase{
            "NamedDeviceMissing", {.CanRecord = false, .StartWorks = false}, kRadio, TStation::TCaptureStart::kWaiting},
        TFailureCase{"UnknownValue",
                     {.StartWorks = false},
                     {TAudioDevice::TKind::Unknown, "hw:1"},
                     TStation::TCaptureStart::kWaiting}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(StationCapture, NamedDeviceMissingAtStartRecordsOnceItIsThere) {
  TFedStation fed({.CanRecord = false, .StartWorks = false}, kRadio);
  ASSERT_EQ(fed.Station->StartCapture(), TStation::TCaptureStart::kWaiting);
  fed.Clock.Advance(2000);
  EXPECT_NE(fed.Source->State(), TState::kRunning) << "still missing";
  fed.Source->SetStartWorks(true);
  fed.Clock.Advance(2000);
  ASSERT_EQ(fed.Source->State(), TState::kRunning);
  EXPECT_EQ(fed.Source->Device(), kRadio);
  fed.Source->Feed(Tone(9, -6.0, 2048));
  EXPECT_NEAR(fed.Newest()[9], 0.5f, 0.01f);
}

// A device that went away, and the user chooses another: the new recording
// starts from silence, nothing of the old audio reaches its spectra.
TEST(StationCapture, ARestartDropsTheOldAudio) {
  TFedStation fed;
  ASSERT_EQ(fed.Station->StartCapture(), TStation::TCaptureStart::kRecording);
  fed.Source->Feed(Tone(9, -6.0, 2048));
  fed.Source->Vanish();
  EXPECT_EQ(fed.Source->State(), TState::kEnded);
  EXPECT_EQ(fed.Source->Feed(Tone(9, -6.0, 441)), 0u) << "an ended recording brings nothing";
  const TAudioDevice card{TAudioDevice::TKind::Alsa, "plughw:CARD=Device,DEV=0"};
  fed.Station->SwitchDevice(card);
  EXPECT_EQ(fed.Source->Device(), card);
  ASSERT_EQ(fed.Source->State(), TState::kRunning);
  fed.Source->FeedSilence(441);
  EXPECT_EQ(fed.Newest(), TFFTBlock{}) << "old audio dropped";
  fed.Source->Feed(Tone(31, -6.0, 1024 + 441));
  EXPECT_NEAR(fed.Newest()[31], 0.5f, 0.01f);
}

TEST(StationCapture, CloseStopsAndShutsTheSoundSystemDownOnce) {
  TFedStation fed;
  ASSERT_EQ(fed.Station->StartCapture(), TStation::TCaptureStart::kRecording);
  fed.Station->Close();
  EXPECT_EQ(fed.Source->State(), TState::kStopped);
  EXPECT_FALSE(fed.Source->Opened());
  fed.Station->Close();
  EXPECT_EQ(fed.Source->OpenCount(), 1);
  EXPECT_EQ(fed.Source->CloseCount(), 1);
}

// The capture thread wakes once a period, takes what the stream holds and
// hands it on; after a long delay its periods start afresh rather than
// catch up in a burst.
TEST(CaptureClockTest, WakesOnceAPeriodNeverSoonerThanHalfAPeriod) {
  constexpr std::int64_t ms = 1'000'000, T = 1000 * ms;  // T: some moment
  constexpr std::int64_t period = TPortAudioSource::kPeriodNs;
  static_assert(period == 10 * ms);
  const struct {
    const char* Name;
    std::int64_t Now, Previous, Next;
  } cases[] = {
      {"steady: one period after the last wake-up", T, T, T + period},
      {"woke a little late: the phase stays", T + 2 * ms, T, T + period},
      {"late by more than half a period: the next one", T + 6 * ms, T, T + 2 * period},
      {"late by two periods: never in the past", T + 25 * ms, T, T + 3 * period},
      {"a second late: afresh from now", T, T - 1000 * ms - 3 * ms, T + 7 * ms},
  };
  for (const auto& c : cases) EXPECT_EQ(TPortAudioSource::NextWake(c.Now, c.Previous) - T, c.Next - T) << c.Name;
}

// The sound card through PortAudio: on a machine without one every call
// must fail cleanly; with one, it records. Either way nothing hangs or crashes.
TEST(PortAudioSourceTest, RealDeviceEitherRecordsOrFailsCleanly) {
  TPortAudioSource source;
  EXPECT_EQ(source.State(), TState::kStopped);
  const bool opened = source.Open();
  EXPECT_FALSE(source.Start(nullptr, nullptr)) << "no handler, no recording";
  std::atomic<std::size_t> samples{0};
  const bool started = source.Start(
      [](const float*, std::size_t n, void* count) { *static_cast<std::atomic<std::size_t>*>(count) += n; }, &samples);
  if (!opened) {
    EXPECT_FALSE(started);
  }
  EXPECT_EQ(source.State(), started ? TState::kRunning : TState::kStopped);
  source.Stop();
  EXPECT_EQ(source.State(), TState::kStopped);
  const std::size_t stopped = samples;
  source.Close();
  source.Close();
  EXPECT_EQ(samples, stopped) << "no block after Stop";
  EXPECT_EQ(source.Open(), opened) << "the sound system comes up again";
  source.Close();
}

}  // namespace

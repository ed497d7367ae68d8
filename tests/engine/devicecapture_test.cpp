// Recording from sound inputs chosen by name, through the real PortAudio, ALSA
// and a private PulseAudio with the null sinks "radio" and "speakers". ALSA's
// configuration in the private home names the radio's monitor as an ALSA
// device, so both kinds of name reach the same source.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>

#include "audio/AudioDeviceList.h"
#include "audio/CaptureRecovery.h"
#include "audio/PortAudioSource.h"
#include "engine/AudioDevice.h"
#include "engine/VoxCore.h"
#include "platform/Timer.h"
#include "support/ManualClock.h"
#include "support/PrivateSoundServer.h"

namespace {

using namespace std::chrono_literals;
using TKind = TAudioDevice::TKind;
using TLines = std::vector<std::string>;

constexpr int kToneBin = 24;  // 1033.6 Hz
constexpr const char* kAsoundrc =
    "pcm.talmo_radio {\n"
    "  type pulse\n"
    "  device \"radio.monitor\"\n"
    "}\n";

TPrivateSoundServer* gServer = nullptr;

// The server and the environment pointing at it come before any test, so that
// ALSA reads the private configuration when it first loads one.
class TSoundServerEnvironment : public testing::Environment {
 public:
  void SetUp() override { server_ = std::make_unique<TPrivateSoundServer>(kAsoundrc), gServer = server_.get(); }
  void TearDown() override { gServer = nullptr, server_.reset(); }

 private:
  std::unique_ptr<TPrivateSoundServer> server_;
};
[[maybe_unused]] testing::Environment* const gEnvironment =
    testing::AddGlobalTestEnvironment(new TSoundServerEnvironment);

// Waits (with a bound) until the condition holds.
template <typename TCondition>
bool WaitFor(TCondition condition, std::chrono::milliseconds limit = 10s) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

// The program's capture path, recording from one device: the sound card's
// source hands its blocks to a VOX core on the capture thread.
struct TDeviceCapture {
  explicit TDeviceCapture(const TAudioDevice& device) {
    Source.SetDevice(device);
    if (Source.Open()) Started = Start();
  }
  ~TDeviceCapture() { Source.Close(); }

  static void Take(const float* samples, std::size_t count, void* core) {
    static_cast<TVoxCore*>(core)->TakeSamples(samples, count);
  }
  // A new recording, as the station starts one.
  bool Start() {
    Source.Stop();
    Core.StartRecording();
    return Source.Start(&Take, &Core);
  }

  bool Delivers() {
    const std::uint64_t before = Core.Steps();
    return WaitFor([&] { return Core.Steps() > before; });
  }

  // The strongest the tone's bin gets in the spectrum, looked at every 10 ms
  // while the tone plays into the sink.
  float PeakWhilePlaying(const std::string& sink) {
    auto player = gServer->Play(sink, kToneBin, 1.5, -6.0);
    float peak = 0;
    TFFTBlock spectrum{};
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (player->Running() && std::chrono::steady_clock::now() < deadline) {
      Core.TakeSpectrum(spectrum);
      peak = std::max(peak, spectrum[kToneBin]);
      std::this_thread::sleep_for(10ms);
    }
    EXPECT_EQ(player->Wait(5), 0) << "paplay into " << sink;
    return peak;
  }

  TVoxCore Core;  // before the source, whose thread feeds it
  TPortAudioSource Source;
  bool Started = false;
};

class DeviceCaptureTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!TPrivateSoundServer::Installed()) GTEST_SKIP() << gServer->Problem();
    ASSERT_TRUE(gServer->Running()) << gServer->Problem();
  }
};

TEST_F(DeviceCaptureTest, ListShowsTheDefaultThenTheServersSourcesWithTheirMonitors) {
  const std::vector<TAudioDeviceChoice> choices = ListAudioDevices();
  ASSERT_FALSE(choices.empty());
  EXPECT_EQ(choices.front().Value, "DEFAULT");
  const auto has = [&](const std::string& value) {
    return std::any_of(choices.begin(), choices.end(), [&](const auto& c) { return c.Value == value; });
  };
  for (const char* value : {"PULSE:radio.monitor", "PULSE:speakers.monitor", "PULSE:silence"})
    EXPECT_TRUE(has(value)) << value;
  EXPECT_FALSE(has("PULSE:radio")) << "a sink is no input";
}

// What --list-devices prints can be written into the settings as it stands.
TEST_F(DeviceCaptureTest, EveryListedValueParsesAndRecords) {
  for (const std::string& line : AudioDeviceListLines(ListAudioDevices())) {
    const std::string value = line.substr(0, line.find(' '));
    const TAudioDevice device = ParseAudioDevice(value);
    ASSERT_NE(device.Kind, TKind::Unknown) << line;
    TDeviceCapture recording(device);
    ASSERT_TRUE(recording.Started) << value;
    EXPECT_EQ(recording.Source.State(), TAudioSource::TState::kRunning) << value;
    EXPECT_TRUE(recording.Delivers()) << value;
  }
}

struct THearingCase {
  const char* Name;
  TAudioDevice Device;
};

class DeviceHearingTest : public DeviceCaptureTest, public testing::WithParamInterface<THearingCase> {};

TEST_P(DeviceHearingTest, RadioMonitorHearsWhatIsPlayedToRadioAndNothingPlayedToSpeakers) {
  TDeviceCapture recording(GetParam().Device);
  ASSERT_TRUE(recording.Started);
  ASSERT_TRUE(recording.Delivers());
  EXPECT_LT(recording.PeakWhilePlaying("speakers"), 0.01f);
  EXPECT_NEAR(recording.PeakWhilePlaying("radio"), 0.5f, 0.1f);
}

INSTANTIATE_TEST_SUITE_P(Names, DeviceHearingTest,
                         testing::Values(THearingCase{"PulseSource", {TKind::Pulse, "radio.monitor"}},
                                         THearingCase{"AlsaDevice", {TKind::Alsa, "talmo_radio"}}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(DeviceCaptureTest, DefaultInputIsTheServersDefaultSource) {
  TDeviceCapture recording(TAudioDevice{});
  ASSERT_TRUE(recording.Started);
  ASSERT_TRUE(recording.Delivers());
  EXPECT_NEAR(recording.PeakWhilePlaying("speakers"), 0.5f, 0.1f);
}

TEST_F(DeviceCaptureTest, MissingNamedDevicesWaitWithoutRecording) {
  for (const TAudioDevice& device :
       {TAudioDevice{TKind::Pulse, "nowhere.monitor"}, TAudioDevice{TKind::Alsa, "talmo_nowhere"}}) {
    TDeviceCapture recording(device);
    EXPECT_FALSE(recording.Started) << device.Name;
    EXPECT_FALSE(recording.Source.CanRecord()) << device.Name;
    EXPECT_EQ(recording.Source.State(), TAudioSource::TState::kStopped) << device.Name;
    EXPECT_FALSE(recording.Start()) << device.Name << ": tried again";
    EXPECT_EQ(recording.Core.Steps(), 0u) << device.Name;
  }
}

// A source that is not there at start-up is told once and looked for every
// two seconds; loaded later, it records; unloaded, it is told again.
TEST_F(DeviceCaptureTest, MissingSourceIsToldOnceAndRecordsWhenItsSinkIsLoaded) {
  TManualClock clock;
  TTimer timer{1000, false};
  const TAudioDevice later{TKind::Pulse, "later.monitor"};
  TDeviceCapture recording(later);
  TLines lines;
  TCaptureRecovery recovery(
      {recording.Source, [&] { return recording.Core.Steps(); }, [&] { return recording.Start(); }}, timer,
      [&](const std::string& line) { lines.push_back(line); });
  recovery.Start();
  const TLines missing{"Sound device PULSE:later.monitor not available"};
  EXPECT_EQ(lines, missing);
  clock.Advance(4000);
  EXPECT_EQ(lines, missing);

  std::vector<int> modules = gServer->LoadSink("later");
  ASSERT_FALSE(modules.empty());
  clock.Advance(2000);
  TLines expected{missing.front(), "Sound device PULSE:later.monitor is back"};
  EXPECT_EQ(lines, expected);
  ASSERT_TRUE(recording.Delivers());
  EXPECT_NEAR(recording.PeakWhilePlaying("later"), 0.5f, 0.1f);

  // The server would move the stream to its default source, the speakers'
  // monitor; the recording ends instead and hears nothing from there.
  ASSERT_TRUE(gServer->Unload(modules));
  ASSERT_TRUE(WaitFor([&] { return recording.Source.State() == TAudioSource::TState::kEnded; }))
      << "the stream ends with its source";
  const std::uint64_t steps = recording.Core.Steps();
  EXPECT_LT(recording.PeakWhilePlaying("speakers"), 0.01f);
  EXPECT_EQ(recording.Core.Steps(), steps) << "no step after the end";
  clock.Advance(1000);
  expected.push_back(missing.front());
  EXPECT_EQ(lines, expected);
  clock.Advance(4000);
  EXPECT_EQ(lines, expected) << "told once";

  modules = gServer->LoadSink("later");
  clock.Advance(2000);
  expected.push_back("Sound device PULSE:later.monitor is back");
  EXPECT_EQ(lines, expected);
  EXPECT_TRUE(recording.Delivers());
  gServer->Unload(modules);
}

}  // namespace

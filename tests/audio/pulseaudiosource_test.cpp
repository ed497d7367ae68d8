// Recording from a private PulseAudio (null sinks "radio" and "speakers",
// speakers the default) through libpulse: the source hands on the server's
// audio in fragments of one VOX step and reports the stream's latency; a
// named source that goes ends the recording rather than let the server move
// it elsewhere; sources and servers that are not there do not start. The
// program's input takes this way for the server's sources and, while a
// server answers, for the default input; ALSA devices go through PortAudio.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "audio/PulseAudioSource.h"
#include "audio/SoundInput.h"
#include "support/PrivateSoundServer.h"

namespace {

using namespace std::chrono_literals;
using TKind = TAudioDevice::TKind;

constexpr int kToneBin = 24;  // 1033.6 Hz
// ALSA's name for the radio's monitor, through ALSA's pulse plugin.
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

template <typename TCondition>
bool WaitFor(TCondition condition, std::chrono::milliseconds limit = 10s) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

// What the handler was given, read from the test's thread.
struct TReceived {
  std::atomic<std::uint64_t> Frames{0};
  std::atomic<std::uint64_t> Blocks{0};
  // Blocks longer than the fragment asked for.
  std::atomic<std::uint64_t> Oversized{0};
  std::atomic<float> Peak{0};

  static void Take(const float* samples, std::size_t count, void* self) {
    auto* received = static_cast<TReceived*>(self);
    float peak = received->Peak.load(std::memory_order_relaxed);
    for (std::size_t i = 0; i < count; ++i) peak = std::max(peak, std::abs(samples[i]));
    received->Peak.store(peak, std::memory_order_relaxed);
    received->Blocks.fetch_add(1, std::memory_order_relaxed);
    if (count > TPulseAudioSource::kFragmentFrames) received->Oversized.fetch_add(1, std::memory_order_relaxed);
    received->Frames.fetch_add(count, std::memory_order_release);
  }

  bool Flows() {
    const std::uint64_t before = Frames.load(std::memory_order_acquire);
    return WaitFor([&] { return Frames.load(std::memory_order_acquire) > before; });
  }

  // The peak of what comes while a tone plays into the sink.
  float PeakWhilePlaying(const std::string& sink) {
    Peak.store(0);
    auto player = gServer->Play(sink, kToneBin, 1.0, -6.0);
    EXPECT_EQ(player->Wait(10), 0) << "paplay into " << sink;
    std::this_thread::sleep_for(200ms);  // the tone's end passes the server
    return Peak.load();
  }
};

// The media names of the server's capture streams.
std::string CaptureStreams() { return RunProgram({"pactl", "list", "source-outputs"}).Output; }

class PulseAudioSourceTest : public testing::Test {
 protected:
  void SetUp() override {
    if (!TPrivateSoundServer::Installed()) GTEST_SKIP() << gServer->Problem();
    ASSERT_TRUE(gServer->Running()) << gServer->Problem();
    ASSERT_TRUE(source_.Open());
  }

  TPulseAudioSource source_;
  TReceived received_;
};

TEST_F(PulseAudioSourceTest, RecordsTheNamedSourceInStepsAndReportsItsLatency) {
  source_.SetDevice({TKind::Pulse, "radio.monitor"});
  EXPECT_TRUE(source_.CanRecord());
  EXPECT_EQ(source_.LatencyNs(), 0) << "nothing records yet";
  ASSERT_TRUE(source_.Start(&TReceived::Take, &received_));
  EXPECT_EQ(source_.State(), TAudioSource::TState::kRunning);
  ASSERT_TRUE(received_.Flows());

  EXPECT_NEAR(received_.PeakWhilePlaying("radio"), 0.5f, 0.1f);
  EXPECT_LT(received_.PeakWhilePlaying("speakers"), 0.01f);
  // The server sends a fragment as soon as one step of audio is there.
  EXPECT_GT(received_.Blocks.load(), 100u);
  EXPECT_LE(received_.Oversized.load(), received_.Blocks.load() / 10) << "blocks longer than one step";
  EXPECT_GT(source_.LatencyNs(), 0);
  EXPECT_LT(source_.LatencyNs(), std::chrono::nanoseconds(500ms).count());

  source_.Stop();
  EXPECT_EQ(source_.State(), TAudioSource::TState::kStopped);
  EXPECT_EQ(source_.LatencyNs(), 0);
  const std::uint64_t frames = received_.Frames.load();
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(received_.Frames.load(), frames) << "the handler was called after Stop";
}

TEST_F(PulseAudioSourceTest, DefaultRecordsTheServersDefaultSource) {
  source_.SetDevice(TAudioDevice{});
  EXPECT_TRUE(source_.CanRecord());
  ASSERT_TRUE(source_.Start(&TReceived::Take, &received_));
  ASSERT_TRUE(received_.Flows());
  EXPECT_NEAR(received_.PeakWhilePlaying("speakers"), 0.5f, 0.1f);
  EXPECT_LT(received_.PeakWhilePlaying("radio"), 0.01f);
}

// The server would move the stream to its default source, the speakers'
// monitor; the recording ends instead and hears nothing from there.
TEST_F(PulseAudioSourceTest, NamedSourceThatGoesEndsTheRecording) {
  const std::vector<int> modules = gServer->LoadSink("later");
  ASSERT_FALSE(modules.empty());
  source_.SetDevice({TKind::Pulse, "later.monitor"});
  ASSERT_TRUE(source_.Start(&TReceived::Take, &received_));
  ASSERT_TRUE(received_.Flows());

  ASSERT_TRUE(gServer->Unload(modules));
  ASSERT_TRUE(WaitFor([&] { return source_.State() == TAudioSource::TState::kEnded; }));
  const std::uint64_t frames = received_.Frames.load();
  EXPECT_LT(received_.PeakWhilePlaying("speakers"), 0.01f);
  EXPECT_EQ(received_.Frames.load(), frames);
  EXPECT_FALSE(source_.CanRecord());
}

struct TRefusal {
  const char* Name;
  TAudioDevice Device;
  const char* Server;  // PULSE_SERVER for the case; empty: the private one
};

class PulseAudioSourceRefusalTest : public PulseAudioSourceTest, public testing::WithParamInterface<TRefusal> {
 protected:
  void SetUp() override {
    PulseAudioSourceTest::SetUp();
    if (*GetParam().Server) {
      saved_ = std::getenv("PULSE_SERVER");
      setenv("PULSE_SERVER", GetParam().Server, 1);
    }
  }
  void TearDown() override {
    if (*GetParam().Server) setenv("PULSE_SERVER", saved_.c_str(), 1);
  }

 private:
  std::string saved_;
};

TEST_P(PulseAudioSourceRefusalTest, DoesNotStart) {
  source_.SetDevice(GetParam().Device);
  EXPECT_FALSE(source_.CanRecord());
  EXPECT_FALSE(source_.Start(&TReceived::Take, &received_));
  EXPECT_EQ(source_.State(), TAudioSource::TState::kStopped);
  EXPECT_EQ(std::string(GetParam().Server).empty(), TPulseAudioSource::ServerAnswers());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PulseAudioSourceRefusalTest,
    testing::Values(TRefusal{"MissingSource", {TKind::Pulse, "nowhere.monitor"}, ""},
                    TRefusal{"SinkIsNoSource", {TKind::Pulse, "radio"}, ""},
                    TRefusal{"AlsaDevice", {TKind::Alsa, "talmo_radio"}, ""},
                    TRefusal{"NoServerForTheDefault", {}, "unix:/nonexistent/talmo.sock"},
                    TRefusal{"NoServerForASource", {TKind::Pulse, "radio.monitor"}, "unix:/nonexistent/talmo.sock"}),
    [](const auto& info) { return std::string(info.param.Name); });

// The program's input: which way each kind of device takes, told by the
// stream the server sees (libpulse's is ours, "VOX input"; ALSA's pulse
// plugin makes "ALSA Capture").
struct TWay {
  const char* Name;
  TAudioDevice Device;
  const char* Stream;
  const char* Hearing;  // the sink whose tone it hears
};

class SoundInputWayTest : public testing::TestWithParam<TWay> {
 protected:
  void SetUp() override {
    if (!TPrivateSoundServer::Installed()) GTEST_SKIP() << gServer->Problem();
    ASSERT_TRUE(gServer->Running()) << gServer->Problem();
  }
};

TEST_P(SoundInputWayTest, TakesTheWayForTheDevice) {
  TSoundInput input;
  TReceived received;
  ASSERT_TRUE(input.Open());
  input.SetDevice(GetParam().Device);
  EXPECT_TRUE(input.CanRecord());
  ASSERT_TRUE(input.Start(&TReceived::Take, &received));
  EXPECT_EQ(input.State(), TAudioSource::TState::kRunning);
  ASSERT_TRUE(received.Flows());
  EXPECT_NE(CaptureStreams().find(std::string("media.name = \"") + GetParam().Stream + "\""), std::string::npos)
      << CaptureStreams();
  EXPECT_NEAR(received.PeakWhilePlaying(GetParam().Hearing), 0.5f, 0.1f);
  input.Stop();
  EXPECT_EQ(input.State(), TAudioSource::TState::kStopped);
}

INSTANTIATE_TEST_SUITE_P(Devices, SoundInputWayTest,
                         testing::Values(TWay{"ServerSource", {TKind::Pulse, "radio.monitor"}, "VOX input", "radio"},
                                         TWay{"DefaultWithAServer", {}, "VOX input", "speakers"},
                                         TWay{"AlsaDevice", {TKind::Alsa, "talmo_radio"}, "ALSA Capture", "radio"}),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace

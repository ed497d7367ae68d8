// The live station and the replay take their decisions on the same steps.
// The station runs as the program runs it (its keying thread and trace writer
// on their own threads), its audio delivered at the sound card's pace from a
// thread of its own in blocks of uneven sizes; the very samples it stepped on,
// replayed, must key and release at the same step numbers. A second live run
// while busy loops load every core must do the same, with one trace line for
// every step: the audio is the clock, so a late thread may delay a decision
// but never move it to another step or lose a step.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <memory>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "replay/Recording.h"
#include "replay/ReplayRun.h"
#include "station/Station.h"
#include "support/BorrowedOutput.h"
#include "support/EventLoopWait.h"
#include "support/FeedSource.h"
#include "support/RecordingOutput.h"
#include "support/ScratchFolder.h"

namespace {

constexpr double kRate = TVoxCore::kSampleRate;
constexpr int kThreshold = 12;
constexpr unsigned kHangMs = 600;  // DELAY=30: 30 steps of 20 ms

struct TBurst {
  double StartS;
  double EndS;
  double FrequencyHz;  // 0: noise
  double Amplitude;
};

// Bursts of tone and of noise at several levels, one too quiet to key, with
// gaps longer than the hang time and the smoothing, over 8.5 s.
std::vector<float> Audio() {
  const TBurst bursts[] = {{0.5, 1.1, 1000, 0.5}, {2.8, 3.2, 700, 0.6}, {4.8, 5.6, 2000, 0.004}, {6.5, 6.9, 0, 0.3}};
  std::vector<float> samples(static_cast<std::size_t>(8.5 * kRate), 0.0F);
  std::uint32_t noise = 12345;
  for (const TBurst& b : bursts) {
    for (auto i = static_cast<std::size_t>(b.StartS * kRate); i < static_cast<std::size_t>(b.EndS * kRate); ++i) {
      double v = 0;
      if (b.FrequencyHz > 0) {
        v = std::sin(2 * std::numbers::pi * b.FrequencyHz * double(i) / kRate);
      } else {
        noise = noise * 1664525U + 1013904223U;
        v = double(noise) / 2147483648.0 - 1.0;
      }
      samples[i] = static_cast<float>(b.Amplitude * v);
    }
  }
  return samples;
}

struct TEdges {
  std::vector<std::uint64_t> Keyed;
  std::vector<std::uint64_t> Released;
};

class TEdgeListener : public TVoxListener {
 public:
  void VoxEvent(const TVoxEventRecord& record) override {
    if (record.Event == TVoxEvent::kKeyed) Edges.Keyed.push_back(record.Step);
    if (record.Event == TVoxEvent::kReleased) Edges.Released.push_back(record.Step);
  }
  TEdges Edges;
};

// Busy loops at normal priority on every core while it lives.
class TLoad {
 public:
  TLoad() {
    const unsigned cores = std::max(2U, std::thread::hardware_concurrency());
    for (unsigned i = 0; i < cores; ++i) {
      threads_.emplace_back([this] {
        std::uint64_t spins = 0;
        while (!stop_.load(std::memory_order_relaxed)) ++spins;
        spun_.fetch_add(spins);
      });
    }
  }
  ~TLoad() {
    stop_ = true;
    for (auto& t : threads_) t.join();
  }
  TLoad(const TLoad&) = delete;
  TLoad& operator=(const TLoad&) = delete;

 private:
  std::atomic<bool> stop_{false};
  std::atomic<std::uint64_t> spun_{0};
  std::vector<std::thread> threads_;
};

struct TLiveRun {
  TEdges Edges;
  std::uint64_t Steps = 0;
  std::size_t TraceLines = 0;
};

std::size_t CountStepLines(const std::string& path) {
  std::ifstream in(path);
  std::size_t lines = 0;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();  // lines end in CR LF
    // A step's line is its time stamp and seven dashes; the parameter block's
    // rules are longer.
    if (line.size() >= 8 && line.compare(line.size() - 8, 8, " -------") == 0) ++lines;
  }
  return lines;
}

// The station as the program runs it, the samples delivered in real time.
TLiveRun RunLive(const std::vector<float>& samples, const TScratchFolder& folder, const std::string& name) {
  const std::string settings = folder / (name + ".INI");
  const std::string log = folder / (name + ".Log");
  PutFileText(settings, "[SETTINGS]\r\nGAIN=" + std::to_string(kThreshold) + "\r\nDELAY=30\r\nTRACE=YES\r\n");
  auto source = std::make_unique<TFeedSource>();
  TFeedSource& feed = *source;
  TRecordingOutput output;
  TEdgeListener listener;
  TLiveRun run;
  {
    TStation station(std::move(source), TStation::TThreads::kOwn);
    station.ReadSettings(TSettingsSource{.Path = settings, .Problem = {}}, log, {});
    station.AddListener(listener);
    station.OpenOutput(std::make_unique<TBorrowedOutput>(output));
    EXPECT_EQ(station.StartCapture(), TStation::TCaptureStart::kRecording);
    EXPECT_EQ(station.Core().HangTimeMs(), kHangMs);

    // The sound card's thread: uneven blocks, each when its last sample is due.
    std::atomic<bool> fed{false};
    std::thread card([&] {
      const std::size_t blockSizes[] = {256, 441, 1024, 100, 3000, 7};
      const auto start = std::chrono::steady_clock::now();
      std::size_t at = 0;
      for (std::size_t n = 0; at < samples.size(); ++n) {
        const std::size_t count = std::min(blockSizes[n % std::size(blockSizes)], samples.size() - at);
        std::this_thread::sleep_until(
            start + std::chrono::microseconds(static_cast<std::int64_t>(double(at + count) * 1e6 / kRate)));
        feed.Feed(std::span<const float>(samples).subspan(at, count), count);
        at += count;
      }
      fed = true;
    });
    EXPECT_TRUE(ProcessEventsUntil([&] { return fed.load(); }, 60000));
    card.join();
    // The last release is a hang time after the last burst: all within the audio.
    station.DeliverEvents();
    run.Steps = station.Core().Steps();
    station.RemoveListener(listener);
    station.StopKeying();
    station.Close();
  }
  run.Edges = listener.Edges;
  run.TraceLines = CountStepLines(log);
  return run;
}

// The replay's steps on the same samples: a key at the first keyed step of a
// span, a release at the first step after it.
TEdges Replay(const std::vector<float>& samples) {
  TReplayRunSettings settings;
  settings.Threshold = kThreshold;
  settings.HangTimeMs = kHangMs;
  const TTickTrace trace = RunReplay(TRecording("live", std::make_shared<const std::vector<float>>(samples)), settings);
  TEdges edges;
  bool keyed = false;
  for (const TTickRecord& tick : trace.Records()) {
    const auto step = static_cast<std::uint64_t>(std::lround(tick.TimeS * TVoxCore::kStepsPerSecond));
    if (tick.Keyed && !keyed) edges.Keyed.push_back(step);
    if (!tick.Keyed && keyed) edges.Released.push_back(step);
    keyed = tick.Keyed;
  }
  return edges;
}

TEST(LiveAndReplay, KeyAndReleaseOnTheSameStepsUnloadedAndUnderLoad) {
  const std::vector<float> samples = Audio();
  const std::uint64_t steps = samples.size() / TVoxCore::kStepSamples;
  TScratchFolder folder;

  const TEdges replayed = Replay(samples);
  // The loud bursts key, the quiet one does not: a run that keyed on
  // nothing, or on everything, would agree trivially.
  ASSERT_EQ(replayed.Keyed.size(), 3U) << testing::PrintToString(replayed.Keyed);
  ASSERT_EQ(replayed.Released.size(), 3U);

  const TLiveRun quiet = RunLive(samples, folder, "quiet");
  EXPECT_EQ(quiet.Steps, steps);
  EXPECT_EQ(quiet.TraceLines, steps);
  EXPECT_EQ(quiet.Edges.Keyed, replayed.Keyed);
  EXPECT_EQ(quiet.Edges.Released, replayed.Released);

  TLiveRun loaded;
  {
    TLoad load;
    loaded = RunLive(samples, folder, "loaded");
  }
  EXPECT_EQ(loaded.Steps, steps);
  EXPECT_EQ(loaded.TraceLines, steps);
  EXPECT_EQ(loaded.Edges.Keyed, quiet.Edges.Keyed);
  EXPECT_EQ(loaded.Edges.Released, quiet.Edges.Released);
}

}  // namespace

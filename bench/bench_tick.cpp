// One VOX step as the program runs it on the capture thread (a block of 441
// samples through the station's block handler into the ring, the spectrum of
// the newest 1024, level, trigger and hang time; tracing off), the step with
// one frame of the window's controls after it (spectrum and level bar, on the
// main thread), the bare spectrum of 1024 samples in the same run for
// comparison, and the heap allocations a step makes.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <numbers>
#include <vector>

#include "controls/BandSlider.h"
#include "controls/Lamp.h"
#include "controls/SpectrumView.h"
#include "engine/AudioSource.h"
#include "engine/SpectrumAnalyzer.h"
#include "engine/VoxCore.h"
#include "shell/VoxPanel.h"
#include "station/Station.h"

namespace {

std::atomic<long> gAllocations{0};

// Samples arrive when the benchmark pushes them, through the block handler
// the station gives every source.
class TPushedSource final : public TAudioSource {
 public:
  bool Open() override { return true; }
  void Close() override { Stop(); }
  bool CanRecord() override { return true; }
  bool Start(TBlockHandler handler, void* context) override {
    handler_ = handler;
    context_ = context;
    return true;
  }
  void Stop() override { handler_ = nullptr; }
  TState State() override { return handler_ ? TState::kRunning : TState::kStopped; }
  void Push(const std::vector<float>& block) { handler_(block.data(), block.size(), context_); }

 private:
  TBlockHandler handler_ = nullptr;
  void* context_ = nullptr;
};

// A -6 dBFS tone on FFT bin 9: loud enough to key at the default threshold.
std::vector<float> Tone(std::size_t count) {
  std::vector<float> samples(count);
  for (std::size_t n = 0; n < count; ++n)
    samples[n] = 0.5f * float(std::sin(2.0 * std::numbers::pi * 9.0 * double(n) / 1024.0));
  return samples;
}

// The window's parts around one step: a station on a pushed source, without
// a keying output (it would have nowhere to go) and without threads of its
// own, and the controls bound to it.
struct TStepRig {
  TStepRig() {
    Threshold.setMaximum(100);
    Threshold.setValue(10);
    Delay.setMaximum(100);
    Delay.setValue(50);
    Spectrum.setGeometry(0, 8, 161, 137);
    Led.setGeometry(132, 152, 30, 29);
    Spectrum.BackColor = Qt::black;
    Spectrum.BinStep = 2;
    Spectrum.MaxBarHeight = 300;
    Spectrum.BarColor = Qt::cyan;
    Spectrum.BarWidth = 3;
    Spectrum.PeakColor = Qt::red;
    Spectrum.DrawStyle = 1;
    Panel.Spectrum = &Spectrum;
    Panel.Bind(Station);
    Panel.FrameClock().SetEnabled(false);  // the benchmark shows the frames itself
    Station.StartCapture();
    for (int i = 0; i < 100; ++i) Source->Push(StepOfTone);  // a filled ring, keyed, bars up
  }
  ~TStepRig() { Station.RemoveListener(Panel); }

  std::vector<float> StepOfTone = Tone(TVoxCore::kStepSamples);
  TPushedSource* Source = new TPushedSource;  // owned by the station
  TStation Station{std::unique_ptr<TAudioSource>(Source), TStation::TThreads::kCallerDriven};
  TBandSlider Threshold, Delay;
  TLamp Led;
  TSpectrumView Spectrum;
  TVoxPanel Panel{{Threshold, Delay, Led}};
};

void BM_BareSpectrum(benchmark::State& state) {
  TSpectrumAnalyzer analyzer;
  const std::vector<float> frame = Tone(TSpectrumAnalyzer::kFrameSize);
  TFFTBlock spectrum{};
  for (auto _ : state) {
    analyzer.Analyze(frame.data(), spectrum);
    benchmark::DoNotOptimize(spectrum);
  }
}
BENCHMARK(BM_BareSpectrum);

void BM_Step(benchmark::State& state) {
  TStepRig rig;
  const long before = gAllocations.load();
  for (auto _ : state) rig.Source->Push(rig.StepOfTone);
  state.counters["allocs_per_step"] =
      benchmark::Counter(double(gAllocations.load() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_Step);

void BM_StepAndFrame(benchmark::State& state) {
  TStepRig rig;
  for (auto _ : state) {
    rig.Source->Push(rig.StepOfTone);
    rig.Panel.ShowFrame();
  }
}
BENCHMARK(BM_StepAndFrame);

}  // namespace

void* operator new(std::size_t size) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
}

// The audio thread's share of a step: a captured block into the ring by
// sample number, the newest 1024 samples out of it, and their spectrum.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "engine/SampleRing.h"
#include "engine/SpectrumAnalyzer.h"
#include "engine/VoxCore.h"

namespace {

std::vector<float> Tone(std::size_t count) {
  std::vector<float> samples(count);
  for (std::size_t n = 0; n < count; ++n)
    samples[n] = 0.5f * float(std::sin(2.0 * std::numbers::pi * 9.0 * double(n) / 1024.0));
  return samples;
}

// newSamples are written into the ring, then the newest 1024 are analysed.
void SpectrumAfterWriting(benchmark::State& state, std::size_t newSamples) {
  TSampleRing ring(TVoxCore::kRingSamples);
  TSpectrumAnalyzer analyzer;
  const std::vector<float> block = Tone(newSamples);
  std::array<float, TSpectrumAnalyzer::kFrameSize> frame{};
  TFFTBlock spectrum{};
  for (auto _ : state) {
    ring.Write(block.data(), block.size());
    const std::uint64_t written = ring.Written();
    if (written >= frame.size()) ring.Read(written - frame.size(), frame.data(), frame.size());
    analyzer.Analyze(frame.data(), spectrum);
    benchmark::DoNotOptimize(spectrum);
  }
}

// One step: a step's worth of new samples, then its spectrum.
void BM_StepSpectrumFromRing(benchmark::State& state) { SpectrumAfterWriting(state, TVoxCore::kStepSamples); }
BENCHMARK(BM_StepSpectrumFromRing);

// The worst case: a block as large as the ring, after the capture thread was held up.
void BM_StepSpectrumAfterAFullRing(benchmark::State& state) { SpectrumAfterWriting(state, TVoxCore::kRingSamples); }
BENCHMARK(BM_StepSpectrumAfterAFullRing);

}  // namespace

BENCHMARK_MAIN();

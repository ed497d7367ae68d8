// Cost of one spectrum frame (a frame of the window draws one) and of one lamp paint.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <cmath>

#include "controls/Lamp.h"
#include "controls/SpectrumView.h"
#include "engine/Spectrum.h"

namespace {

// The main window's settings for the display.
void ProgramSettings(TSpectrumView& s) {
  s.BackColor = Qt::black;
  s.BinStep = 2;
  s.MaxBarHeight = 300;
  s.BarColor = Qt::cyan;
  s.BarWidth = 3;
  s.PeakColor = Qt::red;
  s.ShowPeaks = true;
  s.BarFall = 3;
  s.PeakFall = 1;
  s.DrawStyle = 1;
}

// Two alternating spectra, so bars rise, fall and peaks drift as with speech.
void Spectra(TFFTBlock& loud, TFFTBlock& quiet) {
  for (int i = 0; i < kSpectrumSize; ++i) {
    loud[i] = 0.3f * std::fabs(std::sin(i * 0.07f)) + 0.05f;
    quiet[i] = 0.1f * std::fabs(std::cos(i * 0.05f));
  }
}

void BM_SpectrumDraw(benchmark::State& state) {
  TSpectrumView spectrum;
  spectrum.resize(161, 137);
  ProgramSettings(spectrum);
  TFFTBlock loud{}, quiet{};
  Spectra(loud, quiet);
  bool flip = false;
  for (auto _ : state) {
    spectrum.Draw(flip ? loud : quiet, 5, -5);
    flip = !flip;
  }
  benchmark::DoNotOptimize(spectrum.BarLevels);
}
BENCHMARK(BM_SpectrumDraw);

void BM_LampPaint(benchmark::State& state) {
  TLamp led;
  led.resize(30, 29);
  led.SetStyle(TLampStyle::kGradientShortSide);
  led.SetRadius(3);
  led.SetColor1(Qt::darkGreen);
  led.SetColor2(Qt::green);
  led.SetOn(true);
  for (auto _ : state) led.Paint();
  benchmark::DoNotOptimize(led.PaintCount());
}
BENCHMARK(BM_LampPaint);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

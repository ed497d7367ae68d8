#pragma once
// The spectrum of 1024 samples: a Hann window and one real FFT through an
// FFTW plan made once, scaled as single-sided amplitudes so that a full-scale
// sine centred on bin k reads 1.0 at entry k.
//
// Construct it where planning may take its time (FFTW's planner is not
// thread-safe); Analyze allocates nothing and takes no lock, so it runs on
// the audio thread at every step.

#include <fftw3.h>

#include <array>
#include <cstddef>

#include "engine/Spectrum.h"

class TSpectrumAnalyzer {
 public:
  static constexpr std::size_t kFrameSize = 1024;

  TSpectrumAnalyzer();
  ~TSpectrumAnalyzer();
  TSpectrumAnalyzer(const TSpectrumAnalyzer&) = delete;
  TSpectrumAnalyzer& operator=(const TSpectrumAnalyzer&) = delete;

  // frame: kFrameSize samples, oldest first.
  void Analyze(const float* frame, TFFTBlock& out) noexcept;

 private:
  std::array<float, kFrameSize> window_{};
  float* fftInput_;
  fftwf_complex* fftOutput_;
  fftwf_plan plan_;
};

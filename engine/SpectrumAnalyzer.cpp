/*
 * Builds one FFTW real-to-complex plan and a periodic Hann window when constructed. Each Analyze
 * multiplies a frame by the window into the plan's input buffer, runs the plan, and writes the
 * scaled magnitudes of bins 0..511.
 */
#include "engine/SpectrumAnalyzer.h"

#include <cmath>
#include <numbers>
#include <stdexcept>

namespace {
// The periodic Hann window sums to N/2, so 2·|X_k|/Σw is |X_k|/256.
constexpr float kAmplitudeScale = 2.0f / (TSpectrumAnalyzer::kFrameSize / 2);
static_assert(kSpectrumSize == TSpectrumAnalyzer::kFrameSize / 2 + 1);
}  // namespace

TSpectrumAnalyzer::TSpectrumAnalyzer()
    : fftInput_(fftwf_alloc_real(kFrameSize)), fftOutput_(fftwf_alloc_complex(kSpectrumSize)), plan_(nullptr) {
  // FFTW_ESTIMATE picks a plan without timing trial transforms, so construction stays quick.
  if (fftInput_ && fftOutput_) plan_ = fftwf_plan_dft_r2c_1d(int(kFrameSize), fftInput_, fftOutput_, FFTW_ESTIMATE);
  // The buffers are freed here because a constructor that throws never reaches the destructor.
  if (!plan_) {
    fftwf_free(fftOutput_);
    fftwf_free(fftInput_);
    throw std::runtime_error("Can not prepare the spectrum analysis");
  }
  for (std::size_t n = 0; n < kFrameSize; ++n)
    window_[n] = float(0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * double(n) / double(kFrameSize)));
}

TSpectrumAnalyzer::~TSpectrumAnalyzer() {
  fftwf_destroy_plan(plan_);
  fftwf_free(fftOutput_);
  fftwf_free(fftInput_);
}

void TSpectrumAnalyzer::Analyze(const float* frame, TFFTBlock& out) noexcept {
  for (std::size_t n = 0; n < kFrameSize; ++n) fftInput_[n] = window_[n] * frame[n];
  fftwf_execute(plan_);
  for (std::size_t k = 0; k + 1 < kSpectrumSize; ++k)
    out[k] = std::sqrt(fftOutput_[k][0] * fftOutput_[k][0] + fftOutput_[k][1] * fftOutput_[k][1]) * kAmplitudeScale;
  out[kSpectrumSize - 1] = 0.0f;
}

#pragma once
// One spectrum of the captured audio: entries 0..511 are the magnitudes of a
// 1024-point FFT of the newest samples, entry 512 is always 0. The level and
// the display read entries 5 + i × bin step.

#include <array>

inline constexpr int kSpectrumSize = 513;
using TFFTBlock = std::array<float, kSpectrumSize>;

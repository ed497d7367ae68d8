#pragma once
// A sine as the spectrum analyser shows it, for tests that feed the core
// spectra directly: its peak entry and half of it on each side.

#include <cstddef>

#include "engine/Spectrum.h"

inline TFFTBlock SineSpectrum(int entry, float peak) {
  TFFTBlock block{};
  block[std::size_t(entry)] = peak;
  block[std::size_t(entry - 1)] = peak / 2;
  block[std::size_t(entry + 1)] = peak / 2;
  return block;
}

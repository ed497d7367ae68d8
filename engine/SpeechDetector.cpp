#include "engine/SpeechDetector.h"

#include <algorithm>
#include <cmath>

namespace {
// A full-scale sine's power summed over the band, whatever its frequency:
// the Hann window gives its peak entry 1.0 and the two beside it 0.5 each.
constexpr double kFullScaleSinePower = 1.5;
}  // namespace

double SpeechBandDb(const TFFTBlock& spectrum) {
  double power = 0;
  for (int k = kFirstBandEntry; k <= kLastBandEntry; ++k) {
    const double v = spectrum[static_cast<std::size_t>(k)];
    power += v * v;
  }
  // A NaN or infinite value from a broken driver must not stick in the floor.
  if (!std::isfinite(power) || power <= 0) return kSilenceDb;
  return std::max(kSilenceDb, 10.0 * std::log10(power / kFullScaleSinePower));
}

void TNoiseFloor::Follow(double bandDb) noexcept {
  if (!known_ || bandDb < floorDb_)
    floorDb_ = bandDb;
  else
    floorDb_ = std::min(bandDb, floorDb_ + kRiseDbPerStep);
  known_ = true;
  floorDb_ = std::max(floorDb_, kLowestFloorDb);
}

bool TSpeechDetector::Step(const TFFTBlock& spectrum, double neededDb) noexcept {
  bandDb_ = SpeechBandDb(spectrum);
  // The first step of a recording has no floor yet: it is its own.
  if (!floor_.Known()) floor_.Follow(bandDb_);
  const double aboveDb = bandDb_ - FloorDb();
  if (open_) {
    open_ = aboveDb >= neededDb / 2;
    stepsAbove_ = 0;
  } else {
    stepsAbove_ = aboveDb >= neededDb ? stepsAbove_ + 1 : 0;
    open_ = stepsAbove_ >= kConfirmSteps;
  }
  floor_.Follow(bandDb_);
  return open_;
}

void TSpeechDetector::Reset() noexcept {
  bandDb_ = kSilenceDb;
  floor_.Reset();
  open_ = false;
  stepsAbove_ = 0;
}

double TBandExcess::Step(const TFFTBlock& spectrum) noexcept {
  const double bandDb = SpeechBandDb(spectrum);
  if (!floor_.Known()) floor_.Follow(bandDb);
  const double aboveDb = std::max(0.0, bandDb - floor_.Db());
  floor_.Follow(bandDb);
  return aboveDb;
}

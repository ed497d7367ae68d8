#pragma once
// The speech detector: keys on a voice, not on a fan.
//
// The level meter compares one level of the whole spectrum with a fixed
// threshold, so no threshold keys quiet speech and ignores a fan. This
// detector looks at the speech band alone, keeps a noise floor under it and
// keys when the band stands a margin above that floor:
//
//  - band level: the power of the spectrum entries 12..69 (517 to 2972 Hz at
//    1024 points and 44.1 kHz), in dBFS, where a full-scale sine in the band
//    reads 0 (the Hann window spreads a sine's power over three entries, 1.5
//    times its peak bin's). The band starts above 500 Hz, as radios' VOX
//    filters do, to leave out the strong low harmonics of mains hum (of
//    50 Hz up to the 9th, 450 Hz); the formants that carry speech lie above;
//  - floor: falls at once to a band level below it and rises by 0.05 dB a
//    step (5 dB/s) while the band stands above it, so a steady fan, hum or
//    hiss becomes the floor within seconds, while speech, which dips between
//    its syllables and words, keeps it down. It never goes below -70 dBFS,
//    a quiet sound card's own hiss, so a silent input does not make every
//    breath speech;
//  - open: once the band has stood the margin above the floor for 4 steps in
//    a row (40 ms; a key click lasts at most three steps in the 23 ms frame),
//    closed again when it falls below half the margin (the hysteresis).
//
// The anti-VOX adds its own level to the margin needed to open and to stay
// open: while the station's receiver plays, speech must rise that much more.
//
// Plain members only: a step allocates nothing, locks nothing and makes no
// blocking call; it runs on the audio thread.

#include "engine/Spectrum.h"

enum class TDetector { kLevel, kSpeech };

inline constexpr int kFirstBandEntry = 12;  // 517 Hz
inline constexpr int kLastBandEntry = 69;   // 2972 Hz
inline constexpr double kSilenceDb = -120.0;

// The speech band's level of one spectrum in dBFS, at least kSilenceDb.
double SpeechBandDb(const TFFTBlock& spectrum);

// The floor under a band level: falls at once, rises slowly, never below kLowestFloorDb.
class TNoiseFloor {
 public:
  static constexpr double kLowestFloorDb = -70.0;
  static constexpr double kRiseDbPerStep = 0.05;

  // Follows one step's band level; the first step after a reset is the floor.
  void Follow(double bandDb) noexcept;
  double Db() const noexcept { return floorDb_; }
  bool Known() const noexcept { return known_; }
  void Reset() noexcept { known_ = false; }

 private:
  double floorDb_ = kLowestFloorDb;
  bool known_ = false;
};

class TSpeechDetector {
 public:
  static constexpr int kConfirmSteps = 4;
  static constexpr int kDefaultMarginDb = 12;

  // One step: the band level of spectrum is compared with the floor as it
  // stood, then the floor follows it. neededDb: the margin plus the
  // anti-VOX's level. Answers whether the detector is open after the step.
  bool Step(const TFFTBlock& spectrum, double neededDb) noexcept;

  double BandDb() const noexcept { return bandDb_; }
  double FloorDb() const noexcept { return floor_.Db(); }
  bool Open() const noexcept { return open_; }
  // A new recording: the floor is learnt again from its first step.
  void Reset() noexcept;

 private:
  double bandDb_ = kSilenceDb;
  TNoiseFloor floor_;
  bool open_ = false;
  int stepsAbove_ = 0;
};

// How far a band level stands above its floor, for a source that needs no
// more (the anti-VOX): the same band, the same floor.
class TBandExcess {
 public:
  // The band level of spectrum above its floor in dB, 0 when below it.
  double Step(const TFFTBlock& spectrum) noexcept;
  void Reset() noexcept { floor_.Reset(); }

 private:
  TNoiseFloor floor_;
};

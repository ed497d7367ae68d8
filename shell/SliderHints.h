#pragma once
// What the pointer shows over the window's two sliders: their values in words,
// "Threshold 10 — level now 7 (−15 dBFS)" over Gain and "Hang time 1000 ms"
// over Delay. With the speech detector the Gain slider's position is the
// margin in dB and its band how far the speech band stands above its floor:
// "Margin 12 dB — speech band now 5 dB above its floor". The texts are worked out when the hint opens and follow the
// level while it stays open.
//
// Level to dBFS. The level sums 10 × trunc(|v| × 500) over 128 spectrum values
// and divides by 128; a full-scale sine reads 1.0 at its bin, so on its own it
// gives 10 × 500 / 128 = 39.0625. The level grows in step with the amplitude,
// so a level L is shown as 20 × log10(L / 39.0625) dBFS: the peak of a steady
// tone that reads L. Sound spread over many frequencies, as speech is, reaches
// the same level at a lower dBFS, and can read above 0.

#include <functional>
#include <string>

class TBandSlider;

// The level of a full-scale sine, the 0 dBFS mark.
double FullScaleSineLevel();
// The level in dBFS, rounded to whole decibels; only for levels above 0.
int LevelDbfs(int level);

// A level in the hint's words: "7 (−15 dBFS)", "0 (below −32 dBFS)", "100 or more (+8 dBFS or more)".
std::string LevelWords(int display, int displayMax);
// display: the level as the Gain slider shows it, clamped to displayMax.
std::string ThresholdHint(int threshold, int display, int displayMax);
// aboveDb: the band as the Gain slider shows it, clamped to displayMax.
std::string MarginHint(int marginDb, int aboveDb, int displayMax);
std::string DelayHint(int position);

// Shows the hints over the Gain slider (its position is the threshold, its
// selection end the level; or the margin and the band above the floor while
// detectsSpeech answers true) and the Delay slider (its hang time).
void InstallSliderHints(TBandSlider& gain, TBandSlider& delay, std::function<bool()> detectsSpeech = {});

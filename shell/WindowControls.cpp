/*
 * Applies web API changes by moving the window's Gain and Delay sliders and pressing its mute
 * button.
 */
#include "shell/WindowControls.h"

#include "controls/BandSlider.h"
#include "shell/TalmoForm.h"

void TWindowControls::SetThreshold(int threshold) { form_.ThresholdTrack->setValue(threshold); }

void TWindowControls::SetHangDelay(int position) { form_.DelayTrack->setValue(position); }

void TWindowControls::SetMuted(bool muted) {
  // Clicks only when the button's state differs from the one asked for, so asking twice leaves
  // mute as it is.
  if (muted == MuteIsOff(*form_.MuteButton)) form_.MuteButtonClick();
}

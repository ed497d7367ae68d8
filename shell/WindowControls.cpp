#include "shell/WindowControls.h"

#include "platform/TrackBar.h"
#include "shell/TalmoForm.h"

void TWindowControls::SetThreshold(int threshold) { form_.GainTrack->SetPosition(threshold); }

void TWindowControls::SetHangDelay(int position) { form_.DelayTrack->SetPosition(position); }

void TWindowControls::SetMuted(bool muted) {
  if (muted == MuteIsOff(*form_.MuteButton)) form_.MuteButtonClick();
}

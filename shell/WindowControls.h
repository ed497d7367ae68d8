#pragma once
// The web API's changes as the window's own controls make them: the Gain and
// Delay bars move (and tell the station, which saves them at exit) and the
// mute button is pressed, so the window always shows what the station does.

#include "web/StationControls.h"

class TTalmoForm;

class TWindowControls final : public TStationControls {
 public:
  explicit TWindowControls(TTalmoForm& form) : form_(form) {}
  void SetThreshold(int threshold) override;
  void SetHangDelay(int position) override;
  void SetMuted(bool muted) override;

 private:
  TTalmoForm& form_;
};

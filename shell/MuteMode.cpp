#include "shell/MuteMode.h"

#include "controls/Led1.h"
#include "engine/VoxCore.h"
#include "platform/Button.h"
#include "platform/Timer.h"
#include "shell/LedLooks.h"

namespace {
constexpr const char* kMuteOffCaption = "MUTE";
constexpr const char* kMuteOnCaption = "MUTED";
constexpr unsigned kBlinkMs = 500;

}  // namespace

bool MuteIsOff(const TButton& muteButton) { return muteButton.Caption() == kMuteOffCaption; }

void TMuteMode::MuteButtonClick() {
  if (MuteIsOff(p_.MuteButton))
    MuteOn();
  else
    MuteOff();
  p_.Vox.SetMuted(!MuteIsOff(p_.MuteButton));
}

void TMuteMode::MuteOn() {
  p_.MuteButton.SetFontColor(clRed);
  p_.MuteButton.SetFontBold(true);
  p_.MuteButton.SetCaption(kMuteOnCaption);
  ShowLook(p_.LED, kMutedLook);
  // LED.On keeps its value: a transmitter keyed before muting still shows.
  p_.MuteButton.update();
  p_.LED.Paint();
  p_.TimerBlink.SetInterval(kBlinkMs);
  p_.TimerBlink.SetEnabled(true);
  if (p_.Menus) {
    p_.Menus->SetPopupMuteCaption("Muted");
    p_.Menus->SetSystemMenuMuteItem("Muted", true);
  }
}

void TMuteMode::MuteOff() {
  p_.MuteButton.SetFontColor(clBlack);
  p_.MuteButton.SetFontBold(false);
  p_.MuteButton.SetCaption(kMuteOffCaption);
  ShowLook(p_.LED, kKeyedLook);
  p_.LED.SetOn(false);
  p_.MuteButton.update();
  p_.LED.Paint();
  p_.TimerBlink.SetInterval(0);
  p_.TimerBlink.SetEnabled(false);
  if (p_.Menus) {
    p_.Menus->SetPopupMuteCaption("Mute");
    p_.Menus->SetSystemMenuMuteItem("Mute", false);
  }
}

void TMuteMode::TimerBlinkTimer() {
  if (!MuteIsOff(p_.MuteButton)) {
    p_.LED.SetOn(!p_.LED.On());
    return;
  }
  p_.TimerBlink.SetEnabled(false);
  p_.TimerBlink.SetInterval(0);
  p_.LED.SetOn(false);
}

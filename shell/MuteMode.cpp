/*
 * Turns mute on and off from the button. The button's caption is the only mute state:
 * MuteButtonClick flips it through MuteOn or MuteOff, then tells the core what the caption now
 * shows. While muted, the blink timer toggles the lamp; it stops itself once the caption says mute
 * is off.
 */
#include "shell/MuteMode.h"

#include <QPushButton>

#include "controls/Lamp.h"
#include "engine/VoxCore.h"
#include "platform/Timer.h"
#include "shell/LedLooks.h"

namespace {
constexpr const char* kMuteOffCaption = "MUTE";
constexpr const char* kMuteOnCaption = "MUTED";
constexpr unsigned kBlinkMs = 500;

void ShowCaption(QPushButton& button, const char* caption, Qt::GlobalColor color, bool bold) {
  QPalette colors = button.palette();
  colors.setColor(QPalette::ButtonText, color);
  button.setPalette(colors);
  QFont font = button.font();
  font.setBold(bold);
  button.setFont(font);
  button.setText(caption);
}

}  // namespace

bool MuteIsOff(const QPushButton& muteButton) { return muteButton.text() == QLatin1StringView(kMuteOffCaption); }

void TMuteMode::MuteButtonClick() {
  if (MuteIsOff(p_.MuteButton))
    MuteOn();
  else
    MuteOff();
  // The value is read back from the caption rather than passed in, so the core always agrees with
  // what the button shows.
  p_.Vox.SetMuted(!MuteIsOff(p_.MuteButton));
}

void TMuteMode::MuteOn() {
  ShowCaption(p_.MuteButton, kMuteOnCaption, Qt::red, true);
  ShowLook(p_.LED, kMutedLook);
  // LED.On keeps its value: a transmitter keyed before muting still shows.
  p_.MuteButton.update();
  p_.LED.Paint();
  p_.TimerBlink.SetInterval(kBlinkMs);
  p_.TimerBlink.SetEnabled(true);
  // Menus stays null until SetMenus gives it, so a toggle before then updates only the button and
  // the lamp.
  if (p_.Menus) {
    p_.Menus->SetPopupMuteCaption("Muted");
    p_.Menus->SetSystemMenuMuteItem("Muted", true);
  }
}

void TMuteMode::MuteOff() {
  ShowCaption(p_.MuteButton, kMuteOffCaption, Qt::black, false);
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
  // A tick that finds mute off stops the timer and leaves the lamp dark.
  p_.TimerBlink.SetEnabled(false);
  p_.TimerBlink.SetInterval(0);
  p_.LED.SetOn(false);
}

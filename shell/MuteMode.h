#pragma once
// Mute mode as the window shows it. Its state is the mute button's caption:
// "MUTE" means mute is off (the button offers to mute); the core is told at
// every toggle, and blocks keying while everything else goes on.

#include <string>

class QPushButton;
class TLamp;
class TTimer;
class TVoxCore;

// The two menu items that show the mute state: the tray pop-up's first item and
// the window menu's mute command.
class TMuteMenuItems {
 public:
  virtual ~TMuteMenuItems() = default;
  virtual void SetPopupMuteCaption(const std::string& caption) = 0;
  virtual void SetSystemMenuMuteItem(const std::string& text, bool checked) = 0;
};

// True when the caption says mute is off.
bool MuteIsOff(const QPushButton& muteButton);

class TMuteMode {
 public:
  struct Parts {
    QPushButton& MuteButton;
    TLamp& LED;
    TTimer& TimerBlink;
    TMuteMenuItems* Menus;  // none until the menus exist
    TVoxCore& Vox;
  };
  explicit TMuteMode(const Parts& parts) : p_(parts) {}

  void MuteButtonClick();
  void TimerBlinkTimer();
  void SetMenus(TMuteMenuItems* menus) { p_.Menus = menus; }

 private:
  void MuteOn();
  void MuteOff();

  Parts p_;
};

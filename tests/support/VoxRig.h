#pragma once
// The VOX core bound to real controls the way the main window binds them, with
// a scripted capture library, a recording serial port and a manual clock: what
// the main window sets up, minus the window.

#include <memory>

#include "engine/Spectrum.h"
#include "controls/Led1.h"
#include "controls/spectrum_vis.h"
#include "engine/VoxCore.h"
#include "platform/Button.h"
#include "platform/PaintBox.h"
#include "platform/Timer.h"
#include "platform/TrackBar.h"
#include "settings/Log.h"
#include "shell/MuteMode.h"
#include "shell/VoxPanel.h"
#include "support/ManualClock.h"
#include "support/RecordingPort.h"
#include "support/RecordingPortOutput.h"
#include "support/ScriptedCapture.h"

class TRecordingMenus final : public TMuteMenuItems {
 public:
  void SetPopupMuteCaption(const std::string& caption) override { popup = caption; }
  void SetSystemMenuMuteItem(const std::string& text, bool isChecked) override {
    system = text;
    checked = isChecked;
  }
  std::string popup = "Mute";
  std::string system = "Mute";
  bool checked = false;
};

struct TVoxRig {
  // output: what keying drives; the recording port when none is given.
  explicit TVoxRig(TKeyingOutput* output = nullptr);

  // Runs n sound ticks (10 ms each) with the given spectrum, then what they
  // left for the event loop (a failing output's report).
  void Ticks(int n, const TFFTBlock& spectrum);
  // What the event loop runs between timer events: the calls posted to it.
  static void RunPostedEvents();
  // Smoothed level shown on the threshold bar.
  int Shown() const { return SquelchTrack.SelEnd(); }

  TManualClock Clock;  // before the timers
  TTimer TimerBlink{1000, false};
  TTrackBar SquelchTrack;
  TTrackBar DelayTrack;
  TLed LED;
  TButton MuteButton;
  TPaintBox PaintBox;
  TRecordingPort Port;
  TScriptedCapture Bass;
  TSpectrum Spectrum{161, 137};
  TLog Log;
  TRecordingMenus Menus;
  TRecordingPortOutput PortOutput{Port};
  TKeyingOutput& Output;
  TVoxPanel Panel{{PaintBox, SquelchTrack, DelayTrack, LED}};
  TVoxCore Vox{Bass, Output, Panel};
  TTimer& TimerSound = Vox.TimerSound;
  TTimer& TimerLED = Vox.TimerLED;
  TMuteMode MuteMode{{MuteButton, LED, TimerBlink, &Menus, Vox}};
  int soundTicks = 0;
};

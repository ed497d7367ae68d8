#pragma once
// A station bound to real controls the way the main window binds them, with
// a fed audio source, a recording serial port, no threads of its own (each
// step is followed by what the keying thread would do) and a manual clock for
// the controls' timers: what the main window sets up, minus the window.

#include <QPushButton>
#include <memory>

#include "controls/BandSlider.h"
#include "controls/Lamp.h"
#include "controls/SpectrumView.h"
#include "engine/Spectrum.h"
#include "platform/Timer.h"
#include "shell/MuteMode.h"
#include "shell/VoxPanel.h"
#include "station/Station.h"
#include "support/FeedSource.h"
#include "support/ManualClock.h"
#include "support/RecordingPort.h"
#include "support/RecordingPortOutput.h"

class TRecordingMenus final : public TMuteMenuItems {
 public:
  void SetPopupMuteCaption(const std::string& caption) override { Popup = caption; }
  void SetSystemMenuMuteItem(const std::string& text, bool isChecked) override {
    System = text;
    Checked = isChecked;
  }
  std::string Popup = "Mute";
  std::string System = "Mute";
  bool Checked = false;
};

struct TVoxRig {
  // output: what keying drives; the recording port when none is given.
  explicit TVoxRig(TKeyingOutput* output = nullptr);
  ~TVoxRig();

  // Runs n steps with the given spectrum, each followed by what the keying
  // thread and the main thread would do, then one frame of the controls and
  // what was left for the event loop (a failing output's report).
  void Ticks(int n, const TFFTBlock& spectrum);
  // What the event loop runs between timer events: the calls posted to it.
  static void RunPostedEvents();
  // Smoothed level shown on the threshold bar.
  int Shown() const { return ThresholdTrack.BandEnd(); }
  // The station's audio source; it records once the test starts the capture.
  TFeedSource& Source() { return static_cast<TFeedSource&>(Station.Source()); }
  // A spectrum with one entry set; with bin step 2, 0.5 at entry 9 gives step level 19.
  static TFFTBlock Tone(int entry, float magnitude);

  TManualClock Clock;  // before the timers
  TTimer TimerBlink{1000, false};
  TBandSlider ThresholdTrack;
  TBandSlider DelayTrack;
  TLamp LED;
  QPushButton MuteButton;
  TRecordingPort Port;
  TSpectrumView Spectrum;
  TRecordingMenus Menus;
  TRecordingPortOutput PortOutput{Port};
  TKeyingOutput& Output;
  TStation Station{std::make_unique<TFeedSource>(), TStation::TThreads::kCallerDriven};
  TVoxCore& Vox = Station.Core();
  TVoxPanel Panel{{ThresholdTrack, DelayTrack, LED}};
  TMuteMode MuteMode{{MuteButton, LED, TimerBlink, &Menus, Vox}};
};

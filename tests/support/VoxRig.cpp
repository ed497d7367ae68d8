/*
 * Builds the controls and binds station, panel and mute mode as the main window does; Ticks then
 * steps the core and services the station once per step before showing one frame.
 */
#include "support/VoxRig.h"

#include <QCoreApplication>

#include "support/BorrowedOutput.h"

// Output is the given output, or the rig's own recording-port output when none is given.
TVoxRig::TVoxRig(TKeyingOutput* output) : Output(output ? *output : PortOutput) {
  ThresholdTrack.setMaximum(100);
  ThresholdTrack.setValue(10);
  DelayTrack.setMaximum(100);
  DelayTrack.setValue(50);
  LED.setGeometry(0, 0, 30, 29);
  Spectrum.setGeometry(0, 0, 161, 137);
  MuteButton.setText("MUTE");
  Spectrum.BinStep = 2;

  Vox.SetTimeoutSeconds(0);  // the classic VOX; the time-out has tests of its own
  Station.OpenOutput(std::make_unique<TBorrowedOutput>(Output));
  Panel.Spectrum = &Spectrum;
  Panel.Bind(Station);
  Panel.FrameClock().SetEnabled(false);  // Ticks shows the frames
  TimerBlink.SetOnTimer([this] { MuteMode.TimerBlinkTimer(); });
}

// Panel is declared after Station and so destroyed first; it leaves the station's listeners before
// that.
TVoxRig::~TVoxRig() { Station.RemoveListener(Panel); }

void TVoxRig::Ticks(int n, const TFFTBlock& spectrum) {
  for (int i = 0; i < n; ++i) {
    Vox.Step(spectrum);
    Station.Service();
  }
  Panel.ShowFrame();
  RunPostedEvents();
}

void TVoxRig::RunPostedEvents() { QCoreApplication::sendPostedEvents(); }

TFFTBlock TVoxRig::Tone(int entry, float magnitude) {
  TFFTBlock block{};
  block[static_cast<std::size_t>(entry)] = magnitude;
  return block;
}

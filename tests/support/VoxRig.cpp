#include "support/VoxRig.h"

#include <QCoreApplication>

TVoxRig::TVoxRig(TKeyingOutput* output) : Output(output ? *output : PortOutput) {
  SquelchTrack.SetMax(100);
  SquelchTrack.SetPosition(10);
  DelayTrack.SetMax(100);
  DelayTrack.SetPosition(50);
  LED.setGeometry(0, 0, 30, 29);
  PaintBox.setGeometry(0, 0, 161, 137);
  MuteButton.SetCaption("MUTE");
  Spectrum.BinStep = 2;

  Panel.Spectrum = &Spectrum;
  Panel.Bind(Vox);
  Vox.Log = &Log;
  Vox.RecordChannel = Bass.recordStartResult;
  Vox.Timeout.LimitSeconds = 0;  // the classic VOX; the time-out has tests of its own
  TimerSound.SetOnTimer([this] {
    ++soundTicks;
    Vox.TimerSoundTimer();
  });
  TimerBlink.SetOnTimer([this] { MuteMode.TimerBlinkTimer(); });
  // As at the end of start-up: idle, hang timer stopped with the hang time set.
  TimerLED.SetEnabled(false);
  TimerLED.SetInterval(HangTimeOfDelay(DelayTrack.Position()));
}

void TVoxRig::Ticks(int n, const TFFTBlock& spectrum) {
  Bass.spectrum = spectrum;
  Clock.Advance(static_cast<std::uint64_t>(n) * 10);
  RunPostedEvents();
}

void TVoxRig::RunPostedEvents() { QCoreApplication::sendPostedEvents(); }

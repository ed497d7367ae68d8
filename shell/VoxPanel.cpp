#include "shell/VoxPanel.h"

#include <QMetaObject>
#include <algorithm>

#include "controls/Led1.h"
#include "controls/spectrum_vis.h"
#include "platform/Handler.h"
#include "platform/TrackBar.h"
#include "shell/LedLooks.h"

namespace {
constexpr int kDisplayMax = 100;
constexpr int kSpectrumOffsetX = 5;
constexpr int kSpectrumOffsetY = -5;
constexpr unsigned kWarningBlinkMs = 250;
}  // namespace

void TVoxPanel::Bind(TVoxCore& vox) {
  vox_ = &vox;
  timerWarningBlink_.SetOnTimer([this] { p_.LED.SetOn(!p_.LED.On()); });
  p_.SquelchTrack.OnChange = [this] { SquelchTrackChange(); };
  p_.DelayTrack.OnChange = [this] { DelayTrackChange(); };
  vox.Threshold = p_.SquelchTrack.Position();
  vox.HangTimeMs = HangTimeOfDelay(p_.DelayTrack.Position());
}

// A new threshold takes effect at the next tick.
void TVoxPanel::SquelchTrackChange() { vox_->Threshold = p_.SquelchTrack.Position(); }

// The running hang time is left alone; the new one applies from the next trigger.
void TVoxPanel::DelayTrackChange() {
  p_.DelayTrack.SetSelEnd(p_.DelayTrack.Position());
  vox_->HangTimeMs = HangTimeOfDelay(p_.DelayTrack.Position());
}

void TVoxPanel::SpectrumFetched(const TFFTBlock& block) {
  Spectrum->Draw(p_.SpectrumPaintBox, block, kSpectrumOffsetX, kSpectrumOffsetY);
}

void TVoxPanel::LevelMeasured(std::int32_t level) { p_.SquelchTrack.SetSelEnd(std::min(level, kDisplayMax)); }

void TVoxPanel::SquelchChanged(bool on) {
  // While the warning blinks, the blink owns the lamp's on and off.
  if (!timerWarningBlink_.Enabled()) p_.LED.SetOn(on);
  ShowLedLook();
}

void TVoxPanel::OutputChanged() { ShowKeyingState(); }

void TVoxPanel::ShowKeyingState() {
  ShowLedLook();
  const std::string hint = vox_->LockedOut() ? "Transmit time-out: waiting for quiet" : OutputHint();
  p_.LED.setToolTip(QString::fromStdString(hint));
}

// Runs on every keyed tick: setters that change nothing cost nothing, and
// nothing here allocates.
void TVoxPanel::ShowLedLook() {
  const bool warning = vox_->TimeoutWarning() && vox_->TxActive && !vox_->Muted();
  timerWarningBlink_.SetInterval(warning ? kWarningBlinkMs : 0);
  timerWarningBlink_.SetEnabled(warning);
  if (vox_->Muted()) return;
  if (vox_->LockedOut()) {
    ShowLook(p_.LED, kLockedOutLook);
    p_.LED.SetOn(true);
  } else if (warning || (vox_->TxActive && vox_->OutputState() != TKeyingOutput::TState::kKeyed)) {
    ShowLook(p_.LED, kUnavailableLook);
  } else {
    ShowLook(p_.LED, kKeyedLook);
  }
}

std::string TVoxPanel::OutputHint() const { return vox_->Output().Describe(); }

void TVoxPanel::Event(TVoxEvent event, const std::string& detail) {
  if (OnEvent) OnEvent(event, detail);
  if (event == TVoxEvent::kLockoutEnded) p_.LED.SetOn(vox_->TxActive);
  ShowKeyingState();
  // A failing output gets one report, with its reason, until it has come back
  // and failed again. The report's box waits for the event loop: opened inside
  // a tick, it would stop that timer (Qt does not re-enter a timer's handler)
  // and the VOX would neither key nor release until someone answered it.
  if (event == TVoxEvent::kOutputFailed)
    QMetaObject::invokeMethod(&p_.LED, [detail] { ReportHandlerError(detail); }, Qt::QueuedConnection);
}

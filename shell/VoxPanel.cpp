#include "shell/VoxPanel.h"

#include <algorithm>

#include "controls/Led1.h"
#include "controls/spectrum_vis.h"
#include "platform/Handler.h"
#include "platform/TrackBar.h"

namespace {
constexpr int kDisplayMax = 100;
constexpr int kSpectrumOffsetX = 5;
constexpr int kSpectrumOffsetY = -5;
}  // namespace

void TVoxPanel::Bind(TVoxCore& vox) {
  vox_ = &vox;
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

void TVoxPanel::SquelchChanged(bool on) { p_.LED.SetOn(on); }

void TVoxPanel::Event(TVoxEvent event, const std::string& detail) {
  if (OnEvent) OnEvent(event, detail);
  // A failing output gets one report, with its reason, until it has come back
  // and failed again.
  if (event == TVoxEvent::kOutputFailed) ReportHandlerError(detail);
}

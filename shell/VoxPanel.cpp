#include "shell/VoxPanel.h"

#include <algorithm>

#include "controls/BandSlider.h"
#include "controls/Lamp.h"
#include "controls/SpectrumView.h"
#include "platform/Handler.h"
#include "platform/MessageBoxes.h"
#include "shell/LedLooks.h"
#include "station/Station.h"

namespace {
constexpr int kDisplayMax = 100;
constexpr int kSpectrumOffsetX = 5;
constexpr int kSpectrumOffsetY = -5;
constexpr unsigned kWarningBlinkMs = 250;
// A frame stands for at most this many steps: after a long pause the bars
// simply fall to the new spectrum.
constexpr std::uint64_t kMostStepsPerFrame = 100;
}  // namespace

TVoxPanel::TVoxPanel(const Parts& parts) : p_(parts) {}

void TVoxPanel::Bind(TStation& station) {
  station_ = &station;
  timerWarningBlink_.SetOnTimer([this] { p_.LED.SetOn(!p_.LED.On()); });
  frameClock_.SetOnTimer([this] { ShowFrame(); });
  QObject::connect(&p_.GainTrack, &QSlider::valueChanged, &p_.GainTrack,
                   [this] { RunHandler([this] { GainTrackChange(); }); });
  QObject::connect(&p_.DelayTrack, &QSlider::valueChanged, &p_.DelayTrack,
                   [this] { RunHandler([this] { DelayTrackChange(); }); });
  station.SetGain(p_.GainTrack.value());
  // The bars may have their positions from the settings already, set before
  // these handlers: the Delay bar's band must show that hang time too.
  DelayTrackChange();
  station.AddListener(*this);
  frameClock_.SetEnabled(true);
}

// A new threshold takes effect at the next step.
void TVoxPanel::GainTrackChange() { station_->SetGain(p_.GainTrack.value()); }

// The running hang time is left alone; the new one applies from the next trigger.
void TVoxPanel::DelayTrackChange() {
  p_.DelayTrack.SetBandEnd(p_.DelayTrack.value());
  station_->SetDelay(p_.DelayTrack.value());
}

void TVoxPanel::ShowFrame() {
  const TVoxCore& core = station_->Core();
  const std::uint64_t steps = core.Steps();
  if (steps == stepsShown_) return;  // no audio came: nothing moves
  const std::uint64_t newSteps = std::min(steps - stepsShown_, kMostStepsPerFrame);
  stepsShown_ = steps;
  TFFTBlock spectrum;
  station_->Core().TakeSpectrum(spectrum);
  if (Spectrum) Spectrum->Draw(spectrum, kSpectrumOffsetX, kSpectrumOffsetY, int(newSteps));
  p_.GainTrack.SetBandEnd(std::min(core.Level(), kDisplayMax));
  // Every trigger lights the lamp, not only the key: once mute is switched
  // off while keyed, the lamp is out until the voice triggers again.
  const std::uint64_t triggers = station_->Core().Demand().Triggers.load(std::memory_order_relaxed);
  if (triggers != triggersShown_) {
    triggersShown_ = triggers;
    if (core.Keyed() && !core.Muted() && !timerWarningBlink_.Enabled()) p_.LED.SetOn(true);
  }
}

void TVoxPanel::ShowKeyingState() {
  ShowLedLook();
  std::string hint = OutputHint();
  if (station_->Core().LockedOut())
    hint = "Transmit time-out: waiting for quiet, or a mute of at least 1 s";
  else if (station_->SoundOutputDown())
    hint = station_->SoundOutputWhy() + ": keying waits for it";
  p_.LED.setToolTip(QString::fromStdString(hint));
}

void TVoxPanel::ShowLedLook() {
  const TVoxCore& core = station_->Core();
  const bool keyed = core.Keyed();
  const bool warning = core.TimeoutWarning() && keyed && !core.Muted();
  timerWarningBlink_.SetInterval(warning ? kWarningBlinkMs : 0);
  timerWarningBlink_.SetEnabled(warning);
  if (core.Muted()) return;
  if (core.LockedOut()) {
    ShowLook(p_.LED, kLockedOutLook);
    p_.LED.SetOn(true);
  } else if (station_->SoundOutputDown()) {
    // Nothing keys while the radio's sound output is away: yellow, lit, with the reason as its hint.
    ShowLook(p_.LED, kUnavailableLook);
    p_.LED.SetOn(true);
  } else if (warning || (keyed && station_->Keying().OutputState() != TKeyingOutput::TState::kKeyed)) {
    ShowLook(p_.LED, kUnavailableLook);
  } else {
    ShowLook(p_.LED, kKeyedLook);
  }
}

std::string TVoxPanel::OutputHint() const {
  if (!station_->PassingAudio()) return station_->Output().Describe();
  return station_->Output().Describe() + "; audio to " + station_->PassThroughText();
}

void TVoxPanel::VoxEvent(const TVoxEventRecord& record) {
  if (OnEvent) OnEvent(record);
  const TVoxCore& core = station_->Core();
  switch (record.Event) {
    case TVoxEvent::kKeyed:
    case TVoxEvent::kReleased:
    case TVoxEvent::kAudioStalled:
      // While the warning blinks, the blink owns the lamp's on and off.
      if (!timerWarningBlink_.Enabled()) p_.LED.SetOn(record.Event == TVoxEvent::kKeyed && core.Keyed());
      break;
    case TVoxEvent::kLockoutEnded:
    case TVoxEvent::kSinkBack: p_.LED.SetOn(core.Keyed()); break;
    default: break;
  }
  ShowKeyingState();
  TellOutput(record);
}

// A failing output gets one box, with its reason, until it has come back and
// failed again; the box leaves the VOX running, and when the output is back
// it says so. After a quit request no box opens: the program just ends.
void TVoxPanel::TellOutput(const TVoxEventRecord& record) {
  if (station_->KeyingStopped()) return;
  if (record.Event == TVoxEvent::kOutputFailed) {
    failureBox_ = TMessageBoxes::Instance().ErrorNotice(record.Detail);
  } else if (record.Event == TVoxEvent::kOutputBack && failureBox_) {
    failureBox_->SetText(VoxEventText(record.Event, record.Detail));
    failureBox_.reset();
  }
}

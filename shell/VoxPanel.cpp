#include "shell/VoxPanel.h"

#include <algorithm>
#include <cctype>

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
  QObject::connect(&p_.ThresholdTrack, &QSlider::valueChanged, &p_.ThresholdTrack,
                   [this] { RunHandler([this] { ThresholdTrackChange(); }); });
  QObject::connect(&p_.DelayTrack, &QSlider::valueChanged, &p_.DelayTrack,
                   [this] { RunHandler([this] { DelayTrackChange(); }); });
  ThresholdTrackChange();
  // The bars may have their positions from the settings already, set before
  // these handlers: the Delay bar's band must show that hang time too.
  DelayTrackChange();
  station.AddListener(*this);
  frameClock_.SetEnabled(true);
  ShowKeyingState();
}

// A new threshold, or margin of the speech detector, takes effect at the next step.
void TVoxPanel::ThresholdTrackChange() { station_->SetGainPosition(p_.ThresholdTrack.value()); }

// The running hang time is left alone; the new one applies from the next trigger.
void TVoxPanel::DelayTrackChange() {
  p_.DelayTrack.SetBandEnd(p_.DelayTrack.value());
  station_->SetDelay(p_.DelayTrack.value());
}

void TVoxPanel::ShowFrame() {
  // Mute and an inhibit from outside come without an event: looked at every frame.
  if (KeyingViewOf(*station_) != view_) ShowKeyingState();
  const TVoxCore& core = station_->Core();
  const std::uint64_t steps = core.Steps();
  if (steps == stepsShown_) return;  // no audio came: nothing moves
  const std::uint64_t newSteps = std::min(steps - stepsShown_, kMostStepsPerFrame);
  stepsShown_ = steps;
  TFFTBlock spectrum;
  station_->Core().TakeSpectrum(spectrum);
  if (Spectrum) Spectrum->Draw(spectrum, kSpectrumOffsetX, kSpectrumOffsetY, int(newSteps));
  p_.ThresholdTrack.SetBandEnd(std::min(station_->GainBand(), kDisplayMax));
  // Every trigger lights the lamp, not only the key: once mute is switched
  // off while keyed, the lamp is out until the voice triggers again.
  const std::uint64_t triggers = station_->Core().Demand().Triggers.load(std::memory_order_relaxed);
  if (triggers != triggersShown_) {
    triggersShown_ = triggers;
    if (core.Keyed() && !core.Muted() && !timerWarningBlink_.Enabled()) p_.LED.SetOn(true);
  }
}

void TVoxPanel::ShowKeyingState() {
  const TKeyingView view = KeyingViewOf(*station_);
  ShowLedLook(view);
  p_.LED.setToolTip(QString::fromStdString(LampHint(view)));
  if (view != view_) {
    view_ = view;
    if (OnView) OnView(view);
  }
}

void TVoxPanel::ShowLedLook(TKeyingView view) {
  const bool warning = view == TKeyingView::kWarning;
  timerWarningBlink_.SetInterval(warning ? kWarningBlinkMs : 0);
  timerWarningBlink_.SetEnabled(warning);
  switch (view) {
    case TKeyingView::kMuted: return;  // mute mode owns the lamp
    case TKeyingView::kInhibited:
      ShowLook(p_.LED, kInhibitedLook);
      p_.LED.SetOn(true);
      break;
    case TKeyingView::kLockedOut:
      ShowLook(p_.LED, kLockedOutLook);
      p_.LED.SetOn(true);
      break;
    case TKeyingView::kUnavailable:
      ShowLook(p_.LED, kUnavailableLook);
      // Nothing keys while the radio's sound output is away: lit, with the reason as its hint.
      if (station_->SoundOutputDown()) p_.LED.SetOn(true);
      break;
    case TKeyingView::kWarning: ShowLook(p_.LED, kWarningLook); break;
    case TKeyingView::kKeyed:
    case TKeyingView::kReleased: ShowLook(p_.LED, kKeyedLook); break;
  }
}

// Always the same lines in the same order: the state, the output, the audio
// to the radio with its lead, the time-out, and today's time on the air.
std::string TVoxPanel::LampHint(TKeyingView view) const {
  const TVoxCore& core = station_->Core();
  std::string state;
  switch (view) {
    case TKeyingView::kLockedOut: state = "Transmit time-out: waiting for quiet, or a mute of at least 1 s"; break;
    case TKeyingView::kWarning: state = "Keyed: transmit time-out in 15 s"; break;
    case TKeyingView::kUnavailable:
      state = station_->SoundOutputDown() ? station_->SoundOutputWhy() + ": keying waits for it"
                                          : "Keying output not available";
      if (!station_->SoundOutputDown() && !station_->Output().Failure().empty())
        state += ": " + station_->Output().Failure();
      break;
    default:
      state = KeyingViewWords(view);
      state[0] = char(std::toupper(state[0]));
      break;
  }
  const std::string output = "Output: " + station_->Output().Describe();
  const std::string audio =
      station_->PassingAudio() ? "Audio to the radio: " + station_->PassThroughText() : "Audio to the radio: none";
  const unsigned timeout = core.TimeoutSeconds();
  const std::string limit =
      timeout == 0 ? "Transmit time-out: off" : "Transmit time-out: " + std::to_string(timeout) + " s";
  // As the transmit totals count it, which survive a restart.
  const std::string today = "On the air today: " + TxTimeText(station_->Stats().Today().TxSeconds);
  return state + "\n" + output + "\n" + audio + "\n" + limit + "\n" + today;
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
    // The start-up box has told this failure already, with its way forward.
    if (failureTold_) return;
    failureBox_ = TMessageBoxes::Instance().ErrorNotice(record.Detail);
  } else if (record.Event == TVoxEvent::kOutputBack) {
    failureTold_ = false;
    if (!failureBox_) return;
    failureBox_->SetText(VoxEventText(record.Event, record.Detail));
    failureBox_.reset();
  }
}

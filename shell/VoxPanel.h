#pragma once
// The window's controls bound to the VOX core: the paint box shows each
// tick's spectrum, the Gain bar sets the threshold and shows the level as its
// selection, the Delay bar sets the hang time (from the next trigger on) and
// shows it as its selection, the LED follows the keying.
//
// The LED shows what the output really does, so it never claims a keyed
// transmitter that is not: green while keyed and the output took it, yellow
// while the VOX would key but the output has not keyed (not available, not
// answering yet, or watch only), blinking yellow in
// the last 15 s before the transmit time-out, red and yellow while locked out
// after it. Mute mode owns the LED's look while mute is on.

#include <functional>
#include <string>

#include "engine/VoxCore.h"
#include "engine/VoxListener.h"
#include "platform/Timer.h"

class TDeviceContext;
class TLed;
class TSpectrum;
class TTrackBar;

class TVoxPanel final : public TVoxListener {
 public:
  struct Parts {
    TDeviceContext& SpectrumPaintBox;
    TTrackBar& SquelchTrack;
    TTrackBar& DelayTrack;
    TLed& LED;
  };
  explicit TVoxPanel(const Parts& parts) : p_(parts) {}

  // The core the controls drive; the track bars' handlers are set here.
  void Bind(TVoxCore& vox);

  // The handlers of the two track bars.
  void SquelchTrackChange();
  void DelayTrackChange();

  // The program-wide renderer, created during start-up.
  TSpectrum* Spectrum = nullptr;
  // Where the core's events go besides the controls (status, the tray's hint).
  std::function<void(TVoxEvent, const std::string&)> OnEvent;

  void SpectrumFetched(const TFFTBlock& block) override;
  void LevelMeasured(std::int32_t level) override;
  void SquelchChanged(bool on) override;
  void OutputChanged() override;
  void Event(TVoxEvent event, const std::string& detail) override;

  // Brings the LED's colours and hint in line with the core.
  void ShowKeyingState();
  void ShowLedLook();
  // The LED's hint: the output and what it does now, in the output's words.
  std::string OutputHint() const;

 private:
  Parts p_;
  TTimer timerWarningBlink_{0, false};
  TVoxCore* vox_ = nullptr;
};

// The hang time of a Delay position: 20 ms a step.
constexpr unsigned HangTimeOfDelay(int position) { return static_cast<unsigned>(position) * 20; }

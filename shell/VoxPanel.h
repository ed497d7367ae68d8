#pragma once
// The window's controls as a view of the station: on each frame the spectrum
// view shows the newest spectrum and the Gain slider the newest level as its
// band; the Gain slider sets the threshold (with the speech detector: the
// margin in dB, its band the speech band's height above the floor in dB),
// the Delay slider the hang time
// (from the next trigger on, shown as its band); the lamp follows the
// keying as the station tells it.
//
// The lamp shows what the output really does, so it never claims a keyed
// transmitter that is not: green while keyed and the output took it, yellow
// while the VOX would key but the output has not keyed (not available, not
// answering yet, or watch only), blinking orange in the last 15 s before the
// transmit time-out, red and yellow while locked out after it, lit yellow
// while the sound output that carries the audio to the radio is away, lit
// blue while keying is inhibited from outside. Mute mode owns the lamp's look
// while mute is on. Its hint says the state in words, then the output, the
// audio to the radio, the time-out and today's time on the air.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/VoxEvents.h"
#include "platform/Timer.h"
#include "shell/KeyingView.h"

class TLamp;
class TNoticeBox;
class TSpectrumView;
class TStation;
class TBandSlider;

class TVoxPanel final : public TVoxListener {
 public:
  // 20 frames a second: smooth bars for about 240 µs of the main thread each.
  static constexpr unsigned kFrameMs = 50;

  struct Parts {
    TBandSlider& ThresholdTrack;
    TBandSlider& DelayTrack;
    TLamp& LED;
  };
  explicit TVoxPanel(const Parts& parts);

  // The station the controls drive and show; the sliders' handlers are set here.
  void Bind(TStation& station);

  // The handlers of the two sliders.
  void ThresholdTrackChange();
  void DelayTrackChange();

  // One frame: the spectrum and the level of the steps since the last frame.
  void ShowFrame();
  TTimer& FrameClock() { return frameClock_; }

  // The window's spectrum view, set at start-up.
  TSpectrumView* Spectrum = nullptr;
  // Where the station's events go besides the controls.
  std::function<void(const TVoxEventRecord&)> OnEvent;
  // Called when the keying state changes (the tray icon follows it).
  std::function<void(TKeyingView)> OnView;

  void VoxEvent(const TVoxEventRecord& record) override;

  // Brings the lamp's colours and hint in line with the station.
  void ShowKeyingState();
  void ShowLedLook(TKeyingView view);
  // The lamp's hint, one line each: state, output, audio and lead, time-out,
  // today's time on the air.
  std::string LampHint(TKeyingView view) const;
  TKeyingView View() const { return view_; }
  // The window has told the output's failure in a box of its own: the keying
  // thread's report of it opens no second box (until the output is back).
  void SetFailureTold(bool told) { failureTold_ = told; }

 private:
  void TellOutput(const TVoxEventRecord& record);

  Parts p_;
  TTimer timerWarningBlink_{0, false};
  TTimer frameClock_{kFrameMs, false};
  TStation* station_ = nullptr;
  std::uint64_t stepsShown_ = 0;
  std::shared_ptr<TNoticeBox> failureBox_;  // the open box of the output's failure
  std::uint64_t triggersShown_ = 0;
  TKeyingView view_ = TKeyingView::kReleased;
  bool failureTold_ = false;
};

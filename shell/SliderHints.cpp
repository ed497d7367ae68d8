/*
 * Turns the level, the margin and the delay into hint text and attaches that text to the Gain and
 * Delay sliders. InstallSliderHints gives each slider a THintFilter owned by that slider. The
 * filter answers the slider's tool-tip events by calling a text function, and the Gain function
 * picks the margin or threshold wording on each call. While a hint stays open, a 250 ms timer
 * rebuilds the text and shows it again only when it has changed.
 */
#include "shell/SliderHints.h"

#include <QEvent>
#include <QHelpEvent>
#include <QTimer>
#include <QToolTip>
#include <algorithm>
#include <cmath>
#include <functional>

#include "controls/BandSlider.h"
#include "engine/LevelMeter.h"
#include "engine/Spectrum.h"
#include "station/StationSettings.h"

namespace {

constexpr int kRefreshMs = 250;
constexpr const char* kMinus = "\u2212";
constexpr const char* kDash = " \u2014 ";

// The sign comes from the value and the magnitude is appended, so -15 gives "−15 dBFS", 8 gives
// "+8 dBFS" and 0 gives "0 dBFS" with no sign.
std::string SignedDb(int db) {
  // Built by appending: GCC 12 sees a false overlap in "+" + std::to_string(…) at -O3.
  std::string text = db < 0 ? kMinus : db > 0 ? "+" : "";
  text += std::to_string(db < 0 ? -db : db);
  text += " dBFS";
  return text;
}

// Answers the slider's tool-tip requests with its text, and keeps the open hint
// up to date while the level moves under it.
class THintFilter : public QObject {
 public:
  // Parenting the filter to the slider ties its lifetime to the slider, so the filters created
  // with new in InstallSliderHints are deleted along with their sliders.
  THintFilter(TBandSlider& slider, std::function<std::string()> text)
      : QObject(&slider), slider_(slider), text_(std::move(text)) {
    refresh_.setInterval(kRefreshMs);
    connect(&refresh_, &QTimer::timeout, this, [this] { Refresh(); });
    slider.installEventFilter(this);
  }

 protected:
  // A tool-tip event is consumed so the slider shows no tip of its own, and its position is kept
  // so refreshes reopen at the same spot; Leave and Hide only stop the timer and still pass on.
  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::ToolTip:
        at_ = static_cast<QHelpEvent*>(event)->globalPos();
        Show();
        refresh_.start();
        return true;
      case QEvent::Leave:
      case QEvent::Hide: refresh_.stop(); break;
      default: break;
    }
    return false;
  }

 private:
  void Show() { QToolTip::showText(at_, QString::fromStdString(text_()), &slider_); }

  // The timer stops itself once Qt has closed the tip, and it re-shows only changed text so an
  // unchanged hint is not redrawn every 250 ms.
  void Refresh() {
    if (!QToolTip::isVisible()) {
      refresh_.stop();
      return;
    }
    const QString text = QString::fromStdString(text_());
    if (text != QToolTip::text()) Show();
  }

  TBandSlider& slider_;
  std::function<std::string()> text_;
  QTimer refresh_;
  QPoint at_;
};

}  // namespace

double FullScaleSineLevel() {
  // Worked out by the level's own formula: every value read at full scale gives
  // 128 times the level of one full-scale bin.
  static const double level = [] {
    TFFTBlock block{};
    block.fill(1.0f);
    return double(TickLevel(block, 1)) / kLevelBins;
  }();
  return level;
}

// For example, level 7 gives 7 / 39.0625 ≈ 0.179 and 20 × log10 ≈ −14.9, which rounds to −15;
// level 100 gives +8 and level 1 gives −32.
int LevelDbfs(int level) { return int(std::lround(20.0 * std::log10(level / FullScaleSineLevel()))); }

// Zero or less is worded as below the dBFS of level 1, and displayMax or more as "or more", so
// LevelDbfs is called here only with positive levels.
std::string LevelWords(int display, int displayMax) {
  if (display <= 0) return "0 (below " + SignedDb(LevelDbfs(1)) + ")";
  if (display >= displayMax)
    return std::to_string(displayMax) + " or more (" + SignedDb(LevelDbfs(displayMax)) + " or more)";
  return std::to_string(display) + " (" + SignedDb(LevelDbfs(display)) + ")";
}

std::string ThresholdHint(int threshold, int display, int displayMax) {
  return "Threshold " + std::to_string(threshold) + kDash + "level now " + LevelWords(display, displayMax);
}

std::string MarginHint(int marginDb, int aboveDb, int displayMax) {
  const std::string above =
      aboveDb >= displayMax ? std::to_string(displayMax) + " dB or more" : std::to_string(std::max(aboveDb, 0)) + " dB";
  return "Margin " + std::to_string(marginDb) + " dB" + kDash + "speech band now " + above + " above its floor";
}

std::string DelayHint(int position) { return "Hang time " + std::to_string(HangTimeOfDelay(position)) + " ms"; }

// detectsSpeech is asked on every refresh, so the Gain wording switches while a hint is open; an
// empty function always gives the threshold wording.
void InstallSliderHints(TBandSlider& gain, TBandSlider& delay, std::function<bool()> detectsSpeech) {
  new THintFilter(gain, [&gain, detectsSpeech] {
    if (detectsSpeech && detectsSpeech()) return MarginHint(gain.value(), gain.BandEnd(), gain.maximum());
    return ThresholdHint(gain.value(), gain.BandEnd(), gain.maximum());
  });
  new THintFilter(delay, [&delay] { return DelayHint(delay.value()); });
}

#include "platform/RepaintThrottle.h"

#include <QBasicTimer>
#include <QObject>
#include <QTimerEvent>
#include <QWidget>

#include <algorithm>
#include <vector>

// A benchmark build measuring other frame rates sets another period.
#ifndef TALMO_FRAME_PERIOD_MS
#define TALMO_FRAME_PERIOD_MS 50
#endif
const int TRepaintThrottle::kPeriodMs = TALMO_FRAME_PERIOD_MS;

// The frame clock of all throttles: one periodic timer that runs while changes
// come in and stops after a frame with nothing to show. A steady stream of
// changes therefore costs one timer event per frame and no timer set-up.
// The timer is precise: a coarse one would move its frames to round times of
// its own, away from the ticks, and wake the thread once more for each.
// It exists while at least one throttle does; everything runs on the
// user-interface thread.
class TFrameClock : public QObject {
 public:
  static void Join(TRepaintThrottle* throttle) {
    if (!instance_) instance_ = new TFrameClock;
    instance_->throttles_.push_back(throttle);
  }

  static void Leave(TRepaintThrottle* throttle) {
    auto& list = instance_->throttles_;
    list.erase(std::remove(list.begin(), list.end(), throttle), list.end());
    if (list.empty()) {
      delete instance_;
      instance_ = nullptr;
    }
  }

  static void Wake() {
    QBasicTimer& timer = instance_->timer_;
    if (!timer.isActive()) timer.start(TRepaintThrottle::kPeriodMs, Qt::PreciseTimer, instance_);
  }

 protected:
  void timerEvent(QTimerEvent* event) override {
    if (event->timerId() != timer_.timerId()) return QObject::timerEvent(event);
    bool shown = false;
    for (TRepaintThrottle* throttle : throttles_) {
      if (!throttle->pending_) continue;
      throttle->pending_ = false;
      if (throttle->part_.isEmpty())
        throttle->widget_->update();
      else
        throttle->widget_->update(throttle->part_);
      throttle->part_ = QRect();
      shown = true;
    }
    if (!shown) timer_.stop();
  }

 private:
  static inline TFrameClock* instance_ = nullptr;
  QBasicTimer timer_;
  std::vector<TRepaintThrottle*> throttles_;
};

TRepaintThrottle::TRepaintThrottle(QWidget* widget) : widget_(widget) { TFrameClock::Join(this); }

TRepaintThrottle::~TRepaintThrottle() { TFrameClock::Leave(this); }

void TRepaintThrottle::Request() {
  if (!widget_->isVisible()) return;
  pending_ = true;
  part_ = QRect();
  TFrameClock::Wake();
}

void TRepaintThrottle::Request(const QRect& part) {
  if (!widget_->isVisible() || part.isEmpty()) return;
  // Once all of it is due, a part adds nothing.
  if (!pending_ || !part_.isEmpty()) part_ = part_.united(part);
  pending_ = true;
  TFrameClock::Wake();
}

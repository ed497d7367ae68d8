#pragma once
// Limits how often a widget that changes on every 10 ms tick is sent to the
// screen. Each flush to the display costs far more than the drawing itself, and
// a screen refreshes far slower than 100 times a second. All throttled widgets
// share one frame clock, so the changes of one period reach the screen together,
// in one paint pass and one flush. A change is shown at the next frame, within
// one period, always with the newest state; none is left unshown. The clock
// runs only while changes come: a still picture costs nothing.
//
// The clock is started by a change, which the sound tick makes, and keeps its
// own exact period from there: its frames fall just after a tick and are shown
// in the same wake-up of the user-interface thread, not in one of their own.

#include <QRect>

class QWidget;

class TRepaintThrottle {
 public:
  // The frame period: 20 frames a second, smooth enough for falling bars.
  static const int kPeriodMs;

  explicit TRepaintThrottle(QWidget* widget);
  ~TRepaintThrottle();
  TRepaintThrottle(const TRepaintThrottle&) = delete;
  TRepaintThrottle& operator=(const TRepaintThrottle&) = delete;

  // The widget has changed: it is repainted at the next frame.
  void Request();
  // Only this part of it has changed: only the parts asked for by the next
  // frame are repainted.
  void Request(const QRect& part);

 private:
  friend class TFrameClock;

  QWidget* widget_;
  bool pending_ = false;
  QRect part_;  // what to repaint; empty with pending_ set: all of it
};

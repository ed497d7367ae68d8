#pragma once
// A horizontal track bar: Position stays within Min..Max, the change handler runs
// only when the position really changes (by the user or by the program), and a
// selection range SelStart..SelEnd is drawn as a band in a lane of its own below
// the thumb, lined up with the thumb's positions.

#include <QRect>
#include <QSlider>
#include <functional>
#include <string>

#include "platform/RepaintThrottle.h"

class QPainter;
class QStyleOptionSlider;

class TTrackBar : public QSlider {
 public:
  explicit TTrackBar(QWidget* parent = nullptr);

  int Min() const { return minimum(); }
  void SetMin(int value);
  int Max() const { return maximum(); }
  void SetMax(int value);
  int Position() const { return position_; }
  void SetPosition(int value);
  int SelStart() const { return selStart_; }
  void SetSelStart(int value);
  int SelEnd() const { return selEnd_; }
  void SetSelEnd(int value);

  std::function<void()> OnChange;
  // Stored like the designer's hint; what the pointer shows is up to the window.
  std::string Hint;

  // Height of the selection's lane at the bottom of the bar.
  static constexpr int SelectionLaneHeight = 6;
  QRect ThumbLane() const;
  QRect SelectionLane() const;
  // Where the thumb's centre stands for a value (clamped to the range).
  int ThumbCentreX(int value) const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void PositionChanged(int value);
  void PaintThumb(QPainter& painter, const QStyleOptionSlider& slider) const;
  void PaintSelection(QPainter& painter) const;

  int position_ = 0;
  int selStart_ = 0;
  int selEnd_ = 0;
  TRepaintThrottle repaint_{this};  // the level display moves on every tick
};

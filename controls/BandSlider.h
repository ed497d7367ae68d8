#pragma once
// A horizontal slider with a band below its thumb: the band runs from
// BandStart to BandEnd, lined up with the thumb's positions, in a lane of its
// own so the thumb never hides it. The threshold slider shows the level in
// it, the hang-time slider the hang time in force.

#include <QRect>
#include <QSlider>

#include "platform/RepaintThrottle.h"

class QPainter;
class QStyleOptionSlider;

class TBandSlider : public QSlider {
 public:
  // A range of 0..10, like a new QSlider's 0..99 a placeholder for the owner's.
  explicit TBandSlider(QWidget* parent = nullptr);

  int BandStart() const { return bandStart_; }
  void SetBandStart(int value);
  int BandEnd() const { return bandEnd_; }
  // The level moves on every step: only the band's lane is repainted, at the
  // next frame.
  void SetBandEnd(int value);

  // Height of the band's lane at the bottom of the slider.
  static constexpr int kBandLaneHeight = 6;
  QRect ThumbLane() const;
  QRect BandLane() const;
  // Where the thumb's centre stands for a value (clamped to the range).
  int ThumbCentreX(int value) const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void PaintThumbLane(QPainter& painter) const;
  void PaintThumb(QPainter& painter, const QStyleOptionSlider& slider) const;
  void PaintBand(QPainter& painter) const;

  int bandStart_ = 0;
  int bandEnd_ = 0;
  TRepaintThrottle repaint_{this};
};

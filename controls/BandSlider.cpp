#include "controls/BandSlider.h"

#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionSlider>
#include <algorithm>

TBandSlider::TBandSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
  setRange(0, 10);
  setTickPosition(QSlider::NoTicks);
}

void TBandSlider::SetBandStart(int value) {
  if (value == bandStart_) return;
  bandStart_ = value;
  update();
}

void TBandSlider::SetBandEnd(int value) {
  if (value == bandEnd_) return;
  bandEnd_ = value;
  repaint_.Request(BandLane());  // the thumb stays
}

QRect TBandSlider::ThumbLane() const { return rect().adjusted(0, 0, 0, -kBandLaneHeight); }

QRect TBandSlider::BandLane() const { return QRect(0, height() - kBandLaneHeight, width(), kBandLaneHeight); }

int TBandSlider::ThumbCentreX(int value) const {
  QStyleOptionSlider option;
  initStyleOption(&option);
  option.rect = ThumbLane();
  const QRect groove = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
  const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
  const int span = groove.width() - handle.width();
  return groove.left() + handle.width() / 2 +
         QStyle::sliderPositionFromValue(minimum(), maximum(), std::clamp(value, minimum(), maximum()), span);
}

void TBandSlider::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  // A repaint of the band's lane alone (the level moving) leaves the thumb be.
  if (event->rect().intersects(ThumbLane())) PaintThumbLane(painter);
  PaintBand(painter);
}

void TBandSlider::PaintThumbLane(QPainter& painter) const {
  QStyleOptionSlider option;
  initStyleOption(&option);
  option.rect = ThumbLane();

  // The channel is drawn as if the thumb stood at the minimum: styles that fill
  // the channel up to the thumb (Fusion does) would show the position a second
  // time, as a bar of its own beside the band.
  QStyleOptionSlider channel = option;
  channel.subControls = QStyle::SC_SliderGroove;
  channel.activeSubControls = QStyle::SC_None;
  channel.sliderPosition = channel.sliderValue = minimum();
  style()->drawComplexControl(QStyle::CC_Slider, &channel, &painter, this);
  PaintThumb(painter, option);
}

// A style draws its thumb at its own size (Fusion: 15 x 15), which would cover
// the band's lane; the thumb is drawn as a button face that fits its lane.
void TBandSlider::PaintThumb(QPainter& painter, const QStyleOptionSlider& slider) const {
  const QRect handle = style()->subControlRect(QStyle::CC_Slider, &slider, QStyle::SC_SliderHandle, this);
  const QRect lane = ThumbLane();
  QStyleOptionButton thumb;
  thumb.initFrom(this);
  thumb.rect = QRect(handle.left(), lane.top(), handle.width(), lane.height());
  if (slider.activeSubControls & QStyle::SC_SliderHandle) thumb.state |= QStyle::State_MouseOver;
  if (isSliderDown())
    thumb.state |= QStyle::State_Sunken;
  else
    thumb.state |= QStyle::State_Raised;
  style()->drawPrimitive(QStyle::PE_PanelButtonCommand, &thumb, &painter, this);
  if (hasFocus()) {
    QStyleOptionFocusRect focus;
    focus.QStyleOption::operator=(thumb);
    focus.rect = thumb.rect.adjusted(2, 2, -2, -2);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
  }
}

// The band has a lane of its own below the thumb, so the thumb never hides
// it: the level on the threshold slider is readable wherever the thumb stands.
void TBandSlider::PaintBand(QPainter& painter) const {
  const QRect lane = BandLane().adjusted(0, 1, 0, 0);  // one pixel apart from the thumb
  const int left = ThumbCentreX(minimum());
  const int right = ThumbCentreX(maximum());
  const QRectF trough(left - 0.5, lane.top() + 0.5, right - left + 1, lane.height() - 1);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(palette().color(QPalette::Mid), 1));
  painter.setBrush(palette().color(QPalette::Base));
  painter.drawRoundedRect(trough, 1.5, 1.5);

  const int from = ThumbCentreX(std::min(bandStart_, bandEnd_));
  const int to = ThumbCentreX(std::max(bandStart_, bandEnd_));
  if (from >= to) return;
  // The band covers the trough's outline too: as tall as the lane allows.
  painter.setPen(Qt::NoPen);
  painter.setBrush(palette().color(QPalette::Highlight));
  painter.drawRoundedRect(QRectF(from - 0.5, trough.top() - 0.5, to - from + 1, trough.height() + 1), 1.5, 1.5);
}

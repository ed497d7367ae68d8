#include "platform/TrackBar.h"

#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionSlider>
#include <algorithm>

#include "platform/Handler.h"

TTrackBar::TTrackBar(QWidget* parent) : QSlider(Qt::Horizontal, parent) {
  setRange(0, 10);
  setTickPosition(QSlider::NoTicks);
  // QSlider clamps its value to the range and signals only real changes,
  // whether the user moved the thumb or the program set it.
  connect(this, &QSlider::valueChanged, this, [this](int value) { PositionChanged(value); });
}

void TTrackBar::SetMin(int value) { setMinimum(value); }

void TTrackBar::SetMax(int value) { setMaximum(value); }

void TTrackBar::SetPosition(int value) { setValue(value); }

void TTrackBar::PositionChanged(int value) {
  position_ = value;
  if (OnChange) RunHandler(OnChange);
}

void TTrackBar::SetSelStart(int value) {
  if (value == selStart_) return;
  selStart_ = value;
  update();
}

void TTrackBar::SetSelEnd(int value) {
  if (value == selEnd_) return;
  selEnd_ = value;
  repaint_.Request(SelectionLane());  // the level moves on every tick; the thumb stays
}

QRect TTrackBar::ThumbLane() const { return rect().adjusted(0, 0, 0, -SelectionLaneHeight); }

QRect TTrackBar::SelectionLane() const {
  return QRect(0, height() - SelectionLaneHeight, width(), SelectionLaneHeight);
}

int TTrackBar::ThumbCentreX(int value) const {
  QStyleOptionSlider option;
  initStyleOption(&option);
  option.rect = ThumbLane();
  const QRect groove = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
  const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
  const int span = groove.width() - handle.width();
  return groove.left() + handle.width() / 2 +
         QStyle::sliderPositionFromValue(minimum(), maximum(), std::clamp(value, minimum(), maximum()), span);
}

void TTrackBar::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  // A repaint of the selection's lane alone (the level moving) leaves the thumb be.
  if (event->rect().intersects(ThumbLane())) PaintThumbLane(painter);
  PaintSelection(painter);
}

void TTrackBar::PaintThumbLane(QPainter& painter) const {
  QStyleOptionSlider option;
  initStyleOption(&option);
  option.rect = ThumbLane();

  // The channel is drawn as if the thumb stood at the minimum: styles that fill
  // the channel up to the thumb (Fusion does) would show the position a second
  // time, as a bar of its own beside the selection.
  QStyleOptionSlider channel = option;
  channel.subControls = QStyle::SC_SliderGroove;
  channel.activeSubControls = QStyle::SC_None;
  channel.sliderPosition = channel.sliderValue = minimum();
  style()->drawComplexControl(QStyle::CC_Slider, &channel, &painter, this);
  PaintThumb(painter, option);
}

// A style draws its thumb at its own size (Fusion: 15 x 15), which would cover
// the selection's lane; the thumb is drawn as a button face that fits its lane.
void TTrackBar::PaintThumb(QPainter& painter, const QStyleOptionSlider& slider) const {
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

// The selection has a lane of its own below the thumb, so the thumb never hides
// it: the level on the threshold bar is readable wherever the thumb stands.
void TTrackBar::PaintSelection(QPainter& painter) const {
  const QRect lane = SelectionLane().adjusted(0, 1, 0, 0);  // one pixel apart from the thumb
  const int left = ThumbCentreX(minimum());
  const int right = ThumbCentreX(maximum());
  const QRectF trough(left - 0.5, lane.top() + 0.5, right - left + 1, lane.height() - 1);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(palette().color(QPalette::Mid), 1));
  painter.setBrush(palette().color(QPalette::Base));
  painter.drawRoundedRect(trough, 1.5, 1.5);

  const int from = ThumbCentreX(std::min(selStart_, selEnd_));
  const int to = ThumbCentreX(std::max(selStart_, selEnd_));
  if (from >= to) return;
  // The band covers the trough's outline too: as tall as the lane allows.
  painter.setPen(Qt::NoPen);
  painter.setBrush(palette().color(QPalette::Highlight));
  painter.drawRoundedRect(QRectF(from - 0.5, trough.top() - 0.5, to - from + 1, trough.height() + 1), 1.5, 1.5);
}

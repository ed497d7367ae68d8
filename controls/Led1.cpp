#include "controls/Led1.h"

#include "platform/Handler.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

namespace {

// One colour channel of a gradient step: the step size is cut toward zero, so
// the last step may stop short of the second colour.
int StepOf(int from, int to, int steps) { return (to == from || steps == 0) ? 0 : (to - from) / steps; }

}  // namespace

TLed::TLed(QWidget* parent) : QWidget(parent) { resize(10, 33); }

void TLed::Paint() {
  picture_.SetSize(width(), height());  // reallocates only after the control was resized
  // Every paint starts on a fresh surface whose pen stands at the top-left
  // corner; the brush, like the canvas's other settings, stays as it was.
  picture_.Canvas().MoveTo(0, 0);
  switch (style_) {
    case lsGradient1:
    case lsGradient2: PaintGradient(); break;
    case lsAlternative: PaintAlternative(); break;
    default:  // an unknown style draws nothing
      break;
  }
  ++paintCount_;
  painted_ = true;
  if (!inPaintEvent_) update();
}

void TLed::PaintGradient() {
  TCanvas& canvas = picture_.Canvas();
  const int W = width(), H = height();
  const TColor A = on_ ? color1_ : offColor1_;
  const TColor B = on_ ? color2_ : offColor2_;
  // lsGradient1 counts steps from the larger side, lsGradient2 from the smaller.
  const int side = ((H >= W) == (style_ == lsGradient1)) ? H : W;
  // A side under 3 pixels leaves no room for a gradient: one rectangle in A.
  const int steps = side < 3 ? 0 : std::uint16_t(side - 1) / 2;
  const int dr = StepOf(RedOf(A), RedOf(B), steps);
  const int dg = StepOf(GreenOf(A), GreenOf(B), steps);
  const int db = StepOf(BlueOf(A), BlueOf(B), steps);
  for (int k = 0; k <= steps; ++k) {
    const TColor color = RGBColor(RedOf(A) + k * dr, GreenOf(A) + k * dg, BlueOf(A) + k * db);
    canvas.SetPenColor(color);
    if (!diagShining_) canvas.SetBrushColor(color);
    canvas.RoundRect(k, k, W - k - 1, H - k - 1, radius_, radius_);
    // Only the first step's line has length: after it the pen stands at (W, H).
    canvas.LineTo(W, H);
  }
}

void TLed::PaintAlternative() {
  TCanvas& canvas = picture_.Canvas();
  const int W = width(), H = height();
  const TColor A = on_ ? color1_ : offColor1_;
  const TColor B = on_ ? color2_ : offColor2_;
  const int rings = (W - 1) / 4 + 1;  // the width alone sets the count
  for (int a = 0; a < rings; ++a) {
    canvas.SetPenColor(A);
    if (!diagShining_) canvas.SetBrushColor(B);
    canvas.RoundRect(2 * a, 2 * a, W - 2 * a - 1, H - 2 * a - 1, radius_, radius_);
    canvas.SetPenColor(B);
    if (!diagShining_) canvas.SetBrushColor(A);
    canvas.RoundRect(2 * a + 1, 2 * a + 1, W - 2 * a - 2, H - 2 * a - 2, radius_, radius_);
  }
}

void TLed::Click() {
  if (!clickAction_) return;
  on_ = !on_;
  Paint();
}

void TLed::DblClick() {
  if (!dblClickAction_) return;
  on_ = !on_;
  Paint();
}

void TLed::paintEvent(QPaintEvent*) {
  // The picture is kept up to date by Paint(); draw it afresh only when the
  // control has never been painted or has changed size since.
  if (!painted_ || picture_.Width() != width() || picture_.Height() != height()) {
    inPaintEvent_ = true;
    Paint();
    inPaintEvent_ = false;
  }
  QPainter painter(this);
  painter.drawImage(0, 0, picture_.Image());
}

void TLed::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) pressed_ = true;
}

void TLed::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const bool clicked = pressed_ && rect().contains(event->position().toPoint());
  pressed_ = false;
  if (!clicked) return;
  RunHandler([this] {
    Click();
    if (OnClick) OnClick();
  });
}

void TLed::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  pressed_ = false;  // the release that ends a double click is no click of its own
  RunHandler([this] {
    DblClick();
    if (OnDblClick) OnDblClick();
  });
}

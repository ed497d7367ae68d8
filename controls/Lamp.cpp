#include "controls/Lamp.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "controls/ExactFill.h"
#include "platform/Handler.h"

namespace {

using i64 = std::int64_t;

// One colour channel of a gradient step: the step size is cut toward zero, so
// the last step may stop short of the second colour.
int StepOf(int from, int to, int steps) { return (to == from || steps == 0) ? 0 : (to - from) / steps; }

// How far a rounded corner pulls row d (counted from the nearer edge) inward:
// the first column whose centre lies inside an ellipse through the pixel
// centres of an a x b half-axis corner.
i64 CornerInset(i64 d, double a, double b) {
  const double dy = b - double(d);
  if (dy <= 0 || b <= 0) return 0;
  const double ratio = dy / b;
  const double half = a * std::sqrt(std::max(0.0, 1.0 - ratio * ratio));
  return i64(std::ceil(a - half - 1e-9));
}

// The line from the top-left corner to (w, h), its end point left out: on each
// step along the longer axis the other coordinate is rounded half down.
void Diagonal(QPainter& painter, const QSize& picture, int w, int h, const QColor& color) {
  const bool xMajor = w > h;
  const i64 majorLen = xMajor ? w : h, minorLen = xMajor ? h : w;
  for (i64 m = 0; m < majorLen; ++m) {
    const i64 n = (2 * m * minorLen + majorLen - 1) / (2 * majorLen);
    const i64 x = xMajor ? m : n, y = xMajor ? n : m;
    FillExact(painter, picture, x, y, x + 1, y + 1, color);
  }
}

}  // namespace

TLamp::TLamp(QWidget* parent) : QWidget(parent) { resize(10, 33); }

// Keeps the pixels both sizes share; the rest starts see-through.
void TLamp::FitPicture() {
  if (picture_.size() == size()) return;
  QImage fitted;
  if (width() > 0 && height() > 0) {
    fitted = QImage(size(), QImage::Format_ARGB32_Premultiplied);
    fitted.fill(Qt::transparent);
    QPainter painter(&fitted);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(0, 0, picture_);
  }
  picture_ = std::move(fitted);
}

void TLamp::Paint() {
  FitPicture();  // reallocates only after the control was resized
  if (!picture_.isNull()) {
    QPainter painter(&picture_);
    switch (style_) {
      case TLampStyle::kGradientLongSide:
      case TLampStyle::kGradientShortSide: PaintGradient(painter); break;
      case TLampStyle::kRings: PaintRings(painter); break;
      default:  // an unknown style draws nothing
        break;
    }
  }
  ++paintCount_;
  painted_ = true;
  if (!inPaintEvent_) update();
}

void TLamp::PaintGradient(QPainter& painter) {
  const int w = width(), h = height();
  const QColor a = on_ ? color1_ : offColor1_;
  const QColor b = on_ ? color2_ : offColor2_;
  const int side = ((h >= w) == (style_ == TLampStyle::kGradientLongSide)) ? h : w;
  // A side under 3 pixels leaves no room for a gradient: one rectangle in the first colour.
  const int steps = side < 3 ? 0 : std::uint16_t(side - 1) / 2;
  const int dr = StepOf(a.red(), b.red(), steps);
  const int dg = StepOf(a.green(), b.green(), steps);
  const int db = StepOf(a.blue(), b.blue(), steps);
  for (int k = 0; k <= steps; ++k) {
    const QColor color(a.red() + k * dr, a.green() + k * dg, a.blue() + k * db);
    if (!diagShining_) fill_ = color;
    RoundedRect(painter, k, k, w - k - 1, h - k - 1, color);
    // The outermost step also runs a line to the far corner; the steps inside
    // cover it but for the last column and row and the corners.
    if (k == 0) Diagonal(painter, picture_.size(), w, h, color);
  }
}

void TLamp::PaintRings(QPainter& painter) {
  const int w = width(), h = height();
  const QColor a = on_ ? color1_ : offColor1_;
  const QColor b = on_ ? color2_ : offColor2_;
  const int rings = (w - 1) / 4 + 1;  // the width alone sets the count
  for (int r = 0; r < rings; ++r) {
    if (!diagShining_) fill_ = b;
    RoundedRect(painter, 2 * r, 2 * r, w - 2 * r - 1, h - 2 * r - 1, a);
    if (!diagShining_) fill_ = a;
    RoundedRect(painter, 2 * r + 1, 2 * r + 1, w - 2 * r - 2, h - 2 * r - 2, b);
  }
}

// Inverted corners are put in order first; an empty rectangle draws nothing.
void TLamp::Rect(QPainter& painter, int x1, int y1, int x2, int y2, const QColor& outline) {
  const i64 left = std::min(x1, x2), right = std::max(x1, x2);
  const i64 top = std::min(y1, y2), bottom = std::max(y1, y2);
  if (left == right || top == bottom) return;
  const QSize s = picture_.size();
  if (outline == fill_ || right - left <= 2 || bottom - top <= 2) {
    FillExact(painter, s, left, top, right, bottom, outline);  // no inside, or one that looks the same
    return;
  }
  FillExact(painter, s, left, top, right, top + 1, outline);
  FillExact(painter, s, left, bottom - 1, right, bottom, outline);
  FillExact(painter, s, left, top + 1, left + 1, bottom - 1, outline);
  FillExact(painter, s, right - 1, top + 1, right, bottom - 1, outline);
  FillExact(painter, s, left + 1, top + 1, right - 1, bottom - 1, fill_);
}

void TLamp::RoundedRect(QPainter& painter, int x1, int y1, int x2, int y2, const QColor& outline) {
  const i64 left = std::min(x1, x2), right = std::max(x1, x2);
  const i64 top = std::min(y1, y2), bottom = std::max(y1, y2);
  const i64 ew = std::min<i64>(radius_, right - left);
  const i64 eh = std::min<i64>(radius_, bottom - top);
  // An ellipse of one or two pixels rounds nothing.
  if (ew < 3 || eh < 3) {
    Rect(painter, x1, y1, x2, y2, outline);
    return;
  }
  const QSize s = picture_.size();
  const double a = double(ew - 1) / 2, b = double(eh - 1) / 2;
  // Each row is a span with an outline of some width at both ends (or all
  // outline); rows alike are filled together, the straight sides in one go.
  struct TSpan {
    i64 Left, Right, Edge;  // edge 0: the whole span in the outline's colour
    bool operator==(const TSpan&) const = default;
  };
  const auto spanOf = [&](i64 row) -> TSpan {
    const i64 d = std::min(row - top, bottom - 1 - row);
    const i64 inset = CornerInset(d, a, b);
    const i64 spanLeft = left + inset, spanRight = right - inset;  // right end exclusive
    if (d == 0) return {spanLeft, spanRight, 0};
    // The outline reaches back to where the outer row began, so it stays closed.
    const i64 edge = std::max<i64>(1, CornerInset(d - 1, a, b) - inset);
    if (2 * edge >= spanRight - spanLeft) return {spanLeft, spanRight, 0};
    return {spanLeft, spanRight, edge};
  };
  const auto fillRows = [&](const TSpan& span, i64 from, i64 to) {
    if (span.Edge == 0) {
      FillExact(painter, s, span.Left, from, span.Right, to, outline);
      return;
    }
    FillExact(painter, s, span.Left, from, span.Left + span.Edge, to, outline);
    FillExact(painter, s, span.Left + span.Edge, from, span.Right - span.Edge, to, fill_);
    FillExact(painter, s, span.Right - span.Edge, from, span.Right, to, outline);
  };
  const i64 firstRow = std::max<i64>(top, 0), lastRow = std::min<i64>(bottom, s.height());
  i64 runStart = firstRow;
  for (i64 row = firstRow + 1; row <= lastRow; ++row) {
    const TSpan run = spanOf(runStart);
    if (row < lastRow && spanOf(row) == run) continue;
    fillRows(run, runStart, row);
    runStart = row;
  }
}

void TLamp::Click() {
  if (!clickAction_) return;
  on_ = !on_;
  Paint();
}

void TLamp::DblClick() {
  if (!dblClickAction_) return;
  on_ = !on_;
  Paint();
}

void TLamp::paintEvent(QPaintEvent*) {
  // The picture is kept up to date by Paint(); draw it afresh only when the
  // control has never been painted or has changed size since.
  if (!painted_ || picture_.size() != size()) {
    inPaintEvent_ = true;
    Paint();
    inPaintEvent_ = false;
  }
  QPainter painter(this);
  painter.drawImage(0, 0, picture_);
}

void TLamp::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) pressed_ = true;
}

void TLamp::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const bool clicked = pressed_ && rect().contains(event->position().toPoint());
  pressed_ = false;
  if (!clicked) return;
  RunHandler([this] {
    Click();
    if (OnClick) OnClick();
  });
}

void TLamp::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  pressed_ = false;  // the release that ends a double click is no click of its own
  RunHandler([this] {
    DblClick();
    if (OnDblClick) OnDblClick();
  });
}

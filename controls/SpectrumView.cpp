#include "controls/SpectrumView.h"

#include <QPaintEvent>
#include <algorithm>
#include <cmath>
#include <limits>

#include "controls/ExactFill.h"

namespace {

constexpr int kFirstBin = 5;

// Levels and coordinates are worked out in 64 bits and brought back into int
// range here; anything that far out is clipped either way.
std::int64_t Coord(std::int64_t v) {
  constexpr std::int64_t lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
  return v < lo ? lo : v > hi ? hi : v;
}

// level - fall without overflow (a negative fall is the owner's odd wish, not an error).
std::int32_t Fallen(std::int32_t level, std::int64_t fall) {
  constexpr std::int64_t lo = std::numeric_limits<std::int32_t>::min();
  constexpr std::int64_t hi = std::numeric_limits<std::int32_t>::max();
  const std::int64_t v = std::int64_t(level) - fall;
  return std::int32_t(v < lo ? lo : v > hi ? hi : v);
}

// A level after frames frames of the same value, as that many single frames
// leave it: it jumps up to the value at once; above it, it falls by fall a
// frame, on one frame past the value and on the next back to it. So one frame
// may show a bar below its value, as the display always has.
std::int32_t AfterFrames(std::int32_t level, std::int32_t value, std::int32_t fall, std::int32_t frames) {
  if (value >= level) return value;
  if (frames > 1 && Fallen(level, std::int64_t(fall) * (frames - 1)) <= value) return value;
  return Fallen(level, std::int64_t(fall) * frames);
}

}  // namespace

TSpectrumView::TSpectrumView(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);  // paintEvent covers all it is asked to
}

std::int32_t TSpectrumView::ColumnValue(float value) {
  const double product = double(std::fabs(value)) * 500.0;
  if (std::isnan(product)) return 0;
  if (product >= 2147483648.0) return std::numeric_limits<std::int32_t>::max();
  return std::int32_t(product);  // cut toward zero
}

// The frame follows the widget's size at each Draw (a hidden widget learns its
// size only when shown); it keeps the pixels both sizes share, the rest black.
void TSpectrumView::FitFrame() {
  if (frame_.size() == size()) return;
  if (painter_.isActive()) painter_.end();
  QImage fitted;
  if (width() > 0 && height() > 0) {
    fitted = QImage(size(), QImage::Format_RGB32);
    fitted.fill(Qt::black);
    QPainter copy(&fitted);
    copy.drawImage(0, 0, frame_);
  }
  frame_ = std::move(fitted);
  if (!frame_.isNull()) painter_.begin(&frame_);
}

void TSpectrumView::UpdateLevels(int column, std::int32_t value, std::int32_t steps) {
  if (value > MaxBarHeight) value = MaxBarHeight;
  std::int32_t& peak = PeakLevels[column];
  std::int32_t& bar = BarLevels[column];
  // A level jumps up to the value at once and falls by a fixed step; the floor is 0.
  peak = AfterFrames(peak, value, PeakFall, steps);
  bar = AfterFrames(bar, value, BarFall, steps);
  if (peak < 0) peak = 0;
  if (bar < 0) bar = 0;
}

void TSpectrumView::Fill(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom,
                         const QColor& color) {
  if (painter_.isActive()) FillExact(painter_, frame_.size(), left, top, right, bottom, color);
}

// Lines run from the bottom up to the bar's top, the peak a pixel of the bar's
// colour; bars are filled rectangles under a peak line of a colour of its own.
void TSpectrumView::DrawColumn(int column, std::int64_t x, std::int64_t y, std::int64_t h) {
  const std::int64_t peakY = Coord(y + h - PeakLevels[column]);
  const std::int64_t barY = Coord(y + h - BarLevels[column]);
  const std::int64_t bottom = Coord(y + h);
  if (DrawStyle == 0) {
    const std::int64_t lineX = Coord(x + column);
    // From the bottom row up to the bar's top, the top row itself left out.
    if (barY < bottom)
      Fill(lineX, barY + 1, lineX + 1, bottom + 1, BarColor);
    else if (barY > bottom)
      Fill(lineX, bottom, lineX + 1, barY, BarColor);
    if (ShowPeaks) Fill(lineX, peakY, lineX + 1, peakY + 1, BarColor);
  } else if (DrawStyle == 1) {
    const std::int64_t x0 = x + std::int64_t(column) * (std::int64_t(BarWidth) + 1);
    const std::int64_t left = Coord(x0), right = Coord(x0 + BarWidth);
    if (ShowPeaks) {
      // The mark goes first: where the bar reaches it, the bar's top covers it.
      // It starts at the bar's left edge and leaves out its far end, whichever
      // way a negative width turns it.
      if (left < right)
        Fill(left, peakY, right, peakY + 1, PeakColor);
      else if (left > right)
        Fill(right + 1, peakY, left + 1, peakY + 1, PeakColor);
    }
    Fill(std::min(left, right), std::min(barY, bottom), std::max(left, right), std::max(barY, bottom), BarColor);
  }
}

QRect TSpectrumView::Draw(const TFFTBlock& spectrum, int x, int y, int steps) {
  FitFrame();
  const std::int32_t stepsAtLeastOne = steps < 1 ? 1 : steps;
  for (int i = 0; i < kColumns; ++i) UpdateLevels(i, ColumnValue(spectrum[kFirstBin + i * BinStep]), stepsAtLeastOne);
  const QRect changed =
      drawnValid_ && LookNow(x, y) == drawnLook_ && CanRedrawMoved(drawnLook_) ? RedrawMoved() : DrawWhole(x, y);
  if (!changed.isEmpty()) repaint_.Request(changed);
  drawnOnce_ = true;
  return changed;
}

TSpectrumView::TLook TSpectrumView::LookNow(int x, int y) const {
  return {x,         y,        frame_.width(), frame_.height(), BackColor.rgb(), BarColor.rgb(), PeakColor.rgb(),
          DrawStyle, BarWidth, ShowPeaks};
}

// Each column keeps to a strip of its own only while bars have no negative
// width; only a cleared frame without a background is the levels alone.
bool TSpectrumView::CanRedrawMoved(const TLook& look) const {
  return ClearFrame && !UseBackground && (look.Style != 1 || look.BarWidth >= 0);
}

QRect TSpectrumView::DrawWhole(int x, int y) {
  if (ClearFrame) {
    Fill(0, 0, frame_.width(), frame_.height(), BackColor);
    if (UseBackground && Background.isNull()) {
      Fill(0, 0, frame_.width(), frame_.height(), Qt::black);  // no picture given: a black one
    } else if (UseBackground && painter_.isActive()) {
      painter_.setCompositionMode(QPainter::CompositionMode_Source);  // a plain copy of its pixels
      painter_.drawImage(0, 0, Background);
      painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
  }
  const std::int64_t H = frame_.height();
  for (int i = 0; i < kColumns; ++i) DrawColumn(i, x, y, H);

  drawnLook_ = LookNow(x, y);
  drawnValid_ = CanRedrawMoved(drawnLook_);
  drawnPeaks_ = PeakLevels;
  drawnBars_ = BarLevels;
  // Columns wholly outside the frame never show: their moves are not looked at.
  shownFirst_ = kColumns;
  shownEnd_ = 0;
  for (int i = 0; i < kColumns; ++i) {
    const TStrip strip = StripOf(i);
    if (strip.Left >= frame_.width() || strip.Left + strip.Width <= 0 || strip.Width <= 0) continue;
    shownFirst_ = std::min(shownFirst_, i);
    shownEnd_ = i + 1;
  }
  return frame_.rect();
}

TSpectrumView::TStrip TSpectrumView::StripOf(int column) const {
  const TLook& look = drawnLook_;
  if (look.Style == 0) return {look.X + column, 1};
  if (look.Style == 1) return {look.X + std::int64_t(column) * (std::int64_t(look.BarWidth) + 1), look.BarWidth};
  return {0, 0};  // no columns are drawn
}

QRect TSpectrumView::RedrawMoved() {
  TChange change{frame_.width(), frame_.height(), 0, 0};
  for (int i = shownFirst_; i < shownEnd_; ++i) {
    if (PeakLevels[i] == drawnPeaks_[i] && BarLevels[i] == drawnBars_[i]) continue;
    RedrawColumn(i, change);
    drawnPeaks_[i] = PeakLevels[i];
    drawnBars_[i] = BarLevels[i];
  }
  if (change.Left >= change.Right || change.Top >= change.Bottom) return {};  // nothing moved
  return QRect(int(change.Left), int(change.Top), int(change.Right - change.Left), int(change.Bottom - change.Top));
}

// Turns the column as the last frame drew it into the column as DrawColumn
// would draw it now, touching only the rows that differ. Rows count from the
// top; a bar ends at row Y + H (lines) or just above it (bars).
void TSpectrumView::RedrawColumn(int column, TChange& change) {
  const TLook& look = drawnLook_;
  const std::int64_t base = look.Y + look.Height;
  const bool lines = look.Style == 0;
  const auto [left, width] = StripOf(column);
  const QColor back = QColor::fromRgb(look.Back), bar = QColor::fromRgb(look.Bar);
  const QColor markColor = lines ? bar : QColor::fromRgb(look.Peak);
  // A bar of height B covers rows barTop(B) .. bottom - 1.
  const std::int64_t bottom = lines ? base + 1 : base;
  const auto barTop = [&](std::int64_t level) { return bottom - level; };

  const std::int64_t oldBar = drawnBars_[column], newBar = BarLevels[column];
  const auto inNewBar = [&](std::int64_t row) { return row >= barTop(newBar) && row < bottom; };
  const auto cleared = [&](std::int64_t row) {
    return newBar < oldBar && row >= barTop(oldBar) && row < barTop(newBar);
  };
  if (newBar < oldBar) FillRows(left, width, barTop(oldBar), barTop(newBar), back, change);
  if (newBar > oldBar) FillRows(left, width, barTop(newBar), barTop(oldBar), bar, change);
  if (!look.ShowPeaks) return;
  // A mark inside the bar is covered by it.
  const std::int64_t oldMark = base - drawnPeaks_[column], newMark = base - PeakLevels[column];
  if (oldMark != newMark && !inNewBar(oldMark) && !cleared(oldMark))
    FillRows(left, width, oldMark, oldMark + 1, back, change);
  if (!inNewBar(newMark) && (newMark != oldMark || cleared(newMark)))
    FillRows(left, width, newMark, newMark + 1, markColor, change);
}

void TSpectrumView::FillRows(std::int64_t left, std::int64_t width, std::int64_t top, std::int64_t bottom,
                             const QColor& color, TChange& change) {
  const std::int64_t l = std::max<std::int64_t>(left, 0), r = std::min<std::int64_t>(left + width, frame_.width());
  const std::int64_t t = std::max<std::int64_t>(top, 0), b = std::min<std::int64_t>(bottom, frame_.height());
  if (l >= r || t >= b) return;
  Fill(l, t, r, b, color);
  change = {std::min(change.Left, l), std::min(change.Top, t), std::max(change.Right, r), std::max(change.Bottom, b)};
}

void TSpectrumView::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  // Until the first frame the widget shows the window's colour, as an empty
  // panel would.
  if (!drawnOnce_) {
    painter.fillRect(event->rect(), palette().color(QPalette::Window));
    return;
  }
  if (frame_.size() != size()) painter.fillRect(event->rect(), palette().color(QPalette::Window));
  painter.drawImage(event->rect(), frame_, event->rect());
}

#include "controls/spectrum_vis.h"

#include <algorithm>
#include <cmath>
#include <limits>

TSpectrum* AppSpectrum = nullptr;

namespace {

constexpr int kFirstBin = 5;

// Levels and coordinates are worked out in 64 bits and brought back into int
// range here; anything that far out is clipped by the canvas either way.
int Coord(std::int64_t v) {
  constexpr std::int64_t lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
  return int(v < lo ? lo : v > hi ? hi : v);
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

TSpectrum::TSpectrum(int Width, int Height) : FrameBitmap(Width, Height), BackgroundBitmap(Width, Height) {}

std::int32_t TSpectrum::ColumnValue(float value) {
  const double product = double(std::fabs(value)) * 500.0;
  if (std::isnan(product)) return 0;
  if (product >= 2147483648.0) return std::numeric_limits<std::int32_t>::max();
  return std::int32_t(product);  // cut toward zero
}

void TSpectrum::UpdateLevels(int column, std::int32_t value, std::int32_t steps) {
  if (value > MaxBarHeight) value = MaxBarHeight;
  std::int32_t& peak = PeakLevels[column];
  std::int32_t& bar = BarLevels[column];
  // A level jumps up to the value at once and falls by a fixed step; the floor is 0.
  peak = AfterFrames(peak, value, PeakFall, steps);
  bar = AfterFrames(bar, value, BarFall, steps);
  if (peak < 0) peak = 0;
  if (bar < 0) bar = 0;
}

void TSpectrum::DrawColumn(int column, std::int64_t X, std::int64_t Y, std::int64_t H) {
  TCanvas& canvas = FrameBitmap.Canvas();
  const std::int64_t peakY = Y + H - PeakLevels[column];
  const std::int64_t barY = Y + H - BarLevels[column];
  if (DrawStyle == 0) {
    const int x = Coord(X + column);
    canvas.MoveTo(x, Coord(Y + H));
    canvas.LineTo(x, Coord(barY));
    if (ShowPeaks) canvas.Pixels(x, Coord(peakY), BarColor);
  } else if (DrawStyle == 1) {
    const std::int64_t x0 = X + std::int64_t(column) * (std::int64_t(BarWidth) + 1);
    if (ShowPeaks) {
      // The mark goes first: where the bar reaches it, the bar's top covers it.
      canvas.SetPenColor(PeakColor);
      canvas.MoveTo(Coord(x0), Coord(peakY));
      canvas.LineTo(Coord(x0 + BarWidth), Coord(peakY));
    }
    canvas.SetPenColor(BarColor);
    canvas.SetBrushColor(BarColor);
    canvas.Rectangle(Coord(x0), Coord(barY), Coord(x0 + BarWidth), Coord(Y + H));
  }
}

void TSpectrum::Draw(TDeviceContext& DC, const TFFTBlock& Data, int X, int Y, int Steps) {
  const std::int32_t steps = Steps < 1 ? 1 : Steps;
  for (int i = 0; i < kColumns; ++i) UpdateLevels(i, ColumnValue(Data[kFirstBin + i * BinStep]), steps);
  if (drawnValid_ && LookNow(DC, X, Y) == drawnLook_ && CanRedrawMoved(drawnLook_))
    RedrawMoved(DC);
  else
    DrawWhole(DC, X, Y);
}

TSpectrum::TLook TSpectrum::LookNow(const TDeviceContext& DC, int X, int Y) const {
  return {&DC,       X,        Y,        FrameBitmap.Width(), FrameBitmap.Height(), BackColor, BarColor, PeakColor,
          DrawStyle, BarWidth, ShowPeaks};
}

// Each column keeps to a strip of its own only while bars have no negative
// width; only a cleared frame without a background is the levels alone.
bool TSpectrum::CanRedrawMoved(const TLook& look) const {
  return ClearFrame && !UseBackground && (look.style != 1 || look.barWidth >= 0);
}

void TSpectrum::DrawWhole(TDeviceContext& DC, int X, int Y) {
  TCanvas& canvas = FrameBitmap.Canvas();
  if (ClearFrame) {
    canvas.SetPenColor(BackColor);
    canvas.SetBrushColor(BackColor);
    canvas.Rectangle(0, 0, FrameBitmap.Width(), FrameBitmap.Height());
    if (UseBackground) {
      const TRect all{0, 0, BackgroundBitmap.Width(), BackgroundBitmap.Height()};
      canvas.CopyRect(all, BackgroundBitmap.Canvas(), all);
    }
  }
  canvas.SetPenColor(BarColor);
  const std::int64_t H = FrameBitmap.Height();
  for (int i = 0; i < kColumns; ++i) DrawColumn(i, X, Y, H);
  DC.BitBlt(0, 0, FrameBitmap.Width(), FrameBitmap.Height(), FrameBitmap.Image(), 0, 0);

  drawnLook_ = LookNow(DC, X, Y);
  drawnValid_ = CanRedrawMoved(drawnLook_);
  drawnPeaks_ = PeakLevels;
  drawnBars_ = BarLevels;
  // Columns wholly outside the frame never show: their moves are not looked at.
  shownFirst_ = kColumns;
  shownEnd_ = 0;
  for (int i = 0; i < kColumns; ++i) {
    const TStrip strip = StripOf(i);
    if (strip.left >= FrameBitmap.Width() || strip.left + strip.width <= 0 || strip.width <= 0) continue;
    shownFirst_ = std::min(shownFirst_, i);
    shownEnd_ = i + 1;
  }
}

TSpectrum::TStrip TSpectrum::StripOf(int column) const {
  const TLook& look = drawnLook_;
  if (look.style == 0) return {look.x + column, 1};
  if (look.style == 1) return {look.x + std::int64_t(column) * (std::int64_t(look.barWidth) + 1), look.barWidth};
  return {0, 0};  // no columns are drawn
}

void TSpectrum::RedrawMoved(TDeviceContext& DC) {
  TChange change{FrameBitmap.Width(), FrameBitmap.Height(), 0, 0};
  for (int i = shownFirst_; i < shownEnd_; ++i) {
    if (PeakLevels[i] == drawnPeaks_[i] && BarLevels[i] == drawnBars_[i]) continue;
    RedrawColumn(i, change);
    drawnPeaks_[i] = PeakLevels[i];
    drawnBars_[i] = BarLevels[i];
  }
  if (change.left < change.right && change.top < change.bottom)
    DC.BitBlt(int(change.left), int(change.top), int(change.right - change.left), int(change.bottom - change.top),
              FrameBitmap.Image(), int(change.left), int(change.top));
  else
    DC.BitBlt(0, 0, 0, 0, FrameBitmap.Image(), 0, 0);  // nothing moved: an empty copy
}

// Turns the column as the last frame drew it into the column as DrawColumn
// would draw it now, touching only the rows that differ. Rows count from the
// top; a bar ends at row Y + H (lines) or just above it (bars).
void TSpectrum::RedrawColumn(int column, TChange& change) {
  const TLook& look = drawnLook_;
  const std::int64_t base = look.y + look.height;
  const bool lines = look.style == 0;
  const auto [left, width] = StripOf(column);
  const TColor markColor = lines ? look.bar : look.peak;
  // A bar of height B covers rows barTop(B) .. bottom - 1.
  const std::int64_t bottom = lines ? base + 1 : base;
  const auto barTop = [&](std::int64_t level) { return bottom - level; };

  const std::int64_t oldBar = drawnBars_[column], newBar = BarLevels[column];
  const auto inNewBar = [&](std::int64_t row) { return row >= barTop(newBar) && row < bottom; };
  const auto cleared = [&](std::int64_t row) {
    return newBar < oldBar && row >= barTop(oldBar) && row < barTop(newBar);
  };
  if (newBar < oldBar) FillRows(left, width, barTop(oldBar), barTop(newBar), look.back, change);
  if (newBar > oldBar) FillRows(left, width, barTop(newBar), barTop(oldBar), look.bar, change);
  if (!look.showPeaks) return;
  // A mark inside the bar is covered by it.
  const std::int64_t oldMark = base - drawnPeaks_[column], newMark = base - PeakLevels[column];
  if (oldMark != newMark && !inNewBar(oldMark) && !cleared(oldMark))
    FillRows(left, width, oldMark, oldMark + 1, look.back, change);
  if (!inNewBar(newMark) && (newMark != oldMark || cleared(newMark)))
    FillRows(left, width, newMark, newMark + 1, markColor, change);
}

void TSpectrum::FillRows(std::int64_t left, std::int64_t width, std::int64_t top, std::int64_t bottom, TColor color,
                         TChange& change) {
  const std::int64_t l = std::max<std::int64_t>(left, 0), r = std::min<std::int64_t>(left + width, FrameBitmap.Width());
  const std::int64_t t = std::max<std::int64_t>(top, 0), b = std::min<std::int64_t>(bottom, FrameBitmap.Height());
  if (l >= r || t >= b) return;
  TCanvas& canvas = FrameBitmap.Canvas();
  canvas.SetPenColor(color);
  canvas.SetBrushColor(color);
  canvas.Rectangle(int(l), int(t), int(r), int(b));
  change = {std::min(change.left, l), std::min(change.top, t), std::max(change.right, r), std::max(change.bottom, b)};
}

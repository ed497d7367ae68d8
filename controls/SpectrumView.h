#pragma once
// The spectrum display: turns one FFT block into a bar graph with falling bars
// and peak marks. Every frame is drawn into an off-screen picture the size of
// the widget, which the widget shows.
//
// A frame is drawn whole when something other than the levels has changed
// since the last one (the first frame, a setting, the offsets, the size), when
// the frame is not cleared or has a background, or when bars may overlap.
// Otherwise only the pixels whose column moved are redrawn, and only the
// rectangle around them is repainted: all of the picture is then as a whole
// drawing would leave it, while silence after the peaks have fallen costs
// neither drawing nor a repaint.

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QWidget>
#include <array>
#include <cstdint>

#include "engine/Spectrum.h"
#include "platform/RepaintThrottle.h"

class TSpectrumView : public QWidget {
 public:
  static constexpr int kColumns = 129;

  explicit TSpectrumView(QWidget* parent = nullptr);
  TSpectrumView(const TSpectrumView&) = delete;
  TSpectrumView& operator=(const TSpectrumView&) = delete;

  // Settings: plain fields, read at the next Draw.
  // Copied under the columns when ClearFrame and UseBackground; until the
  // owner gives one, the background is black all over.
  QImage Background;
  QColor BackColor{Qt::black};
  std::int32_t MaxBarHeight = 100;
  QColor BarColor{Qt::white};
  QColor PeakColor{Qt::yellow};
  std::int32_t DrawStyle = 0;  // 0 lines, 1 bars, anything else no columns
  std::int32_t BinStep = 1;    // column i reads Data[5 + i * BinStep]; the owner keeps it in 0..3
  bool ClearFrame = true;
  bool UseBackground = false;
  std::int32_t PeakFall = 1;
  std::int32_t BarFall = 3;
  std::int32_t BarWidth = 5;
  bool ShowPeaks = true;
  // The display's memory from one Draw to the next, in pixels.
  std::array<std::int32_t, kColumns> PeakLevels{};
  std::array<std::int32_t, kColumns> BarLevels{};

  // Draws spectrum into Frame(), the columns shifted by (x, y), and has the widget
  // repaint what changed: the whole frame, or only the rectangle that changed
  // since the last frame, which is empty when nothing moved (see above).
  // Returns that rectangle. Allocates nothing unless the widget's size changed.
  // steps: how many of the VOX's steps this frame stands for; the levels fall
  // as far as they would have over that many frames of the same data.
  QRect Draw(const TFFTBlock& spectrum, int x, int y, int steps = 1);
  // The next Draw draws the whole frame.
  void DrawWholeNext() { drawnValid_ = false; }

  // The last frame drawn; black before the first, and as large as the widget
  // was at the last Draw.
  const QImage& Frame() const { return frame_; }

  // A magnitude as a column height: |value| x 500 cut toward zero. Values too
  // large for 32 bits give the largest height, a value that is not a number gives 0.
  static std::int32_t ColumnValue(float value);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // What a frame was drawn with besides the levels.
  struct TLook {
    std::int64_t X = 0, Y = 0;
    int Width = 0, Height = 0;
    QRgb Back = 0, Bar = 0, Peak = 0;
    std::int32_t Style = 0, BarWidth = 0;
    bool ShowPeaks = false;
    bool operator==(const TLook&) const = default;
  };
  // The part of the frame that changed, in pixels, clipped to the frame.
  struct TChange {
    std::int64_t Left, Top, Right, Bottom;
  };
  // The columns of pixels a column is drawn in.
  struct TStrip {
    std::int64_t Left, Width;
  };

  void FitFrame();
  void UpdateLevels(int column, std::int32_t value, std::int32_t steps);
  void DrawColumn(int column, std::int64_t x, std::int64_t y, std::int64_t h);
  TLook LookNow(int x, int y) const;
  // Whether the columns can be redrawn one by one over the last frame.
  bool CanRedrawMoved(const TLook& look) const;
  QRect DrawWhole(int x, int y);
  QRect RedrawMoved();
  void RedrawColumn(int column, TChange& change);
  TStrip StripOf(int column) const;
  // Fills columns left..right-1 of rows top..bottom-1, clipped to the frame.
  void Fill(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom, const QColor& color);
  // As Fill, within a column's strip, and grows the change by what it filled.
  void FillRows(std::int64_t left, std::int64_t width, std::int64_t top, std::int64_t bottom, const QColor& color,
                TChange& change);

  QImage frame_;
  // Open on frame_ for as long as frame_ keeps its size: a painter begun per
  // frame would allocate on every frame.
  QPainter painter_;
  bool drawnOnce_ = false;
  // The last frame drawn: its look and the levels it shows; valid only while
  // the frame may be redrawn column by column.
  TLook drawnLook_;
  bool drawnValid_ = false;
  std::array<std::int32_t, kColumns> drawnPeaks_{};
  std::array<std::int32_t, kColumns> drawnBars_{};
  // The columns of the last frame that show in it: shownFirst_ .. shownEnd_ - 1.
  int shownFirst_ = 0;
  int shownEnd_ = 0;
  TRepaintThrottle repaint_{this};  // the spectrum moves on every frame of the VOX
};

#pragma once
// The spectrum display: turns one FFT block into a bar graph with falling bars
// and peak marks, drawn off-screen and handed to the destination in one copy.
//
// A frame is drawn whole when something other than the levels has changed
// since the last one (the first frame, a setting, the offsets, the
// destination), when the frame is not cleared or has a background, or when
// bars may overlap. Otherwise only the pixels whose column moved are redrawn,
// and the destination gets only the rectangle around them: all of the
// picture is then as a whole drawing would leave it, while silence after the
// peaks have fallen costs neither drawing nor a repaint.

#include <array>
#include <cstdint>

#include "engine/Spectrum.h"
#include "platform/Bitmap.h"
#include "platform/Canvas.h"
#include "platform/Types.h"

class TSpectrum {
 public:
  static constexpr int kColumns = 129;

  // Makes both bitmaps at Width x Height; nothing is drawn.
  TSpectrum(int Width, int Height);
  TSpectrum(const TSpectrum&) = delete;
  TSpectrum& operator=(const TSpectrum&) = delete;

  // Settings: plain fields, read at the next Draw.
  TBitmap FrameBitmap;       // every frame is drawn here, then copied out
  TBitmap BackgroundBitmap;  // copied under the columns when ClearFrame and UseBackground
  TColor BackColor = clBlack;
  std::int32_t MaxBarHeight = 100;
  TColor BarColor = clWhite;
  TColor PeakColor = clYellow;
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

  // Draws Data into FrameBitmap, the columns shifted by (X, Y), and copies the
  // frame to DC at (0, 0): the whole frame, or only the rectangle that changed
  // since the last copy to DC, which is empty when nothing moved (see above).
  // One copy per call. Allocates nothing. Steps: how many of the VOX's
  // steps this frame stands for; the levels fall as far as they would have
  // over that many frames of the same data.
  void Draw(TDeviceContext& DC, const TFFTBlock& Data, int X, int Y, int Steps = 1);

  // A magnitude as a column height: |value| x 500 cut toward zero. Values too
  // large for 32 bits give the largest height, a value that is not a number gives 0.
  static std::int32_t ColumnValue(float value);

 private:
  // What a frame was drawn with besides the levels.
  struct TLook {
    const TDeviceContext* dc = nullptr;
    std::int64_t x = 0, y = 0;
    int width = 0, height = 0;
    TColor back = 0, bar = 0, peak = 0;
    std::int32_t style = 0, barWidth = 0;
    bool showPeaks = false;
    bool operator==(const TLook&) const = default;
  };
  // The part of the frame that changed, in pixels, clipped to the frame.
  struct TChange {
    std::int64_t left, top, right, bottom;
  };
  // The columns of pixels a column is drawn in.
  struct TStrip {
    std::int64_t left, width;
  };

  void UpdateLevels(int column, std::int32_t value, std::int32_t steps);
  void DrawColumn(int column, std::int64_t X, std::int64_t Y, std::int64_t H);
  TLook LookNow(const TDeviceContext& DC, int X, int Y) const;
  // Whether the columns can be redrawn one by one over the last frame.
  bool CanRedrawMoved(const TLook& look) const;
  void DrawWhole(TDeviceContext& DC, int X, int Y);
  void RedrawMoved(TDeviceContext& DC);
  void RedrawColumn(int column, TChange& change);
  TStrip StripOf(int column) const;
  // Fills rows top..bottom-1 of a column's strip with a colour.
  void FillRows(std::int64_t left, std::int64_t width, std::int64_t top, std::int64_t bottom, TColor color,
                TChange& change);

  // The last frame drawn: its look and the levels it shows; valid only while
  // the frame may be redrawn column by column.
  TLook drawnLook_;
  bool drawnValid_ = false;
  std::array<std::int32_t, kColumns> drawnPeaks_{};
  std::array<std::int32_t, kColumns> drawnBars_{};
  // The columns of the last frame that show in it: shownFirst_ .. shownEnd_ - 1.
  int shownFirst_ = 0;
  int shownEnd_ = 0;
};

// The program's one spectrum display, made by the main window at start-up.
extern TSpectrum* AppSpectrum;

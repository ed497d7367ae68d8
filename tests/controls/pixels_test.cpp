// The lamp and the spectrum, pixel for pixel: fixed cases drawn into contact
// sheets and compared with the reference pictures in tests/controls/reference.
// A picture that differs is written beside the test binary for a look.
// TALMO_WRITE_REFERENCES=1 writes the references instead (only after a change
// of look that is meant).

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cstdlib>
#include <string>
#include <vector>

#include "controls/Lamp.h"
#include "controls/SpectrumView.h"
#include "engine/Spectrum.h"

namespace {

// The controls' interface as these cases use it.
using TLampUnderTest = TLamp;
QColor Colour(int r, int g, int b) { return QColor(r, g, b); }

struct TSpectrumUnderTest {
  TSpectrumUnderTest(int w, int h) { View.resize(w, h); }
  TSpectrumView& Settings() { return View; }
  void SetBackground(const QImage& picture) { View.Background = picture; }
  void Draw(const TFFTBlock& data, int x, int y, int steps) { View.Draw(data, x, y, steps); }
  const QImage& Frame() const { return View.Frame(); }
  TSpectrumView View;
};

// Compares a sheet with its reference, or writes the reference when asked.
void ExpectLikeReference(const QImage& sheet, const std::string& name) {
  const QString path = QString::fromStdString(std::string(TALMO_REFERENCE_DIR) + "/" + name + ".png");
  const QImage actual = sheet.convertToFormat(QImage::Format_ARGB32);
  if (std::getenv("TALMO_WRITE_REFERENCES")) {
    ASSERT_TRUE(actual.save(path)) << path.toStdString();
    return;
  }
  const QImage reference = QImage(path).convertToFormat(QImage::Format_ARGB32);
  ASSERT_FALSE(reference.isNull()) << "no reference " << path.toStdString();
  ASSERT_EQ(actual.size(), reference.size()) << name;
  for (int y = 0; y < actual.height(); ++y)
    for (int x = 0; x < actual.width(); ++x)
      if (actual.pixel(x, y) != reference.pixel(x, y)) {
        actual.save(QString::fromStdString(name + "-actual.png"));
        FAIL() << name << ": first difference at (" << x << ", " << y << "): " << std::hex << actual.pixel(x, y)
               << " instead of " << reference.pixel(x, y);
      }
}

// Pastes a picture into the sheet as it is, see-through pixels included.
void Paste(QImage& sheet, int x, int y, const QImage& picture) {
  QPainter painter(&sheet);
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.drawImage(x, y, picture);
}

struct TLampSize {
  int W, H;
};

// Every style (and one unknown), radii from square to round, lit and dark, and
// DiagShining after a plain paint (its inside is the brush that paint left).
TEST(LampPixels, EveryStyleSizeRadiusAndState) {
  const TLampStyle styles[] = {TLampStyle::kGradientLongSide, TLampStyle::kGradientShortSide, TLampStyle::kRings,
                               TLampStyle(7)};
  const int radii[] = {0, 1, 3, 8};
  const TLampSize sizes[] = {{10, 33}, {30, 29}, {40, 20}, {9, 9}, {2, 5}, {3, 3}, {17, 40}};
  constexpr int kCellW = 44, kCellH = 44;
  QImage sheet(kCellW * int(std::size(sizes)) * 2, kCellH * int(std::size(styles) * std::size(radii)) * 2,
               QImage::Format_ARGB32);
  sheet.fill(0);
  int row = 0;
  for (TLampStyle style : styles)
    for (int radius : radii)
      for (bool diag : {false, true}) {
        int column = 0;
        for (const TLampSize& size : sizes)
          for (bool on : {true, false}) {
            TLampUnderTest lamp;
            lamp.resize(size.W, size.H);
            lamp.SetStyle(style);
            lamp.SetRadius(std::uint8_t(radius));
            lamp.SetColor1(Colour(16, 192, 48));
            lamp.SetColor2(Colour(240, 32, 144));
            lamp.SetOffColor1(Colour(0, 0, 0));
            lamp.SetOffColor2(Colour(200, 7, 99));
            lamp.SetOn(on);
            lamp.Paint();
            if (diag) lamp.SetDiagShining(true);
            Paste(sheet, column * kCellW, row * kCellH, lamp.Picture());
            ++column;
          }
        ++row;
      }
  ExpectLikeReference(sheet, "lamps");
}

// Fixed spectra: a comb across the columns, a slope, a single loud bin and
// silence, with levels falling over the frames that follow.
TFFTBlock Spectrum(int kind, int frame) {
  TFFTBlock data{};
  for (int i = 0; i < kSpectrumSize; ++i) {
    const int n = (i * 37 + frame * 11) % 101;
    switch (kind) {
      case 0: data[i] = float(n) / 400.0f; break;
      case 1: data[i] = float(i) / 900.0f; break;
      case 2: data[i] = i == 5 + 2 * 10 ? 0.9f : 0.0f; break;
      default: break;
    }
  }
  return data;
}

struct TSpectrumCase {
  const char* Name;
  int W, H;
  std::int32_t Style, BarWidth, BinStep, MaxBar, PeakFall, BarFall;
  bool ShowPeaks, ClearFrame, UseBackground;
  int X, Y;
};

// Each case: a sequence of frames (loud, quieter, silent, a frame standing for
// several steps), every frame pasted under the one before.
TEST(SpectrumPixels, FixedSpectraInEveryLook) {
  const TSpectrumCase cases[] = {
      {"as-the-window-draws", 161, 137, 1, 3, 2, 300, 1, 3, true, true, false, 5, -5},
      {"lines", 140, 60, 0, 5, 1, 80, 1, 3, true, true, false, 3, 4},
      {"lines-without-peaks", 140, 60, 0, 5, 1, 80, 1, 3, false, true, false, 0, 0},
      {"bars-without-peaks", 100, 50, 1, 2, 1, 40, 2, 5, false, true, false, -4, 2},
      {"bars-of-width-0-and-negative", 60, 40, 1, 0, 1, 30, 1, 3, true, true, false, 0, 0},
      {"bars-of-negative-width", 60, 40, 1, -2, 1, 30, 1, 3, true, true, false, 30, 0},
      {"no-columns", 30, 20, 2, 3, 1, 30, 1, 3, true, true, false, 0, 0},
      {"not-cleared", 80, 40, 1, 1, 3, 35, 1, 3, true, false, false, 1, 1},
      {"over-a-background", 80, 40, 0, 1, 1, 35, 1, 3, true, true, true, 2, -3},
  };
  const std::vector<std::pair<int, int>> frames = {{0, 0}, {0, 1}, {1, 2}, {2, 3}, {3, 4}, {3, 5}, {0, 6}};
  for (const TSpectrumCase& c : cases) {
    TSpectrumUnderTest view(c.W, c.H);
    TSpectrumView& s = view.Settings();
    s.BackColor = Colour(16, 32, 48), s.BarColor = Colour(0, 255, 255), s.PeakColor = Colour(255, 0, 0);
    s.DrawStyle = c.Style, s.BarWidth = c.BarWidth, s.BinStep = c.BinStep, s.MaxBarHeight = c.MaxBar;
    s.PeakFall = c.PeakFall, s.BarFall = c.BarFall, s.ShowPeaks = c.ShowPeaks;
    s.ClearFrame = c.ClearFrame, s.UseBackground = c.UseBackground;
    if (c.UseBackground) {
      QImage background(c.W, c.H, QImage::Format_RGB32);
      background.fill(QColor(0, 0, 0));
      for (int y = 0; y < c.H; y += 4)
        for (int x = 0; x < c.W; ++x) background.setPixel(x, y, qRgb(0, 96, 0));
      view.SetBackground(background);
    }
    QImage sheet(c.W, c.H * int(frames.size()), QImage::Format_RGB32);
    sheet.fill(0);
    int row = 0;
    for (auto [kind, frame] : frames) {
      view.Draw(Spectrum(kind, frame), c.X, c.Y, frame == 5 ? 4 : 1);
      Paste(sheet, 0, row++ * c.H, view.Frame());
    }
    ExpectLikeReference(sheet, std::string("spectrum-") + c.Name);
  }
}

}  // namespace

// The spectrum display: column values, rise and fall, which bins are read, the
// two drawing styles on real pixels, offsets, clearing, the rectangle each frame reports changed, and
// frames redrawn where columns moved that leave what a whole drawing leaves.

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <new>
#include <random>
#include <vector>

#include "controls/SpectrumView.h"
#include "engine/Spectrum.h"

// Every allocation through operator new is counted, so a test can see that a
// frame is drawn without any.
namespace {
std::atomic<long> gAllocations{0};
}
void* operator new(std::size_t size) {
  ++gAllocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

const QColor kBack(0x30, 0x20, 0x10);
const QColor kBar(Qt::cyan);
const QColor kPeak(Qt::red);

// A spectrum view of a given size, not shown.
class TView : public TSpectrumView {
 public:
  TView(int w, int h) { resize(w, h); }
};

TFFTBlock Block(std::initializer_list<std::pair<int, float>> entries) {
  TFFTBlock data{};
  for (auto [index, value] : entries) data[index] = value;
  return data;
}

// Heights are |value| x 500; these give exactly n on the first column.
TFFTBlock FirstColumn(int n) { return Block({{5, float(n) / 500.0f + 1e-6f}}); }

QColor At(const TSpectrumView& s, int x, int y) { return QColor::fromRgb(s.Frame().pixel(x, y)); }

struct LevelCase {
  const char* Name;
  std::int32_t MaxBar, PeakFall, BarFall, StartPeak, StartBar;
  std::vector<float> Frames;                        // Data[5] of each Draw
  std::vector<std::pair<int, int>> AfterEachFrame;  // (peak, bar)
};

TEST(SpectrumLevels, RiseAtOnceFallLinearlyFloorAtZero) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const LevelCase cases[] = {
      {"+0.25 gives 125", 300, 1, 3, 0, 0, {0.25f}, {{125, 125}}},
      {"-0.25 gives the same", 300, 1, 3, 0, 0, {-0.25f}, {{125, 125}}},
      {"99.9 is cut to 99", 300, 1, 3, 0, 0, {0.1998f}, {{99, 99}}},
      {"capped at MaxBarHeight", 100, 1, 3, 0, 0, {1.2f}, {{100, 100}}},
      {"a value equal to the peak keeps it", 300, 1, 3, 50, 50, {0.1f}, {{50, 50}}},
      {"a bar at 2 falling by 3 stops at 0", 300, 1, 3, 2, 2, {0.0f}, {{1, 0}}},
      {"peak and bar fall over frames", 300, 1, 3, 0, 0, {0.2f, 0, 0, 0}, {{100, 100}, {99, 97}, {98, 94}, {97, 91}}},
      {"a fall passes the value, the next frame jumps back", 300, 1, 3, 52, 52, {0.1f, 0.1f}, {{51, 49}, {50, 50}}},
      {"other falls", 300, 4, 10, 0, 0, {0.0625f, 0, 0}, {{31, 31}, {27, 21}, {23, 11}}},
      {"no number gives 0", 300, 1, 3, 0, 0, {nan}, {{0, 0}}},
      {"too large for 32 bits is capped", 300, 1, 3, 0, 0, {1e30f}, {{300, 300}}},
  };
  for (const LevelCase& c : cases) {
    TView s(10, 10);
    s.MaxBarHeight = c.MaxBar;
    s.PeakFall = c.PeakFall;
    s.BarFall = c.BarFall;
    s.PeakLevels[0] = c.StartPeak;
    s.BarLevels[0] = c.StartBar;
    for (size_t f = 0; f < c.Frames.size(); ++f) {
      s.Draw(Block({{5, c.Frames[f]}}), 0, 0);
      EXPECT_EQ(s.PeakLevels[0], c.AfterEachFrame[f].first) << c.Name << ", frame " << f;
      EXPECT_EQ(s.BarLevels[0], c.AfterEachFrame[f].second) << c.Name << ", frame " << f;
    }
  }
}

// A frame that stands for several steps leaves the levels where as many
// single frames of the same data would: past the value and back included.
TEST(SpectrumLevels, AFrameOfSeveralStepsFallsAsThatManyFrames) {
  const struct {
    std::int32_t Start, Fall;
    float Value;
    int Steps;
  } cases[] = {
      {100, 3, 0.0f, 2},     {100, 3, 0.1f, 16}, {52, 3, 0.1f, 1}, {52, 3, 0.1f, 2},
      {53, 3, 0.1f, 2},      {55, 3, 0.1f, 2},   {50, 3, 0.1f, 5}, {7, 3, 0.0f, 5},
      {200, 10, 0.05f, 100}, {30, -2, 0.02f, 3}, {0, 3, 0.2f, 4},
  };
  for (const auto& c : cases) {
    TView once(10, 10), often(10, 10);
    for (TView* s : {&once, &often}) {
      s->MaxBarHeight = 300;
      s->PeakFall = c.Fall;
      s->BarFall = c.Fall;
      s->PeakLevels[0] = s->BarLevels[0] = c.Start;
    }
    const TFFTBlock data = Block({{5, c.Value}});
    once.Draw(data, 0, 0, c.Steps);
    for (int i = 0; i < c.Steps; ++i) often.Draw(data, 0, 0);
    EXPECT_EQ(once.BarLevels[0], often.BarLevels[0]) << c.Start << " by " << c.Fall << " × " << c.Steps;
    EXPECT_EQ(once.PeakLevels[0], often.PeakLevels[0]) << c.Start << " by " << c.Fall << " × " << c.Steps;
  }
}

TEST(SpectrumDraw, ReadsEveryBinStepFromTheFifthEntry) {
  TView s(161, 137);
  s.MaxBarHeight = 300;
  s.BinStep = 2;
  // Entries no column reads are loud; the first and last column read 5 and 261.
  TFFTBlock data = Block({{0, 1}, {4, 1}, {6, 1}, {260, 1}, {262, 1}, {263, 1}, {512, 1}});
  data[5] = 0.03125f;   // 15.625
  data[261] = 0.0625f;  // 31.25
  s.Draw(data, 0, 0);
  EXPECT_EQ(s.BarLevels[0], 15);
  EXPECT_EQ(s.BarLevels[128], 31);
  for (int i = 1; i < 128; ++i) EXPECT_EQ(s.BarLevels[i], 0) << i;
}

TEST(SpectrumDraw, LineStyleColumnAndPeakPixel) {
  TView s(6, 10);  // H = 10
  s.BackColor = kBack;
  s.BarColor = kBar;
  s.PeakColor = kPeak;  // not used by lines
  // Column 2 rises to 3: the line covers rows 10 (outside), 9 and 8, the peak sits on row 7.
  s.Draw(Block({{7, 3 / 500.0f + 1e-6f}}), 0, 0);
  EXPECT_EQ(At(s, 2, 9), kBar);
  EXPECT_EQ(At(s, 2, 8), kBar);
  EXPECT_EQ(At(s, 2, 7), kBar);
  EXPECT_EQ(At(s, 2, 6), kBack);
  EXPECT_EQ(At(s, 1, 9), kBack);  // height 0: the peak pixel lies on row 10, below the frame
  // The bar falls faster than the peak: bar 0 paints nothing, peak 2 on row 8.
  s.Draw(TFFTBlock{}, 0, 0);
  EXPECT_EQ(At(s, 2, 9), kBack);
  EXPECT_EQ(At(s, 2, 8), kBar);
  EXPECT_EQ(At(s, 2, 7), kBack);
  // Without peaks only the line, which has fallen to 0: column 2 is clear.
  s.ShowPeaks = false;
  s.Draw(TFFTBlock{}, 0, 0);
  for (int y = 0; y < 10; ++y) EXPECT_EQ(At(s, 2, y), kBack) << y;
}

TEST(SpectrumDraw, BarStyleWidthSpacingAndPeakMark) {
  TView s(30, 12);
  s.BackColor = kBack;
  s.BarColor = kBar;
  s.PeakColor = kPeak;
  s.DrawStyle = 1;
  s.BarWidth = 3;
  // Column 1 stands at x 4..6 (bars are BarWidth + 1 apart), height 5: rows 7..11.
  s.Draw(Block({{6, 5 / 500.0f + 1e-6f}}), 0, 0);
  for (int x : {4, 5, 6}) {
    EXPECT_EQ(At(s, x, 7), kBar) << "the bar's top covers the mark at P = B, x " << x;
    EXPECT_EQ(At(s, x, 11), kBar) << x;
    EXPECT_EQ(At(s, x, 6), kBack) << x;
  }
  EXPECT_EQ(At(s, 3, 9), kBack);
  EXPECT_EQ(At(s, 7, 9), kBack);
  EXPECT_EQ(At(s, 0, 11), kBack);  // height 0: the mark lies on row 12, below the frame
  // The bar falls by 3 to 2 (rows 10..11), the mark by 1 to 4 (row 8) and shows.
  s.Draw(TFFTBlock{}, 0, 0);
  for (int x : {4, 5, 6}) {
    EXPECT_EQ(At(s, x, 8), kPeak) << x;
    EXPECT_EQ(At(s, x, 9), kBack) << x;
    EXPECT_EQ(At(s, x, 10), kBar) << x;
  }
  EXPECT_EQ(At(s, 7, 8), kBack);  // the mark is BarWidth wide
}

TEST(SpectrumDraw, OtherStylesDrawNoColumnsButLevelsMove) {
  TView s(20, 10);
  s.BackColor = kBack;
  s.DrawStyle = 2;
  s.Draw(FirstColumn(6), 0, 0);
  s.Draw(TFFTBlock{}, 0, 0);
  EXPECT_EQ(s.PeakLevels[0], 5);
  EXPECT_EQ(s.BarLevels[0], 3);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 20; ++x) ASSERT_EQ(At(s, x, y), kBack) << x << "," << y;
}

TEST(SpectrumDraw, ClearFrameAndBackground) {
  TView s(8, 10);
  s.BackColor = kBack;
  s.BarColor = kBar;
  s.ShowPeaks = false;
  s.UseBackground = true;
  s.Draw(TFFTBlock{}, 0, 0);
  EXPECT_EQ(At(s, 3, 1), Qt::black) << "no background given: a black one over the back colour";
  s.Background = QImage(8, 10, QImage::Format_RGB32);
  s.Background.fill(Qt::black);
  QPainter(&s.Background).fillRect(0, 0, 8, 5, Qt::darkGreen);  // top half green
  s.Draw(FirstColumn(8), 0, 0);
  EXPECT_EQ(At(s, 3, 1), Qt::darkGreen);  // cleared, then the background copied
  EXPECT_EQ(At(s, 3, 7), Qt::black);      // the background's untouched half, copied too
  EXPECT_EQ(At(s, 0, 3), kBar);           // the column over the background
  // Without clearing the old picture stays, the background is not copied again.
  s.ClearFrame = false;
  s.Background.fill(Qt::darkRed);
  s.Draw(TFFTBlock{}, 0, 0);
  EXPECT_EQ(At(s, 3, 1), Qt::darkGreen);
  EXPECT_EQ(At(s, 0, 3), kBar);  // the bar fell to 5, its old top is still there
}

TEST(SpectrumDraw, OffsetsMoveColumnsNotTheFrame) {
  TView s(161, 137);
  s.BackColor = kBack;
  s.BarColor = kBar;
  s.ShowPeaks = false;
  const QRect changed = s.Draw(FirstColumn(3), 5, -5);
  // Column 0 at x 5, the line from row 137 - 5 upward: rows 132, 131, 130.
  for (int y : {132, 131, 130}) EXPECT_EQ(At(s, 5, y), kBar) << y;
  EXPECT_EQ(At(s, 5, 129), kBack);
  EXPECT_EQ(At(s, 5, 133), kBack);
  EXPECT_EQ(At(s, 0, 136), kBack);
  EXPECT_EQ(changed, QRect(0, 0, 161, 137)) << "the first frame is all new";
}

// What a screen shows when only the rectangles a frame reports changed are
// repainted from it.
class TScreen {
 public:
  TScreen(int w, int h) : Picture(w, h, QImage::Format_RGB32) { Picture.fill(Qt::white); }
  void Repaint(const TSpectrumView& view, const QRect& changed) {
    Last = changed;
    if (!changed.isEmpty()) QPainter(&Picture).drawImage(changed.topLeft(), view.Frame(), changed);
  }
  QImage Picture;
  QRect Last;
};

struct LookCase {
  const char* Name;
  std::int32_t Style, BarWidth, PeakFall, BarFall;
  bool ShowPeaks;
  int X, Y;
};

// A spectrum that draws only what moved, beside one made to draw every frame
// whole: after every frame both frames, and a screen repainted only where the
// first one reported a change, are the same picture, through rises, falls,
// silence, peaks under bars (peaks falling faster) and columns cut off by the edges.
TEST(SpectrumDraw, RedrawingWhatMovedLeavesTheWholeFrameOnScreen) {
  const LookCase cases[] = {
      {"bars as the program draws them", 1, 3, 1, 3, true, 5, -5},
      {"bars without peaks", 1, 3, 1, 3, false, 5, -5},
      {"bars, peaks falling faster than bars", 1, 2, 4, 1, true, -7, 3},
      {"bars of width 0", 1, 0, 1, 3, true, 0, 0},
      {"bars, the last shown one cut by the right edge", 1, 3, 1, 3, true, 3, 0},
      {"lines", 0, 5, 1, 3, true, 5, -5},
      {"lines, the last one on the frame's last pixel column", 0, 5, 1, 3, true, 32, -2},
      {"lines, peaks under the line", 0, 5, 5, 2, true, 0, 9},
      {"no columns", 2, 3, 1, 3, true, 0, 0},
  };
  for (const LookCase& c : cases) {
    TView moved(161, 60), whole(161, 60);
    for (TView* s : {&moved, &whole}) {
      s->BackColor = kBack, s->BarColor = kBar, s->PeakColor = kPeak;
      s->DrawStyle = c.Style, s->BarWidth = c.BarWidth, s->ShowPeaks = c.ShowPeaks;
      s->PeakFall = c.PeakFall, s->BarFall = c.BarFall;
      s->MaxBarHeight = 80;  // taller than the frame
      s->BinStep = 1;
    }
    TScreen screen(161, 60);
    std::mt19937 random(7);
    std::uniform_real_distribution<float> loudness(0.0f, 0.2f);
    for (int frame = 0; frame < 300; ++frame) {
      TFFTBlock data{};
      const int phase = frame % 60;
      if (phase < 20) {
        for (float& v : data) v = loudness(random);  // speech
      } else if (phase < 25) {
        data[5 + random() % 129] = loudness(random);  // one column jumps
      }                                               // then silence, long enough for every level to reach 0
      screen.Repaint(moved, moved.Draw(data, c.X, c.Y));
      whole.DrawWholeNext();
      EXPECT_EQ(whole.Draw(data, c.X, c.Y), QRect(0, 0, 161, 60));
      ASSERT_EQ(moved.Frame(), whole.Frame()) << c.Name << ", frame " << frame;
      ASSERT_EQ(screen.Picture, whole.Frame()) << c.Name << ", frame " << frame;
    }
  }
}

// Once the levels rest at 0 nothing moves: the copy is empty. One column that
// rises is copied as its own strip, and a settings change copies all again.
TEST(SpectrumDraw, CopiesOnlyTheRectangleThatChanged) {
  TView s(161, 137);
  s.BackColor = kBack, s.BarColor = kBar, s.PeakColor = kPeak;
  s.DrawStyle = 1, s.BarWidth = 3, s.MaxBarHeight = 300;
  TScreen screen(161, 137);
  screen.Repaint(s, s.Draw(FirstColumn(20), 5, -5));
  EXPECT_EQ(
      (std::vector<int>{screen.Last.left(), screen.Last.top(), screen.Last.right() + 1, screen.Last.bottom() + 1}),
      (std::vector<int>{0, 0, 161, 137}))
      << "the first frame is copied whole";
  for (int frame = 0; frame < 30; ++frame) screen.Repaint(s, s.Draw(TFFTBlock{}, 5, -5));
  ASSERT_EQ(s.PeakLevels[0], 0);
  ASSERT_EQ(s.BarLevels[0], 0);
  EXPECT_TRUE(s.Draw(TFFTBlock{}, 5, -5).isEmpty()) << "silence after the peaks have fallen";

  // Column 2 (x 13..15) rises to 4: the bar covers rows 128..131 and its mark
  // with it, and the resting mark on row 132 goes.
  screen.Repaint(s, s.Draw(Block({{7, 4 / 500.0f + 1e-6f}}), 5, -5));
  EXPECT_EQ(
      (std::vector<int>{screen.Last.left(), screen.Last.top(), screen.Last.right() + 1, screen.Last.bottom() + 1}),
      (std::vector<int>{13, 128, 16, 133}));

  s.BarColor = Qt::darkGreen;
  screen.Repaint(s, s.Draw(Block({{7, 4 / 500.0f + 1e-6f}}), 5, -5));
  EXPECT_EQ(
      (std::vector<int>{screen.Last.left(), screen.Last.top(), screen.Last.right() + 1, screen.Last.bottom() + 1}),
      (std::vector<int>{0, 0, 161, 137}))
      << "a new colour redraws everything";
  EXPECT_EQ(screen.Picture, s.Frame());
}

TEST(SpectrumDraw, DrawsWithoutAllocating) {
  TView s(161, 137);
  s.BinStep = 2;
  s.MaxBarHeight = 300;
  s.UseBackground = true;
  s.Background = QImage(161, 137, QImage::Format_RGB32);
  s.Background.fill(Qt::darkBlue);
  TFFTBlock data{};
  for (int i = 0; i < kSpectrumSize; ++i) data[i] = float(i % 37) / 50.0f;
  s.Draw(data, 5, -5);  // the first frame takes the widget's size
  const long probe = gAllocations.load();
  int* volatile probeInt = new int(0);
  delete probeInt;
  ASSERT_GT(gAllocations.load(), probe) << "the counter sees allocations";
  for (int style : {0, 1, 2}) {
    s.DrawStyle = style;
    const long before = gAllocations.load();
    s.Draw(data, 5, -5);
    s.Draw(TFFTBlock{}, 5, -5);
    EXPECT_EQ(gAllocations.load() - before, 0) << style;
  }
}

}  // namespace

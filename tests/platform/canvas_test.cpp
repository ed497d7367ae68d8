// The canvas's pixel rules: rectangles, lines, single pixels, copies, clipping;
// and the two destinations of a finished frame (bitmap and paint box).

#include <gtest/gtest.h>

#include <QApplication>
#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "platform/Bitmap.h"
#include "platform/Canvas.h"
#include "platform/PaintBox.h"

namespace {

// Colours are 0x00BBGGRR, so 0xFF0000 is full blue; pen and brush must differ from each other and
// from black for the letters to tell them apart.
constexpr TColor kPen = clRed;
constexpr TColor kBrush = 0xFF0000;  // blue

// The picture as rows of letters: '.' black, 'P' pen, 'B' brush, '?' anything else.
std::vector<std::string> Letters(const TCanvas& canvas) {
  // Rows run top to bottom and columns left to right, so an expected picture reads as the image
  // looks.
  std::vector<std::string> rows;
  for (int y = 0; y < canvas.Image().height(); ++y) {
    std::string row;
    for (int x = 0; x < canvas.Image().width(); ++x) {
      const TColor c = canvas.Pixels(x, y);
      row += c == clBlack ? '.' : c == kPen ? 'P' : c == kBrush ? 'B' : '?';
    }
    rows.push_back(row);
  }
  return rows;
}

struct RectCase {
  const char* name;
  int x1, y1, x2, y2;
  std::vector<std::string> expected;
};

TEST(CanvasRectangle, CoversLeftTopUpToButNotRightBottom) {
  // Right and bottom are exclusive: "plain" 1,1,5,4 paints columns 1 to 4 and rows 1 to 3, the
  // outline in pen and the inside in brush. In "clipped at the top left" the outline lies at -2
  // and at 2, so only column and row 2 show pen. In "the whole int range" the outline is entirely
  // outside, and every pixel is brush.
  const RectCase cases[] = {
      {"plain", 1, 1, 5, 4, {"......", ".PPPP.", ".PBBP.", ".PPPP.", "......"}},
      {"inverted corners are put in order", 5, 4, 1, 1, {"......", ".PPPP.", ".PBBP.", ".PPPP.", "......"}},
      {"zero width draws nothing", 2, 0, 2, 5, {"......", "......", "......", "......", "......"}},
      {"zero height draws nothing", 0, 3, 6, 3, {"......", "......", "......", "......", "......"}},
      {"one column is all outline", 2, 1, 3, 4, {"......", "..P...", "..P...", "..P...", "......"}},
      {"two rows are all outline", 1, 1, 5, 3, {"......", ".PPPP.", ".PPPP.", "......", "......"}},
      {"clipped at the top left", -2, -2, 3, 3, {"BBP...", "BBP...", "PPP...", "......", "......"}},
      {"clipped at the bottom right", 3, 2, 9, 9, {"......", "......", "...PPP", "...PBB", "...PBB"}},
      {"entirely outside", 100, 100, 200, 200, {"......", "......", "......", "......", "......"}},
      {"the whole int range", INT_MIN, INT_MIN, INT_MAX, INT_MAX, {"BBBBBB", "BBBBBB", "BBBBBB", "BBBBBB", "BBBBBB"}},
  };
  for (const RectCase& c : cases) {
    // A fresh 6×5 bitmap for each case starts all black, so no case sees another's pixels.
    TBitmap bitmap(6, 5);
    bitmap.Canvas().SetPenColor(kPen);
    bitmap.Canvas().SetBrushColor(kBrush);
    bitmap.Canvas().Rectangle(c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(Letters(bitmap.Canvas()), c.expected) << c.name;
  }
}

struct LineCase {
  const char* name;
  int x0, y0, x1, y1;
  std::vector<std::string> expected;
};

TEST(CanvasLineTo, LeavesTheEndPointOut) {
  // The end point is left out. Shallow 0,0 to 4,2 paints (0,0), (1,0), (2,1), (3,1); drawn back
  // from 4,2 it paints (4,2), (3,1), (2,1), (1,0): the same inner pixels, each missing its own
  // end.
  const LineCase cases[] = {
      {"left to right", 1, 2, 5, 2, {"......", "......", ".PPPP.", "......", "......"}},
      {"right to left", 5, 2, 1, 2, {"......", "......", "..PPPP", "......", "......"}},
      {"downward", 3, 0, 3, 3, {"...P..", "...P..", "...P..", "......", "......"}},
      {"upward", 3, 4, 3, 1, {"......", "......", "...P..", "...P..", "...P.."}},
      {"to the pen position itself", 2, 2, 2, 2, {"......", "......", "......", "......", "......"}},
      {"shallow", 0, 0, 4, 2, {"PP....", "..PP..", "......", "......", "......"}},
      {"shallow, drawn back", 4, 2, 0, 0, {".P....", "..PP..", "....P.", "......", "......"}},
      {"steep", 1, 0, 3, 4, {".P....", ".P....", "..P...", "..P...", "......"}},
      {"diagonal", 0, 0, 4, 4, {"P.....", ".P....", "..P...", "...P..", "......"}},
      {"clipped at both ends", -3, 2, 9, 2, {"......", "......", "PPPPPP", "......", "......"}},
      {"from far away", INT_MIN, 1, 3, 1, {"......", "PPP...", "......", "......", "......"}},
  };
  for (const LineCase& c : cases) {
    TBitmap bitmap(6, 5);
    bitmap.Canvas().SetPenColor(kPen);
    bitmap.Canvas().MoveTo(c.x0, c.y0);
    bitmap.Canvas().LineTo(c.x1, c.y1);
    EXPECT_EQ(Letters(bitmap.Canvas()), c.expected) << c.name;
    // The pen ends at the target even when the start was clipped far outside.
    EXPECT_EQ(bitmap.Canvas().PenPos(), QPoint(c.x1, c.y1)) << c.name;
  }
}

// A line and the same line drawn back cover the same pixels (apart from the end
// each leaves out): ties between two pixels are broken the same way both ways.
TEST(CanvasLineTo, ReversedLineCoversTheSamePixels) {
  for (int x = 0; x < 11; ++x) {
    for (int y = 0; y < 11; ++y) {
      TBitmap forward(11, 11), backward(11, 11);
      forward.Canvas().SetPenColor(kPen);
      backward.Canvas().SetPenColor(kPen);
      forward.Canvas().MoveTo(5, 5);
      // Each end is added by hand, (x,y) here and (5,5) below, so both pictures cover the whole
      // segment and must match pixel for pixel.
      forward.Canvas().LineTo(x, y);
      forward.Canvas().Pixels(x, y, kPen);
      backward.Canvas().MoveTo(x, y);
      backward.Canvas().LineTo(5, 5);
      backward.Canvas().Pixels(5, 5, kPen);
      EXPECT_EQ(Letters(forward.Canvas()), Letters(backward.Canvas())) << "to " << x << "," << y;
    }
  }
}

// Clipping never moves a pixel: a line through a small image matches the same
// line drawn whole on a large one.
TEST(CanvasLineTo, ClippingKeepsThePixelsOfTheWholeLine) {
  const int lines[][4] = {{-30, -7, 50, 20}, {25, -40, -3, 30}, {19, 9, -60, -2}, {3, 50, 12, -50}};
  // With the shift every line fits inside the large image: the most negative coordinate, -60,
  // becomes 40 and the largest, 50, becomes 150, both inside 220×210.
  constexpr int kShift = 100;
  for (const auto& l : lines) {
    TBitmap small(20, 10), large(220, 210);
    small.Canvas().SetPenColor(kPen);
    large.Canvas().SetPenColor(kPen);
    small.Canvas().MoveTo(l[0], l[1]);
    small.Canvas().LineTo(l[2], l[3]);
    large.Canvas().MoveTo(l[0] + kShift, l[1] + kShift);
    large.Canvas().LineTo(l[2] + kShift, l[3] + kShift);
    int painted = 0;
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 20; ++x) {
        EXPECT_EQ(small.Canvas().Pixels(x, y), large.Canvas().Pixels(x + kShift, y + kShift))
            << l[0] << "," << l[1] << " to " << l[2] << "," << l[3] << " at " << x << "," << y;
        painted += small.Canvas().Pixels(x, y) == kPen;
      }
    // Each line must cross the small image; otherwise matching black pixels would prove nothing.
    EXPECT_GT(painted, 0);
  }
}

TEST(CanvasPixels, SetsOnePixelAndIgnoresPointsOutside) {
  TBitmap bitmap(3, 2);
  bitmap.Canvas().Pixels(2, 1, kBrush);
  bitmap.Canvas().Pixels(3, 1, kPen);
  bitmap.Canvas().Pixels(-1, 0, kPen);
  EXPECT_EQ(Letters(bitmap.Canvas()), (std::vector<std::string>{"...", "..B"}));
  EXPECT_EQ(bitmap.Canvas().Pixels(2, 1), kBrush);
  EXPECT_EQ(bitmap.Canvas().Pixels(3, 1), clInvalidPixel);
  // Reads outside the image return clInvalidPixel rather than a colour, and writes there change
  // nothing.
  EXPECT_EQ(bitmap.Canvas().Pixels(0, -1), clInvalidPixel);
  // The colour goes in as 0x00BBGGRR and comes back unchanged.
  bitmap.Canvas().Pixels(0, 0, 0x123456);
  EXPECT_EQ(bitmap.Canvas().Pixels(0, 0), 0x123456u);
  // 0x123456 puts 0x56 in red, 0x34 in green and 0x12 in blue, so Qt stores 0xFF563412 with full
  // alpha.
  EXPECT_EQ(bitmap.Image().pixel(0, 0), 0xFF563412u);  // Qt's 0xAARRGGBB
}

TEST(CanvasRoundRect, SmallEllipseIsAPlainRectangle) {
  // Ellipse sizes of 2 or less, zero and negative included, must give exactly the plain
  // rectangle's pixels.
  for (int e : {0, 1, 2, -2}) {
    TBitmap round(6, 5), plain(6, 5);
    for (TBitmap* b : {&round, &plain}) {
      b->Canvas().SetPenColor(kPen);
      b->Canvas().SetBrushColor(kBrush);
    }
    round.Canvas().RoundRect(0, 0, 6, 5, e, e);
    plain.Canvas().Rectangle(0, 0, 6, 5);
    EXPECT_EQ(Letters(round.Canvas()), Letters(plain.Canvas())) << e;
  }
}

TEST(CanvasRoundRect, CornersAreRoundedAndTheOutlineClosed) {
  TBitmap bitmap(7, 6);
  bitmap.Canvas().SetPenColor(kPen);
  bitmap.Canvas().SetBrushColor(kBrush);
  // A 3×3 ellipse cuts one pixel from each corner; the image is one pixel wider and taller than
  // the shape, so the black last column and row show that right and bottom stay exclusive here
  // too.
  bitmap.Canvas().RoundRect(0, 0, 6, 5, 3, 3);
  EXPECT_EQ(Letters(bitmap.Canvas()),
            (std::vector<std::string>{".PPPP..", "PBBBBP.", "PBBBBP.", "PBBBBP.", ".PPPP..", "......."}));

  // A large ellipse: each row of the outline reaches the row outside it, the
  // rows inset further toward the corners, the inside is brush.
  TBitmap big(20, 20);
  big.Canvas().SetPenColor(kPen);
  big.Canvas().SetBrushColor(kBrush);
  big.Canvas().RoundRect(0, 0, 20, 20, 12, 12);
  const auto rows = Letters(big.Canvas());
  // Starting at the width lets row 0 pass the first comparison whatever its first pen pixel.
  int previousFirst = 20;
  for (int y = 0; y < 10; ++y) {
    const int first = int(rows[y].find('P'));
    ASSERT_GE(first, 0) << y;
    EXPECT_LE(first, previousFirst) << y;
    if (y > 0) {
      // Each outline row must run at least up to one pixel before the previous row's first pen
      // pixel, so the curve has no diagonal gaps; the next pixel must already be brush.
      const int lastOfRun = std::max(first, previousFirst - 1);
      EXPECT_EQ(rows[y][lastOfRun], 'P') << y;
      EXPECT_EQ(rows[y][lastOfRun + 1], 'B') << y;
    }
    EXPECT_EQ(rows[y], rows[19 - y]) << "symmetric top and bottom " << y;
    previousFirst = first;
  }
  EXPECT_EQ(rows[0][0], '.');
  EXPECT_GE(rows[0].find('P'), 3u);
  // Row 10 lies below both corner arcs, a straight stretch of side.
  EXPECT_EQ(rows[10], "PBBBBBBBBBBBBBBBBBBP");
}

TEST(CanvasCopyRect, CopiesClipsAndStretches) {
  TBitmap source(2, 2), target(5, 4);
  source.Canvas().Pixels(0, 0, kPen);
  source.Canvas().Pixels(1, 1, kBrush);
  // Plain copy, partly outside the target.
  target.Canvas().CopyRect({4, 3, 6, 5}, source.Canvas(), {0, 0, 2, 2});
  EXPECT_EQ(Letters(target.Canvas()), (std::vector<std::string>{".....", ".....", ".....", "....P"}));
  // Twice the size.
  TBitmap stretched(5, 4);
  stretched.Canvas().CopyRect({0, 0, 4, 4}, source.Canvas(), {0, 0, 2, 2});
  EXPECT_EQ(Letters(stretched.Canvas()), (std::vector<std::string>{"PP...", "PP...", "..BB.", "..BB."}));
  // Mirrored left to right.
  TBitmap mirrored(5, 4);
  // Right before left mirrors the copy: source column 0 lands in column 1, so the pen pixel goes
  // to (1,0) and the brush pixel from (1,1) to (0,1).
  mirrored.Canvas().CopyRect({2, 0, 0, 2}, source.Canvas(), {0, 0, 2, 2});
  EXPECT_EQ(Letters(mirrored.Canvas()), (std::vector<std::string>{".P...", "B....", ".....", "....."}));
}

TEST(CopyBlock, OverlappingCopyInsideOneImage) {
  TBitmap bitmap(4, 4);
  bitmap.Canvas().SetPenColor(kPen);
  bitmap.Canvas().SetBrushColor(kBrush);
  bitmap.Canvas().Rectangle(0, 0, 3, 3);
  QImage& image = const_cast<QImage&>(bitmap.Image());
  // The expected rows are what a copy gives when every source pixel is read before it is
  // overwritten: row 2 gets the original "PBP" from row 1, not the "PPP" the copy has already put
  // there.
  CopyBlock(image, 1, 1, 3, 3, bitmap.Image(), 0, 0);
  EXPECT_EQ(Letters(bitmap.Canvas()), (std::vector<std::string>{"PPP.", "PPPP", "PPBP", ".PPP"}));
}

TEST(Bitmap, ResizingKeepsPixelsAndCanvas) {
  TBitmap bitmap(3, 2);
  EXPECT_EQ(bitmap.Width(), 3);
  EXPECT_EQ(bitmap.Height(), 2);
  bitmap.Canvas().SetBrushColor(kBrush);
  bitmap.Canvas().Pixels(1, 1, kPen);
  bitmap.SetWidth(5);
  // A zero height leaves no pixels, so the rectangle below has nowhere to land.
  bitmap.SetHeight(0);
  EXPECT_EQ(bitmap.Width(), 5);
  EXPECT_EQ(bitmap.Height(), 0);
  bitmap.Canvas().Rectangle(0, 0, 5, 5);  // nothing to draw on, nothing breaks
  bitmap.SetSize(4, 3);
  EXPECT_EQ(bitmap.Canvas().BrushColor(), kBrush);
  // After resizing the pixels are all black, yet the brush colour set earlier survives.
  EXPECT_EQ(Letters(bitmap.Canvas()), (std::vector<std::string>{"....", "....", "...."}));
  TBitmap other(2, 2);
  other.Canvas().Pixels(1, 1, kPen);
  bitmap.SetSize(2, 2);
  bitmap.SetSize(3, 3);
  // The 2×2 copy to (1,1) puts the other bitmap's pen pixel at (1,1) onto (2,2).
  bitmap.BitBlt(1, 1, 2, 2, other.Image(), 0, 0);
  EXPECT_EQ(Letters(bitmap.Canvas()), (std::vector<std::string>{"...", "...", "..P"}));
}

TEST(PaintBox, BlockCopyLandsInTheFrame) {
  TPaintBox box;
  box.resize(6, 4);  // hidden: the frame follows at the next copy
  TBitmap picture(3, 3);
  picture.Canvas().Pixels(0, 0, kPen);
  picture.Canvas().Pixels(2, 2, kBrush);
  // The 3×3 copy at (4,2) is clipped to 2×2 in the 6×4 frame: the picture's (0,0) pen lands on
  // (4,2) and its black (1,1) on (5,3).
  box.BitBlt(4, 2, 3, 3, picture.Image(), 0, 0);
  ASSERT_EQ(box.Frame().size(), QSize(6, 4));
  EXPECT_EQ(box.Frame().pixel(4, 2), PixelOf(kPen));
  EXPECT_EQ(box.Frame().pixel(5, 3), PixelOf(clBlack));
  // The frame is the box's own copy: later drawing in the picture does not show.
  picture.Canvas().Pixels(0, 0, kBrush);
  EXPECT_EQ(box.Frame().pixel(4, 2), PixelOf(kPen));
  // Copied to (-1,-1), the picture's brush pixel at (2,2) lands on (1,1), while its changed (0,0)
  // falls outside the frame.
  box.BitBlt(-1, -1, 3, 3, picture.Image(), 0, 0);
  EXPECT_EQ(box.Frame().pixel(1, 1), PixelOf(kBrush));
}

}  // namespace

#include "controls/BandSlider.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPalette>

namespace {

TBandSlider& Designed(TBandSlider& bar) {
  bar.setMinimum(0);
  bar.setMaximum(100);
  bar.resize(96, 17);
  return bar;
}

TEST(BandSlider, ValueStaysInItsRangeAndSignalsOnlyRealChanges) {
  TBandSlider bar;
  Designed(bar);
  int changes = 0;
  QObject::connect(&bar, &QSlider::valueChanged, [&] { ++changes; });

  const struct {
    int Set;
    int Position;
    int Changes;
  } steps[] = {{10, 10, 1}, {10, 10, 1}, {150, 100, 2}, {100, 100, 2}, {-5, 0, 3}, {50, 50, 4}};
  for (const auto& s : steps) {
    bar.setValue(s.Set);
    EXPECT_EQ(bar.value(), s.Position) << "set " << s.Set;
    EXPECT_EQ(changes, s.Changes) << "set " << s.Set;
  }
}

// The bar as drawn, and what of it has the band's colour.
struct TDrawn {
  explicit TDrawn(TBandSlider& bar)
      : Image(bar.grab().toImage()), Colour(bar.palette().color(QPalette::Highlight).rgb()) {}
  bool Marked(int x, int y) const { return Image.pixel(x, y) == Colour; }
  // Rows of column x in [top, bottom) that have the band's colour.
  int MarkedRows(int x, int top, int bottom) const {
    int n = 0;
    for (int y = top; y < bottom; ++y) n += Marked(x, y);
    return n;
  }
  // First and last column with a marked pixel in rows [top, bottom); -1 when none.
  std::pair<int, int> MarkedColumns(int top, int bottom) const {
    int first = -1, last = -1;
    for (int x = 0; x < Image.width(); ++x)
      if (MarkedRows(x, top, bottom) > 0) {
        if (first < 0) first = x;
        last = x;
      }
    return {first, last};
  }
  QImage Image;
  QRgb Colour;
};

struct BandCase {
  int Threshold;  // the thumb
  int Level;      // the band's end
};

class BandSliderBand : public testing::TestWithParam<BandCase> {};

// The level on the threshold bar must be readable wherever the thumb stands,
// including at the thumb's own position and under a thumb at either end.
TEST_P(BandSliderBand, LiesBesideTheThumbThatNeverCoversIt) {
  const BandCase c = GetParam();
  TBandSlider bar;
  Designed(bar).setValue(c.Threshold);
  bar.SetBandEnd(c.Level);
  const TDrawn drawn(bar);
  const QRect lane = bar.BandLane();
  const QRect thumbs = bar.ThumbLane();

  const auto [first, last] = drawn.MarkedColumns(lane.top(), lane.bottom() + 1);
  ASSERT_GE(first, 0) << "no band drawn";
  EXPECT_LE(std::abs(first - bar.ThumbCentreX(0)), 1);
  EXPECT_LE(std::abs(last - bar.ThumbCentreX(c.Level)), 1);
  // A band, not a hairline: most of the lane's height, all along.
  for (int x = first + 2; x <= last - 2; ++x) ASSERT_GE(drawn.MarkedRows(x, lane.top(), lane.bottom() + 1), 4) << x;
  // Exactly one bar: nothing of the band's colour where the thumb runs.
  EXPECT_EQ(drawn.MarkedColumns(thumbs.top(), thumbs.bottom() + 1).first, -1);
}

INSTANTIATE_TEST_SUITE_P(Table, BandSliderBand,
                         testing::Values(BandCase{10, 7}, BandCase{10, 10}, BandCase{10, 60}, BandCase{0, 30},
                                         BandCase{100, 40}, BandCase{50, 100}, BandCase{30, 3}));

TEST(BandSlider, AnEmptyBandAndAPositionAloneDrawNoBar) {
  // The hang-time bar at rest once had the style's own fill beside the selection: two bars.
  for (int position : {0, 50, 100}) {
    TBandSlider bar;
    Designed(bar).setValue(position);
    const TDrawn drawn(bar);
    EXPECT_EQ(drawn.MarkedColumns(0, bar.height()).first, -1) << "position " << position;
  }
}

}  // namespace

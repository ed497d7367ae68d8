// Runs with QT_QPA_PLATFORM naming a display platform and no display at all,
// and without an application of the test's own: the plot must make do with
// what TOffscreenGui sets up, text included.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>

#include "replay/LevelPlot.h"
#include "replay/OffscreenGui.h"

namespace {

TOffscreenGui* gui = nullptr;

TEST(OffscreenGuiTest, MakesOneApplicationOnTheOffscreenPlatform) {
  ASSERT_NE(gui, nullptr);
  EXPECT_TRUE(gui->Made());
  EXPECT_EQ(QGuiApplication::platformName(), "offscreen");
  const TOffscreenGui second;
  EXPECT_FALSE(second.Made());
}

TEST(OffscreenGuiTest, PlotDrawsItsText) {
  TTickTrace trace;
  for (int tick = 1; tick <= 300; ++tick)
    trace.Add({tick / 100.0, tick > 100 && tick < 200 ? 30 : 0, 10, false, false});
  const QImage image = TLevelPlot(trace, "offscreen.wav — threshold 10, hang time 1000 ms").Image();
  int ink = 0;
  for (int y = 0; y < int(TLevelPlot(trace, "").PlotArea().top()) - 2; ++y)
    for (int x = 0; x < image.width(); ++x) ink += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
  EXPECT_GT(ink, 200);
}

}  // namespace

int main(int argc, char** argv) {
  TOffscreenGui offscreen;
  gui = &offscreen;
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

// The controls that move on every frame repaint only what moved: the spectrum
// the rectangle its frame changed (nothing in silence), the threshold slider
// the lane of its level band.

#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QPaintEvent>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <vector>

#include "controls/BandSlider.h"
#include "controls/SpectrumView.h"
#include "engine/Spectrum.h"
#include "platform/RepaintThrottle.h"
#include "support/EventLoopWait.h"

namespace {

void RunEventsFor(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

// Records the area each paint was asked to cover.
template <typename TBase>
class TAreaRecorder : public TBase {
 public:
  std::vector<QRect> Areas;

 protected:
  void paintEvent(QPaintEvent* event) override {
    Areas.push_back(event->rect());
    TBase::paintEvent(event);
  }
};

// Runs the event loop until the widget has had at least count paints (the
// bound only keeps a fault from hanging the test), then two throttle periods
// more, so that a paint too many shows up too. A loaded or emulated machine
// paints late: a fixed wait alone would miss the paint it waits for.
template <typename TRecorder>
void WaitForPaints(const TRecorder& widget, std::size_t count) {
  ProcessEventsUntil([&] { return widget.Areas.size() >= count; });
  RunEventsFor(2 * TRepaintThrottle::kPeriodMs);
}

TEST(SpectrumRepaint, WhereTheFrameChangedAndNothingInSilence) {
  TAreaRecorder<TSpectrumView> view;
  view.resize(161, 137);
  view.DrawStyle = 1, view.BarWidth = 3, view.MaxBarHeight = 300;
  view.show();
  WaitForPaints(view, 1);
  view.Areas.clear();

  view.Draw(TFFTBlock{}, 5, -5);
  WaitForPaints(view, 1);
  EXPECT_EQ(view.Areas, std::vector<QRect>{QRect(0, 0, 161, 137)}) << "the first frame is all new";
  view.Areas.clear();

  TFFTBlock column2{};
  column2[7] = 4 / 500.0f + 1e-6f;
  const QRect changed = view.Draw(column2, 5, -5);
  WaitForPaints(view, 1);
  EXPECT_EQ(view.Areas, std::vector<QRect>{changed});
  EXPECT_EQ(changed, QRect(13, 128, 3, 5));
  view.Areas.clear();

  for (int frame = 0; frame < 10; ++frame) view.Draw(TFFTBlock{}, 5, -5);  // everything falls to rest
  WaitForPaints(view, 1);
  view.Areas.clear();
  EXPECT_TRUE(view.Draw(TFFTBlock{}, 5, -5).isEmpty());
  RunEventsFor(3 * TRepaintThrottle::kPeriodMs);
  EXPECT_TRUE(view.Areas.empty());
}

// The level on a slider moves on every step: only the band's lane is
// repainted, and the screen shows what drawing the whole slider shows.
TEST(BandSliderRepaint, TheLevelRepaintsItsLaneAloneAndTheScreenShowsTheWholeSlider) {
  QWidget window;
  window.resize(120, 40);
  auto* bar = new TAreaRecorder<TBandSlider>();
  bar->setParent(&window);
  bar->setGeometry(10, 10, 96, 17);
  bar->setMaximum(100);
  bar->setValue(30);
  window.show();
  WaitForPaints(*bar, 1);
  const struct {
    int Level;
    bool Moves;
  } steps[] = {{40, true}, {75, true}, {75, false}, {10, true}};
  for (const auto& step : steps) {
    const int level = step.Level;
    bar->Areas.clear();
    bar->SetBandEnd(level);
    if (step.Moves)
      WaitForPaints(*bar, 1);
    else
      RunEventsFor(3 * TRepaintThrottle::kPeriodMs);
    EXPECT_EQ(bar->Areas, step.Moves ? std::vector<QRect>{bar->BandLane()} : std::vector<QRect>{}) << level;
    const QImage screen = window.screen()->grabWindow(window.winId()).toImage().copy(bar->geometry());
    EXPECT_EQ(screen.convertToFormat(QImage::Format_RGB32), bar->grab().toImage().convertToFormat(QImage::Format_RGB32))
        << level;
  }
}

}  // namespace

#include "platform/RepaintThrottle.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QPaintEvent>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <type_traits>
#include <vector>

namespace {

// Records which state each paint showed.
class TCountingWidget : public QWidget {
 public:
  int State = 0;
  std::vector<int> Painted;

 protected:
  void paintEvent(QPaintEvent*) override { Painted.push_back(State); }
};

void RunEventsFor(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

TEST(RepaintThrottle, ABurstOfChangesIsShownOnceMoreWithTheNewestState) {
  TCountingWidget widget;
  widget.resize(20, 20);
  widget.show();
  RunEventsFor(2 * TRepaintThrottle::kPeriodMs);
  widget.Painted.clear();

  TRepaintThrottle throttle(&widget);
  for (int i = 1; i <= 10; ++i) {  // ten ticks' worth of changes, as fast as they come
    widget.State = i;
    throttle.Request();
  }
  RunEventsFor(4 * TRepaintThrottle::kPeriodMs);

  ASSERT_FALSE(widget.Painted.empty());
  EXPECT_LT(widget.Painted.size(), 10u);
  EXPECT_EQ(widget.Painted.back(), 10);  // the last change is never left unshown
}

// Counts the paint passes of a window: Qt paints all dirty widgets of a window
// in one pass, started by one update request to the window.
class TPassCounter : public QObject {
 public:
  int Passes = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::UpdateRequest) ++Passes;
    return false;
  }
};

// Records the paint pass each paint belonged to.
class TPassWidget : public QWidget {
 public:
  TPassWidget(QWidget* parent, const TPassCounter& counter) : QWidget(parent), counter_(counter) {}
  std::vector<int> Passes;

 protected:
  void paintEvent(QPaintEvent*) override { Passes.push_back(counter_.Passes); }

 private:
  const TPassCounter& counter_;
};

TEST(RepaintThrottle, WidgetsChangedWithinOnePeriodArePaintedInOnePass) {
  QWidget window;
  TPassCounter counter;
  window.installEventFilter(&counter);
  TPassWidget spectrum(&window, counter), level(&window, counter);
  spectrum.setGeometry(0, 0, 20, 20);
  level.setGeometry(0, 30, 20, 20);
  window.resize(20, 50);
  window.show();
  RunEventsFor(2 * TRepaintThrottle::kPeriodMs);

  TRepaintThrottle spectrumRepaint(&spectrum), levelRepaint(&level);
  for (int frame = 0; frame < 3; ++frame) {
    spectrum.Passes.clear();
    level.Passes.clear();
    spectrumRepaint.Request();
    RunEventsFor(TRepaintThrottle::kPeriodMs / 4);  // the level moves a little later
    levelRepaint.Request();
    RunEventsFor(3 * TRepaintThrottle::kPeriodMs);

    ASSERT_EQ(spectrum.Passes.size(), 1u) << "frame " << frame;
    ASSERT_EQ(level.Passes.size(), 1u) << "frame " << frame;
    EXPECT_EQ(spectrum.Passes[0], level.Passes[0]) << "frame " << frame;
  }
}

TEST(RepaintThrottle, ThrottleGoneBeforeItsFrameLeavesNothingBehind) {
  TCountingWidget widget, other;
  widget.resize(20, 20);
  widget.show();
  other.resize(20, 20);
  other.show();
  RunEventsFor(2 * TRepaintThrottle::kPeriodMs);
  widget.Painted.clear();
  other.Painted.clear();

  TRepaintThrottle otherRepaint(&other);
  auto repaint = std::make_unique<TRepaintThrottle>(&widget);
  widget.State = 1;
  repaint->Request();
  other.State = 2;
  otherRepaint.Request();
  repaint.reset();  // e.g. its widget is destroyed before the frame
  RunEventsFor(3 * TRepaintThrottle::kPeriodMs);

  EXPECT_TRUE(widget.Painted.empty());
  ASSERT_FALSE(other.Painted.empty());
  EXPECT_EQ(other.Painted.back(), 2);
}

// Records the area each paint was asked to cover.
template <typename TBase>
class TAreaRecorder : public TBase {
 public:
  std::vector<QRect> Areas;

 protected:
  void paintEvent(QPaintEvent* event) override {
    Areas.push_back(event->rect());
    if constexpr (!std::is_same_v<TBase, QWidget>) TBase::paintEvent(event);
  }
};

// Shows a recorder and lets its first paints pass, so that only what follows is recorded.
template <typename TRecorder>
void ShowSettled(TRecorder& recorder, int width, int height) {
  recorder.resize(width, height);
  recorder.show();
  RunEventsFor(2 * TRepaintThrottle::kPeriodMs);
  recorder.Areas.clear();
}

TEST(RepaintThrottle, OnlyThePartsAskedForAreRepaintedUnlessAllOfItIs) {
  TAreaRecorder<QWidget> widget;
  ShowSettled(widget, 40, 40);
  TRepaintThrottle throttle(&widget);

  const struct {
    const char* Name;
    std::vector<QRect> Parts;  // an empty one stands for a request of all of it
    std::vector<QRect> Painted;
  } cases[] = {
      {"two parts, one paint around both", {QRect(2, 3, 4, 5), QRect(10, 10, 2, 2)}, {QRect(2, 3, 10, 9)}},
      {"all of it between parts", {QRect(2, 3, 4, 5), QRect(), QRect(10, 10, 2, 2)}, {QRect(0, 0, 40, 40)}},
  };
  for (const auto& c : cases) {
    for (const QRect& part : c.Parts) part.isNull() ? throttle.Request() : throttle.Request(part);
    RunEventsFor(3 * TRepaintThrottle::kPeriodMs);
    EXPECT_EQ(widget.Areas, c.Painted) << c.Name;
    widget.Areas.clear();
  }
  throttle.Request(QRect(5, 5, 0, 3));
  RunEventsFor(3 * TRepaintThrottle::kPeriodMs);
  EXPECT_TRUE(widget.Areas.empty()) << "an empty part shows nothing";
}

TEST(RepaintThrottle, HiddenWidgetSchedulesNothing) {
  TCountingWidget widget;
  TRepaintThrottle throttle(&widget);
  throttle.Request();
  RunEventsFor(2 * TRepaintThrottle::kPeriodMs);
  EXPECT_TRUE(widget.Painted.empty());
}

}  // namespace

#include "shell/SliderHints.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QHelpEvent>
#include <QToolTip>
#include <cmath>

#include "controls/BandSlider.h"
#include "engine/LevelMeter.h"
#include "engine/Spectrum.h"

namespace {

TEST(SliderHints, ZeroDbfsIsTheLevelOfAFullScaleSine) {
  // A full-scale sine reads 1.0 at its bin and (nearly) nothing elsewhere.
  TFFTBlock block{};
  block[5 + 2 * 7] = 1.0f;
  EXPECT_EQ(TickLevel(block, 2), 39);
  EXPECT_DOUBLE_EQ(FullScaleSineLevel(), 5000.0 / 128);
  // Half the amplitude, half the level: 6 dB down.
  block[5 + 2 * 7] = 0.5f;
  EXPECT_EQ(LevelDbfs(TickLevel(block, 2)), -6);
}

struct ThresholdCase {
  const char* Name;
  int Threshold;
  int Display;
  const char* Text;
};

void PrintTo(const ThresholdCase& c, std::ostream* os) { *os << c.Name; }

class ThresholdHintText : public testing::TestWithParam<ThresholdCase> {};

TEST_P(ThresholdHintText, SaysTheThresholdAndTheLevelWithItsDbfs) {
  const ThresholdCase& c = GetParam();
  EXPECT_EQ(ThresholdHint(c.Threshold, c.Display, 100), c.Text);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ThresholdHintText,
    testing::Values(ThresholdCase{"BelowThreshold", 10, 7, "Threshold 10 \u2014 level now 7 (\u221215 dBFS)"},
                    ThresholdCase{"AtAFullScaleSine", 10, 39, "Threshold 10 \u2014 level now 39 (0 dBFS)"},
                    ThresholdCase{"AboveAFullScaleSine", 30, 60, "Threshold 30 \u2014 level now 60 (+4 dBFS)"},
                    ThresholdCase{"Silence", 0, 0, "Threshold 0 \u2014 level now 0 (below \u221232 dBFS)"},
                    ThresholdCase{"SmallestLevel", 10, 1, "Threshold 10 \u2014 level now 1 (\u221232 dBFS)"},
                    ThresholdCase{"DisplayClampedAt100", 100, 100,
                                  "Threshold 100 \u2014 level now 100 or more (+8 dBFS or more)"}),
    [](const testing::TestParamInfo<ThresholdCase>& info) { return info.param.Name; });

TEST(SliderHints, DelayHintIsTheHangTimeInMilliseconds) {
  EXPECT_EQ(DelayHint(50), "Hang time 1000 ms");
  EXPECT_EQ(DelayHint(0), "Hang time 0 ms");
  EXPECT_EQ(DelayHint(100), "Hang time 2000 ms");
  EXPECT_EQ(DelayHint(7), "Hang time 140 ms");
}

// The window's two sliders with the hints installed, and a pointer resting on one.
class SliderHintsOnTheSliders : public testing::Test {
 protected:
  SliderHintsOnTheSliders() {
    for (TBandSlider* bar : {&threshold_, &delay_}) {
      bar->setMinimum(0);
      bar->setMaximum(100);
      bar->resize(96, 17);
    }
    InstallSliderHints(threshold_, delay_);
    window_.show();
    QApplication::processEvents();  // activation and focus changes close a hint: let them pass first
  }
  ~SliderHintsOnTheSliders() override { QToolTip::hideText(); }

  // What the pointer resting on the slider brings up.
  QString Hover(TBandSlider& bar) {
    QHelpEvent event(QEvent::ToolTip, QPoint(40, 8), bar.mapToGlobal(QPoint(40, 8)));
    QApplication::sendEvent(&bar, &event);
    return QToolTip::text();
  }

  QWidget window_;
  TBandSlider threshold_{&window_};
  TBandSlider delay_{&window_};
};

TEST_F(SliderHintsOnTheSliders, HoveringShowsTheValuesInWords) {
  threshold_.setValue(10);
  threshold_.SetBandEnd(7);
  delay_.setValue(50);

  EXPECT_EQ(Hover(threshold_), QString::fromUtf8("Threshold 10 \u2014 level now 7 (\u221215 dBFS)"));
  EXPECT_TRUE(QToolTip::isVisible());
  EXPECT_EQ(Hover(delay_), "Hang time 1000 ms");

  // A later hover reads the values of that moment.
  threshold_.setValue(25);
  threshold_.SetBandEnd(150);
  delay_.setValue(3);
  EXPECT_EQ(Hover(threshold_), QString::fromUtf8("Threshold 25 \u2014 level now 100 or more (+8 dBFS or more)"));
  EXPECT_EQ(Hover(delay_), "Hang time 60 ms");
}

TEST_F(SliderHintsOnTheSliders, AnOpenHintFollowsTheLevel) {
  threshold_.setValue(10);
  threshold_.SetBandEnd(7);
  ASSERT_EQ(Hover(threshold_), QString::fromUtf8("Threshold 10 \u2014 level now 7 (\u221215 dBFS)"));

  threshold_.SetBandEnd(20);
  const QString expected = QString::fromUtf8("Threshold 10 \u2014 level now 20 (\u22126 dBFS)");
  // Bounded wait for the hint's own refresh; how soon it comes is not the point.
  QElapsedTimer waited;
  waited.start();
  while (QToolTip::text() != expected && waited.elapsed() < 5000)
    QApplication::processEvents(QEventLoop::AllEvents, 50);
  EXPECT_EQ(QToolTip::text(), expected);
}

}  // namespace

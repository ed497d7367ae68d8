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

// With the speech detector the position is the margin in dB and the band how
// far the speech band stands above its floor.
TEST(SliderHints, MarginHintSaysBothInDb) {
  EXPECT_EQ(MarginHint(12, 5, 100), "Margin 12 dB \u2014 speech band now 5 dB above its floor");
  EXPECT_EQ(MarginHint(0, 0, 100), "Margin 0 dB \u2014 speech band now 0 dB above its floor");
  EXPECT_EQ(MarginHint(30, 100, 100), "Margin 30 dB \u2014 speech band now 100 dB or more above its floor");
}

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
    for (TBandSlider* bar : {&gain_, &delay_}) {
      bar->setMinimum(0);
      bar->setMaximum(100);
      bar->resize(96, 17);
    }
    InstallSliderHints(gain_, delay_, [this] { return speech_; });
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

  bool speech_ = false;
  QWidget window_;
  TBandSlider gain_{&window_};
  TBandSlider delay_{&window_};
};

TEST_F(SliderHintsOnTheSliders, HoveringShowsTheValuesInWords) {
  gain_.setValue(10);
  gain_.SetBandEnd(7);
  delay_.setValue(50);

  EXPECT_EQ(Hover(gain_), QString::fromUtf8("Threshold 10 \u2014 level now 7 (\u221215 dBFS)"));
  EXPECT_TRUE(QToolTip::isVisible());
  EXPECT_EQ(Hover(delay_), "Hang time 1000 ms");

  // A later hover reads the values of that moment.
  gain_.setValue(25);
  gain_.SetBandEnd(150);
  delay_.setValue(3);
  EXPECT_EQ(Hover(gain_), QString::fromUtf8("Threshold 25 \u2014 level now 100 or more (+8 dBFS or more)"));
  EXPECT_EQ(Hover(delay_), "Hang time 60 ms");

  // The station switched to the speech detector: the same slider is its margin.
  speech_ = true;
  gain_.setValue(12);
  gain_.SetBandEnd(5);
  EXPECT_EQ(Hover(gain_), QString::fromUtf8("Margin 12 dB \u2014 speech band now 5 dB above its floor"));
}

TEST_F(SliderHintsOnTheSliders, AnOpenHintFollowsTheLevel) {
  gain_.setValue(10);
  gain_.SetBandEnd(7);
  ASSERT_EQ(Hover(gain_), QString::fromUtf8("Threshold 10 \u2014 level now 7 (\u221215 dBFS)"));

  gain_.SetBandEnd(20);
  const QString expected = QString::fromUtf8("Threshold 10 \u2014 level now 20 (\u22126 dBFS)");
  // Bounded wait for the hint's own refresh; how soon it comes is not the point.
  QElapsedTimer waited;
  waited.start();
  while (QToolTip::text() != expected && waited.elapsed() < 5000)
    QApplication::processEvents(QEventLoop::AllEvents, 50);
  EXPECT_EQ(QToolTip::text(), expected);
}

}  // namespace

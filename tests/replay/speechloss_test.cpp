// The start of speech each keyed span would not send: lost = max(0, key time
// + tx-up - lead - onset), the onset being the first step of the keying
// mean whose own level reached the threshold; and the plot marks it.
#include <gtest/gtest.h>

#include <QImage>
#include <string>

#include "replay/LevelPlot.h"
#include "replay/SpeechLoss.h"

namespace {

// One step a character, 10 ms each: '.' quiet, 'o' loud (own level at the
// threshold) but not keyed, 'K' keyed and loud, 'k' keyed and quiet.
TTickTrace Trace(const std::string& steps) {
  TTickTrace trace;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const char c = steps[i];
    trace.Add({double(i + 1) / 100, c == 'K' ? 12 : 5, 10, c == 'K' || c == 'k', false, c == 'o' || c == 'K' ? 10 : 3});
  }
  return trace;
}

TEST(SpeechLoss, OneLinePerSpanByTheFormula) {
  struct Case {
    std::string Steps;
    TLeadSettings Lead;
    std::vector<std::string> Lines;
  };
  // Keyed 3 steps after the onset, then, right after the release, 1 step after it.
  const std::string twoSpans = "....oooKk.oKk..";
  const Case cases[] = {
      // Keyed 30 ms after the onset, the radio 150 ms later: 180 ms lost, none with a lead of 300.
      {"....oooKkkk..", {300, 150}, {"span 1: 0 ms of speech lost (without lead: 180 ms)"}},
      {"....oooKkkk..", {100, 150}, {"span 1: 80 ms of speech lost (without lead: 180 ms)"}},
      {"....oooKkkk..", {0, 0}, {"span 1: 30 ms of speech lost (without lead: 30 ms)"}},
      // The onset lies within the keying mean, after the span before, and
      // at the key when nothing reached the threshold on its own.
      {twoSpans,
       {100, 150},
       {"span 1: 80 ms of speech lost (without lead: 180 ms)", "span 2: 60 ms of speech lost (without lead: 160 ms)"}},
      {"o................oo..Kk...", {0, 150}, {"span 1: 190 ms of speech lost (without lead: 190 ms)"}},
      {"....kkk..", {0, 150}, {"span 1: 150 ms of speech lost (without lead: 150 ms)"}},
      {"........K", {0, 150}, {}},  // keyed only at the last step: no span
  };
  for (const Case& c : cases) {
    const TTickTrace trace = Trace(c.Steps);
    const std::vector<TSpeechLoss> losses = SpeechLosses(trace, c.Lead);
    ASSERT_EQ(losses.size(), trace.KeyedSpans().size()) << c.Steps;
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < losses.size(); ++i) lines.push_back(SpeechLossLine(i + 1, losses[i]));
    EXPECT_EQ(lines, c.Lines) << c.Steps << " lead " << c.Lead.LeadMs;
  }
}

// The plot marks the lost part from the onset, and nothing when none is lost.
TEST(SpeechLoss, ThePlotMarksTheLostSpeech) {
  const TTickTrace trace = Trace(std::string(100, '.') + "oooK" + std::string(150, 'k') + std::string(100, '.'));
  const auto lostPixels = [&trace](int leadMs) {
    TLevelPlot plot(trace, "take");
    plot.MarkLosses(SpeechLosses(trace, {leadMs, 150}));
    const QImage image = plot.Image();
    const QRectF area = plot.PlotArea();
    int count = 0;
    const int y = int(area.top() + area.height() * 0.1);
    for (int x = int(area.left()); x < int(area.right()); ++x) count += image.pixel(x, y) == TLevelPlot::kLostShade;
    return count;
  };
  const int wide = lostPixels(0);  // 180 ms lost
  EXPECT_GT(wide, 0);
  EXPECT_NEAR(double(lostPixels(90)), wide / 2.0, 3.0);  // 90 ms lost
  EXPECT_EQ(lostPixels(300), 0);
}

}  // namespace

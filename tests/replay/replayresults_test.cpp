/*
 * Tests WriteReplayResults, which prints a report of a tick trace's keyed spans to a stream and,
 * when paths are set, writes a CSV of the ticks and a plot image. It also tests
 * ShortRecordingWarning, the line printed when a recording ends before its header's claimed
 * length.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <sstream>

#include "replay/LevelPlot.h"
#include "replay/ReplayError.h"
#include "replay/ReplayResults.h"
#include "support/ScratchFolder.h"

namespace {

// There are 300 ticks of 10 ms, from 0.01 s to 3.00 s, keyed on ticks 101 to 200. The report shows
// one span from 1.010 s to 2.010 s, which is 33.3 % of 3 s.
TTickTrace KeyedInTheMiddle() {
  TTickTrace trace;
  for (int tick = 1; tick <= 300; ++tick) trace.Add({tick / 100.0, 0, 10, tick > 100 && tick <= 200, false});
  return trace;
}

TEST(ReplayResultsTest, ReportsAndWritesWhatWasAskedFor) {
  TScratchFolder folder;
  const TReplayOptions options{
      .Recording = "speech.wav", .CsvPath = folder / "ticks.csv", .PlotPath = folder / "plot.png"};
  std::ostringstream out;
  WriteReplayResults(KeyedInTheMiddle(), options, {10, 1000, 0}, out);
  // With no lead, a radio that takes the default 150 ms to switch loses that much of the span.
  EXPECT_EQ(out.str(),
            "keyed 1.010 s to 2.010 s (1.000 s)\n1 keyed span, 1.000 s keyed of 3.000 s (33.3 %)\n"
            "span 1: 150 ms of speech lost (without lead: 150 ms)\nsuggested: --gain 3 --delay 10\n");
  const std::string csv = FileText(folder / "ticks.csv");
  EXPECT_EQ(csv.substr(0, csv.find('\n')), "time_s,level,threshold,keyed");
  // One header line plus 300 tick rows gives 301 newlines.
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 301);
  EXPECT_EQ(QImage(QString::fromStdString(folder / "plot.png")).size(), QSize(TLevelPlot::kWidth, TLevelPlot::kHeight));
}

TEST(ReplayResultsTest, WithoutOutputFilesOnlyTheReportAppears) {
  TScratchFolder folder;
  std::ostringstream out;
  // With no CSV or plot path, only the report appears. No file is created at the recording's own
  // path either.
  WriteReplayResults(KeyedInTheMiddle(), {.Recording = folder / "r.wav"}, {}, out);
  EXPECT_NE(out.str().find("1 keyed span"), std::string::npos);
  EXPECT_FALSE(FileExists(folder / "r.wav"));
}

TEST(ReplayResultsTest, AnUnwritablePlotComesAfterTheReport) {
  TScratchFolder folder;
  std::ostringstream out;
  // The "gone" subfolder does not exist, so the plot cannot be written.
  const TReplayOptions options{.Recording = "r.wav", .PlotPath = folder / "gone/plot.svg"};
  EXPECT_THROW(WriteReplayResults(KeyedInTheMiddle(), options, {}, out), EReplayInput);
  // The report is already in the stream when the throw comes.
  EXPECT_NE(out.str().find("1 keyed span"), std::string::npos);
}

TEST(ReplayResultsTest, ARecordingShorterThanItsHeaderIsSaidInOneLine) {
  const TTickTrace threeSeconds = KeyedInTheMiddle();  // ticks up to 3.000 s
  const struct {
    double ClaimedS;
    std::string Warning;
  } cases[] = {
      {3.0, ""},
      {2.995, ""},
      {3.019, ""},  // a tail shorter than a step makes no step, and a converted rate may lose a few samples
      {3.02, "r.wav ends after 3.000 s, though its header claims 3.020 s: the spans are of what was read"},
      {48695.774, "r.wav ends after 3.000 s, though its header claims 48695.774 s: the spans are of what was read"},
  };
  // A claim up to 3.019 s passes quietly, while 3.02 s against the 3.000 s read draws the warning.
  for (const auto& c : cases)
    EXPECT_EQ(ShortRecordingWarning("r.wav", c.ClaimedS, threeSeconds), c.Warning) << c.ClaimedS;
  // An empty trace warns even for a claim of 1 s.
  EXPECT_NE(ShortRecordingWarning("r.wav", 1.0, TTickTrace()), "") << "nothing read at all";
}

}  // namespace

// A recording replayed through the speech detector: a steady tone (a fan's
// hum in the speech band) loud enough to key the level meter becomes the
// floor, and only the burst of "speech" over it keys; the report, the CSV and
// the plot say so.
#include <gtest/gtest.h>

#include <QImage>
#include <sstream>

#include "SoundFiles.h"
#include "replay/LevelPlot.h"
#include "replay/OffscreenGui.h"
#include "replay/Recording.h"
#include "replay/ReplayResults.h"
#include "replay/ReplayRun.h"
#include "support/ScratchFolder.h"

namespace {

// A hum at 1 kHz throughout (-16.5 dBFS), and from 2 s to 3 s a 700 Hz voice 14.7 dB above it.
std::string VoiceOverHum(const TScratchFolder& folder) {
  return WriteSoundFile(folder / "hum.wav", {.DurationS = 6.0}, {{0.0, 6.0, 0.15, 1000}, {2.0, 3.0, 0.8, 700}});
}

// A threshold low enough for the voice keys the level meter on the hum too.
constexpr int kThreshold = 4;

TTickTrace Replay(const std::string& path, TDetector detector) {
  return RunReplay(TRecording(path),
                   {.Threshold = kThreshold, .HangTimeMs = 1000, .TimeOutS = 0, .Detector = detector});
}

TEST(SpeechReplay, TheDetectorChangesTheSpans) {
  const TScratchFolder folder;
  const std::string path = VoiceOverHum(folder);

  const std::vector<TKeyedSpan> level = Replay(path, TDetector::kLevel).KeyedSpans();
  ASSERT_EQ(level.size(), 1u);
  EXPECT_LT(level[0].StartS, 0.2);  // the hum keys it from the start
  EXPECT_NEAR(level[0].EndS, 6.0, 0.02);

  const TTickTrace trace = Replay(path, TDetector::kSpeech);
  const std::vector<TKeyedSpan> speech = trace.KeyedSpans();
  ASSERT_EQ(speech.size(), 1u);
  // The voice stands above the floor once its frame holds it, confirmed five steps later.
  EXPECT_GE(speech[0].StartS, 2.04);
  EXPECT_LE(speech[0].StartS, 2.08);
  // One hang time after the last step it stood above half the margin.
  EXPECT_NEAR(speech[0].EndS, 4.0, 0.04);
  EXPECT_EQ(trace.SpeechMarginDb(), TSpeechDetector::kDefaultMarginDb);
  // The floor under the hum: a 0.15 sine is -16.5 dBFS.
  EXPECT_NEAR(trace.Records()[100].FloorDb, -16.5, 0.5);
}

TEST(SpeechReplay, TheReportCsvAndPlotNameTheSpeechDetector) {
  const TScratchFolder folder;
  const std::string path = VoiceOverHum(folder);
  const TTickTrace trace = Replay(path, TDetector::kSpeech);
  const TReplayOptions options{.Recording = path, .CsvPath = folder / "ticks.csv", .PlotPath = folder / "plot.png"};
  std::ostringstream out;
  WriteReplayResults(trace, options, {kThreshold, 1000, 0, {}, 12}, out);
  // No threshold suggestion: it is the level meter's.
  EXPECT_EQ(out.str().find("suggested"), std::string::npos);
  EXPECT_NE(out.str().find("1 keyed span"), std::string::npos);
  const std::string csv = FileText(folder / "ticks.csv");
  EXPECT_EQ(csv.substr(0, csv.find('\n')), "time_s,band_db,floor_db,margin_db,keyed");

  // The floor is drawn in its colour across the plot, under the dashed open line.
  const TOffscreenGui gui;
  const TLevelPlot plot(trace, "hum.wav");
  EXPECT_LT(plot.LevelBottom(), -16.5);
  const QImage image(QString::fromStdString(folder / "plot.png"));
  const int floorY = int(plot.YOf(trace.Records()[100].FloorDb));
  int floorPixels = 0;
  for (int x = int(plot.XOf(0.5)); x < int(plot.XOf(1.5)); ++x)
    for (int y = floorY - 2; y <= floorY + 2; ++y) {
      const QRgb pixel = image.pixel(x, y);
      floorPixels += std::abs(qRed(pixel) - qRed(TLevelPlot::kFloorColour)) +
                         std::abs(qGreen(pixel) - qGreen(TLevelPlot::kFloorColour)) +
                         std::abs(qBlue(pixel) - qBlue(TLevelPlot::kFloorColour)) <
                     60;
    }
  EXPECT_GT(floorPixels, int(plot.XOf(1.5) - plot.XOf(0.5)) / 2);
}

TEST(SpeechReplay, TheTitleNamesTheMargin) {
  EXPECT_EQ(TLevelPlot::Title("/rec/net.flac", 10, 1000, 0, 12),
            "net.flac — speech detector, margin 12 dB, hang time 1000 ms");
}

}  // namespace

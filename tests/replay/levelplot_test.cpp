/*
 * Checks that TLevelPlot draws a tick trace as PNG or SVG. A fixture builds a 10 s trace with two
 * keyed spans and a time-out, and the tests probe the image by exact or near pixel colours at
 * coordinates taken from the plot's own XOf, YOf and PlotArea. The SVG is parsed with
 * QXmlStreamReader for its elements, colours and texts. Further tests cover a half-hour trace, an
 * empty trace, refused file names and the title text.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QStringList>
#include <QXmlStreamReader>
#include <cstdlib>

#include "replay/LevelPlot.h"
#include "replay/ReplayError.h"
#include "support/ScratchFolder.h"

namespace {

// 10 s of ticks: keyed from 2 s to 4 s, and from 6 s until the time-out
// releases at 6.5 s and holds keying off until 7 s. Threshold 10.
TTickTrace SampleTrace() {
  TTickTrace trace;
  // Ticks 10 ms apart, from 0.01 s to 10.0 s; tick 200 is at 2.0 s and is the first keyed one.
  for (int tick = 1; tick <= 1000; ++tick) {
    const double t = tick / 100.0;
    const bool keyed = (t >= 2.0 && t < 4.0) || (t >= 6.0 && t < 6.5);
    const bool timedOut = t >= 6.5 && t < 7.0;
    // Level 40 while keyed or timed out and 2 otherwise, against threshold 10.
    trace.Add({t, keyed || timedOut ? 40 : 2, 10, keyed, timedOut});
  }
  return trace;
}

bool Near(QRgb pixel, QRgb colour, int tolerance = 40) {
  // Sums the absolute differences of red, green and blue, ignoring alpha; a tolerance of 0 demands
  // the exact colour.
  return std::abs(qRed(pixel) - qRed(colour)) + std::abs(qGreen(pixel) - qGreen(colour)) +
             std::abs(qBlue(pixel) - qBlue(colour)) <=
         tolerance;
}

// Pixels of the column x between rows top and bottom (inclusive) that are near colour.
int CountInColumn(const QImage& image, int x, int top, int bottom, QRgb colour, int tolerance = 40) {
  int count = 0;
  for (int y = top; y <= bottom; ++y) count += Near(image.pixel(x, y), colour, tolerance) ? 1 : 0;
  return count;
}

class LevelPlotTest : public testing::Test {
 protected:
  TTickTrace trace_ = SampleTrace();
  TLevelPlot plot_{trace_, TLevelPlot::Title("/recordings/evening net.wav", 10, 1000, 120)};
  TScratchFolder folder_;
};

TEST_F(LevelPlotTest, PngShadesTheKeyedSpansAndNothingElse) {
  const std::string path = folder_ / "plot.png";
  plot_.Save(path);
  const QImage image(QString::fromStdString(path));
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.size(), QSize(TLevelPlot::kWidth, TLevelPlot::kHeight));

  const QRectF area = plot_.PlotArea();
  // Two pixels inside the frame keep the probes clear of the frame line's smoothed edge.
  const int top = int(area.top()) + 2;
  const int bottom = int(area.bottom()) - 2;
  auto inside = [&](int x, double fromS, double toS) { return x > plot_.XOf(fromS) + 2 && x < plot_.XOf(toS) - 2; };
  auto nearEdge = [&](int x, double s) { return std::abs(x - plot_.XOf(s)) <= 2; };
  int shadedColumns = 0;
  for (int x = int(area.left()) + 2; x < int(area.right()) - 2; ++x) {
    // Columns within 2 px of a span edge may blend the shade with the background, so they are
    // skipped.
    if (nearEdge(x, 2.0) || nearEdge(x, 4.0) || nearEdge(x, 6.0) || nearEdge(x, 6.5)) continue;
    if (inside(x, 2.0, 4.0) || inside(x, 6.0, 6.5)) {
      // Above the curves the shade shows through untouched.
      ASSERT_EQ(image.pixel(x, top + 1), TLevelPlot::kKeyedShade) << "x " << x;
      ++shadedColumns;
    } else {
      // The 6.5 s to 7 s time-out hold is outside both spans, so it must carry no shade either.
      ASSERT_EQ(CountInColumn(image, x, top, bottom, TLevelPlot::kKeyedShade, 0), 0) << "x " << x;
    }
  }
  // The two spans total 2.5 s. The count must reach that width less 10 px for the skipped edge
  // columns.
  EXPECT_GT(shadedColumns, int(plot_.XOf(2.5) - plot_.XOf(0)) - 10);
}

TEST_F(LevelPlotTest, PngDrawsLevelThresholdAndTimeOutWhereTheyBelong) {
  const QImage image = plot_.Image();
  const QRectF area = plot_.PlotArea();
  // The level curve runs high in a keyed span and low outside.
  const int inSpan = int(plot_.XOf(3.0));
  const int outside = int(plot_.XOf(1.0));
  // Rows within 2 px of level 40 must hold the curve at 3.0 s, inside a span, and not at 1.0 s,
  // where it sits near level 2.
  EXPECT_GT(CountInColumn(image, inSpan, int(plot_.YOf(40)) - 2, int(plot_.YOf(40)) + 2, TLevelPlot::kLevelColour), 0);
  EXPECT_EQ(CountInColumn(image, outside, int(plot_.YOf(40)) - 2, int(plot_.YOf(40)) + 2, TLevelPlot::kLevelColour), 0);
  EXPECT_GT(CountInColumn(image, outside, int(plot_.YOf(2)) - 2, int(plot_.YOf(2)) + 2, TLevelPlot::kLevelColour), 0);

  // The dashed threshold line at level 10 across the whole width.
  for (double s : {0.5, 3.0, 9.5}) {
    // The threshold line is dashed, so 31 columns around each of three times are searched, and
    // more than 10 hits are required.
    int onLine = 0;
    for (int x = int(plot_.XOf(s)) - 15; x <= int(plot_.XOf(s)) + 15; ++x)
      onLine += CountInColumn(image, x, int(plot_.YOf(10)) - 1, int(plot_.YOf(10)) + 1, TLevelPlot::kThresholdColour);
    EXPECT_GT(onLine, 10) << "at " << s << " s";
  }

  // The time-out release as a line over the plot's height, and only there.
  const int release = int(std::lround(plot_.XOf(6.5)));
  int marked = 0;
  for (int x = release - 1; x <= release + 1; ++x)
    marked = std::max(marked, CountInColumn(image, x, int(area.top()), int(area.bottom()), TLevelPlot::kTimeOutColour));
  EXPECT_GT(marked, int(area.height() * 0.8));
  // At 4.0 s keying ends without a time-out, so no time-out line may appear there.
  EXPECT_EQ(CountInColumn(image, int(plot_.XOf(4.0)), int(area.top()), int(area.bottom()), TLevelPlot::kTimeOutColour),
            0);
}

TEST_F(LevelPlotTest, PngCarriesTitleLegendAndAxisLabels) {
  const QImage image = plot_.Image();
  const QRectF area = plot_.PlotArea();
  auto inkIn = [&](QRect region) {
    // Counts dark pixels, those with a grey level under 128, as ink.
    int ink = 0;
    for (int y = region.top(); y <= region.bottom(); ++y)
      for (int x = region.left(); x <= region.right(); ++x) ink += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
    return ink;
  };
  EXPECT_GT(inkIn(QRect(0, 0, TLevelPlot::kWidth, int(area.top()) - 2)), 200) << "title and legend";
  EXPECT_GT(inkIn(QRect(int(area.left()), int(area.bottom()) + 6, int(area.width()), 40)), 200) << "time axis";
  EXPECT_GT(inkIn(QRect(0, int(area.top()), int(area.left()) - 6, int(area.height()))), 100) << "level axis";
  // The time axis spans the recording, the level axis the highest level with room above.
  EXPECT_DOUBLE_EQ(plot_.XOf(10.0), area.right());
  // The highest level is 40, so the level axis must reach above it but no higher than twice it.
  EXPECT_GT(plot_.LevelTop(), 40);
  EXPECT_LE(plot_.LevelTop(), 80);
}

TEST_F(LevelPlotTest, SvgIsWellFormedWithTheExpectedElements) {
  const std::string path = folder_ / "plot.svg";
  plot_.Save(path);
  QFile file(QString::fromStdString(path));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  QXmlStreamReader svg(&file);

  QString root;
  QString viewBox;
  QString title;
  QStringList texts;
  int shadeFills = 0;
  int levelStrokes = 0;
  int timeOutStrokes = 0;
  const QString shade = QColor(TLevelPlot::kKeyedShade).name();
  const QString level = QColor(TLevelPlot::kLevelColour).name();
  const QString timeOut = QColor(TLevelPlot::kTimeOutColour).name();
  while (!svg.atEnd()) {
    if (svg.readNext() != QXmlStreamReader::StartElement) continue;
    const QXmlStreamAttributes attributes = svg.attributes();
    // Only the first start element, the root, supplies the name and the viewBox.
    if (root.isEmpty()) {
      root = svg.name().toString();
      viewBox = attributes.value("viewBox").toString();
    }
    // The painter's state sits on <g> elements around what it draws.
    if (attributes.value("fill").toString() == shade) ++shadeFills;
    if (attributes.value("stroke").toString() == level) ++levelStrokes;
    if (attributes.value("stroke").toString() == timeOut) ++timeOutStrokes;
    // readElementText moves the reader to the element's end, and the loop carries on from there.
    if (svg.name() == QStringLiteral("title")) title = svg.readElementText();
    if (svg.name() == QStringLiteral("text")) texts << svg.readElementText().simplified();
  }
  ASSERT_FALSE(svg.hasError()) << svg.errorString().toStdString() << " at line " << svg.lineNumber();
  EXPECT_EQ(root, "svg");
  EXPECT_EQ(viewBox, "0 0 1000 400");
  // The title drops the directory of "/recordings/evening net.wav".
  EXPECT_EQ(title, "evening net.wav — threshold 10, hang time 1000 ms, time-out 120 s");
  EXPECT_GE(shadeFills, 1);
  EXPECT_GE(levelStrokes, 1);
  EXPECT_GE(timeOutStrokes, 1);
  for (const char* label : {"time (s)", "smoothed level", "threshold", "keyed", "time-out", "0", "10", "50"})
    EXPECT_TRUE(texts.contains(label)) << label << " in " << texts.join('|').toStdString();
  EXPECT_TRUE(texts.contains(QString::fromStdString(TLevelPlot::Title("evening net.wav", 10, 1000, 120))));
}

TEST_F(LevelPlotTest, HalfAnHourKeepsEveryPeakAndAModestSvg) {
  TTickTrace longTrace;
  // 180000 ticks span 1800 s, and a single tick reaches level 80 at 900 s. It must survive being
  // drawn into the plot's width, and the SVG must stay under 300 KiB.
  for (int tick = 1; tick <= 180000; ++tick) longTrace.Add({tick / 100.0, tick == 90000 ? 80 : 1, 10, false, false});
  const TLevelPlot longPlot(longTrace, "long");
  const QImage image = longPlot.Image();
  const int x = int(longPlot.XOf(900.0));
  int peak = 0;
  for (int dx = -1; dx <= 1; ++dx)
    peak += CountInColumn(image, x + dx, int(longPlot.YOf(80)) - 2, int(longPlot.YOf(80)) + 2, TLevelPlot::kLevelColour,
                          120);
  EXPECT_GT(peak, 0) << "a one-tick peak among 180000 ticks";

  const std::string path = folder_ / "long.svg";
  longPlot.Save(path);
  EXPECT_LT(QFileInfo(QString::fromStdString(path)).size(), 300 * 1024);
}

TEST_F(LevelPlotTest, EmptyTraceStillDrawsItsFrame) {
  const TTickTrace empty;
  const TLevelPlot emptyPlot(empty, "nothing");
  const QImage image = emptyPlot.Image();
  EXPECT_EQ(image.size(), QSize(TLevelPlot::kWidth, TLevelPlot::kHeight));
  const QRect area = emptyPlot.PlotArea().toRect();
  for (int x = area.left(); x <= area.right(); x += 7)
    ASSERT_EQ(CountInColumn(image, x, area.top(), area.bottom(), TLevelPlot::kKeyedShade, 0), 0);
  // The frame's left edge, smoothed over the two columns it straddles.
  for (int y = area.top() + 2; y < area.bottom() - 2; ++y)
    ASSERT_LT(std::min(qGray(image.pixel(area.left() - 1, y)), qGray(image.pixel(area.left(), y))), 200) << "y " << y;
}

TEST_F(LevelPlotTest, RefusesOtherFormatsAndUnwritablePlaces) {
  struct TCase {
    std::string Path;
    std::string Message;
  };
  const std::string nowherePng = folder_ / "missing/plot.png";
  const std::string nowhereSvg = folder_ / "missing/plot.svg";
  // A wrong extension is reported with the path followed by the reason. A missing folder gives
  // "Cannot write", the path and the system's error text. No case may leave a file behind.
  const TCase cases[] = {
      {folder_ / "plot.bmp",
       folder_ / "plot.bmp: a plot is written as PNG or SVG, so its name must end in .png or .svg"},
      {folder_ / "plot", folder_ / "plot: a plot is written as PNG or SVG, so its name must end in .png or .svg"},
      {nowherePng, "Cannot write " + nowherePng + ": No such file or directory"},
      {nowhereSvg, "Cannot write " + nowhereSvg + ": No such file or directory"},
  };
  for (const TCase& c : cases) {
    try {
      plot_.Save(c.Path);
      ADD_FAILURE() << "saved " << c.Path;
    } catch (const EReplayInput& error) {
      EXPECT_EQ(std::string(error.what()), c.Message);
    }
    EXPECT_FALSE(FileExists(c.Path));
  }
  // An upper-case extension is accepted, so the extension check ignores case.
  EXPECT_NO_THROW(plot_.Save(folder_ / "UPPER.PNG"));
  EXPECT_TRUE(FileExists(folder_ / "UPPER.PNG"));
}

TEST(LevelPlotTitleTest, NamesTheFileAndTheSettings) {
  // Without a time-out the title omits that clause. With 180 it adds "time-out 180 s", and in both
  // cases the directories are dropped.
  EXPECT_EQ(TLevelPlot::Title("/home/op/rec/net.flac", 10, 1000), "net.flac — threshold 10, hang time 1000 ms");
  EXPECT_EQ(TLevelPlot::Title("net.flac", 0, 0, 180), "net.flac — threshold 0, hang time 0 ms, time-out 180 s");
}

}  // namespace

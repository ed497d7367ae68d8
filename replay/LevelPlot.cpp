/*
 * Draws a replayed recording's trace as a chart with time across and level up: keyed spans and
 * lost speech shaded, a threshold line, one or two curves, and time-out markers. There are two
 * modes. With a speech margin it plots the band and the floor in dBFS, with floor plus margin as
 * the threshold. Without one it plots the smoothed level against a stepped threshold. The
 * constructor fixes the axis ranges once. Paint draws fixed layers onto any QPainter, so Image and
 * SaveSvg share it, and Save picks PNG or SVG from the file suffix.
 */
#include "replay/LevelPlot.h"

#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QSvgGenerator>
#include <algorithm>
#include <cmath>

#include "replay/ReplayError.h"

namespace {
// Space outside the plot area: the title and the legend sit in the top margin, and the tick labels
// and axis titles sit in the left and bottom ones.
constexpr double kMarginLeft = 64;
constexpr double kMarginRight = 24;
constexpr double kMarginTop = 58;
constexpr double kMarginBottom = 48;
constexpr int kFontPixels = 13;
constexpr QRgb kGridColour = qRgb(225, 225, 225);
constexpr QRgb kAxisColour = qRgb(60, 60, 60);
constexpr QRgb kTextColour = qRgb(0, 0, 0);

// The smallest 1, 2 or 5 times a power of ten that cuts range into at most `divisions` parts.
double NiceStep(double range, int divisions) {
  const double rough = range / divisions;
  const double power = std::pow(10.0, std::floor(std::log10(rough)));
  // E.g. a range of 7.3 s over 10 parts gives rough 0.73 and power 0.1; 0.1, 0.2 and 0.5 are too
  // small, so the step is 1. The 1e-9 slack accepts a factor that equals rough but differs by
  // rounding.
  for (double factor : {1.0, 2.0, 5.0, 10.0})
    if (factor * power >= rough * (1 - 1e-9)) return factor * power;
  return 10 * power;
}

// Enough decimals to tell the labels of this step apart.
int DecimalsFor(double step) { return std::max(0, int(std::ceil(-std::log10(step) - 1e-9))); }

QFont PlotFont(bool bold = false) {
  QFont font;
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(kFontPixels);
  font.setBold(bold);
  return font;
}

QString FileNameOf(const std::string& path) { return QFileInfo(QString::fromStdString(path)).fileName(); }

double LevelOf(const TTickRecord& record) { return record.Level; }
double BandOf(const TTickRecord& record) { return record.BandDb; }
double FloorOf(const TTickRecord& record) { return record.FloorDb; }
}  // namespace

TLevelPlot::TLevelPlot(const TTickTrace& trace, const std::string& title, QSize size)
    : trace_(trace), spans_(trace.KeyedSpans()), title_(QString::fromStdString(title)), size_(size) {
  // At least 0.01 s, so XOf never divides by zero and an empty trace still gets a time axis.
  endS_ = std::max(trace.EndS(), 0.01);
  timeStep_ = NiceStep(endS_, 10);
  if (const std::optional<int> margin = trace.SpeechMarginDb()) {
    // dBFS from under the lowest floor to over the loudest band or open line.
    double lowest = -60;
    double highest = -30;
    for (const TTickRecord& record : trace.Records()) {
      lowest = std::min(lowest, record.FloorDb);
      // The top must also reach floor plus margin, because PaintThreshold draws that line.
      highest = std::max({highest, record.BandDb, record.FloorDb + *margin});
    }
    // E.g. lowest -72 and highest -18 give range 54 and rough 9, so the step is 10; the bottom is
    // floor(-7.2)*10 = -80 and the top is ceil(-1.8)*10 = -10.
    levelStep_ = NiceStep(highest - lowest, 6);
    levelBottom_ = std::floor(lowest / levelStep_) * levelStep_;
    levelTop_ = std::ceil(highest / levelStep_) * levelStep_;
    return;
  }
  // Starting at 10 gives a silent trace a scale; this branch sets only the step and the top, so
  // the bottom keeps its member initializer.
  int highest = 10;
  for (const TTickRecord& record : trace.Records()) highest = std::max({highest, record.Level, record.Threshold});
  // Headroom above the highest value keeps the curves off the frame.
  levelStep_ = NiceStep(highest * 1.1, 5);
  // E.g. highest 200 becomes 220, and NiceStep(220, 5) picks 50 from rough 44; the top is
  // ceil(4.4)*50 = 250.
  levelTop_ = std::ceil(highest * 1.1 / levelStep_) * levelStep_;
}

std::string TLevelPlot::Title(const std::string& recordingPath, int threshold, int hangTimeMs, int timeOutS,
                              std::optional<int> speechMarginDb) {
  // E.g. "take1.wav — threshold 120, hang time 500 ms", with ", time-out 180 s" appended only when
  // the time-out is on.
  const std::string keyedBy = speechMarginDb ? "speech detector, margin " + std::to_string(*speechMarginDb) + " dB"
                                             : "threshold " + std::to_string(threshold);
  std::string title =
      FileNameOf(recordingPath).toStdString() + " — " + keyedBy + ", hang time " + std::to_string(hangTimeMs) + " ms";
  if (timeOutS > 0) title += ", time-out " + std::to_string(timeOutS) + " s";
  return title;
}

QRectF TLevelPlot::PlotArea() const {
  // The plot area is the image size less the four margins; every coordinate helper maps into it.
  return QRectF(kMarginLeft, kMarginTop, size_.width() - kMarginLeft - kMarginRight,
                size_.height() - kMarginTop - kMarginBottom);
}

double TLevelPlot::XOf(double timeS) const {
  const QRectF area = PlotArea();
  // Linear in time: 0 s is the left edge and endS_ the right edge.
  return area.left() + area.width() * timeS / endS_;
}

double TLevelPlot::YOf(double level) const {
  const QRectF area = PlotArea();
  // Qt's y grows downward, so levelBottom_ maps to the bottom edge and levelTop_ to the top edge.
  return area.bottom() - area.height() * (level - levelBottom_) / (levelTop_ - levelBottom_);
}

void TLevelPlot::Paint(QPainter& painter) const {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setRenderHint(QPainter::TextAntialiasing, true);
  painter.fillRect(QRectF(QPointF(0, 0), QSizeF(size_)), QColor(kBackground));
  // Layer order matters: the shades come first so the curves lie over them, and the frame, labels
  // and legend come last so nothing covers them.
  PaintGrid(painter);
  PaintSpans(painter);
  PaintLosses(painter);
  PaintThreshold(painter);
  PaintLevel(painter);
  PaintFloor(painter);  // over the band, which lies on it wherever the sound is steady
  PaintTimeOuts(painter);
  PaintAxes(painter);
  PaintTitleAndLegend(painter);
  painter.restore();
}

void TLevelPlot::PaintGrid(QPainter& painter) const {
  const QRectF area = PlotArea();
  painter.setPen(QPen(QColor(kGridColour), 1));
  // Only inner lines are drawn, since the frame covers the edges; the slack keeps rounding from
  // adding a line on the right edge.
  for (double t = timeStep_; t < endS_ * (1 - 1e-9); t += timeStep_)
    painter.drawLine(QPointF(XOf(t), area.top()), QPointF(XOf(t), area.bottom()));
  for (double level = levelBottom_ + levelStep_; level < levelTop_ - levelStep_ * 1e-9; level += levelStep_)
    painter.drawLine(QPointF(area.left(), YOf(level)), QPointF(area.right(), YOf(level)));
}

void TLevelPlot::PaintSpans(QPainter& painter) const {
  const QRectF area = PlotArea();
  for (const TKeyedSpan& span : spans_) {
    // At least one pixel wide, so a short span still shows on a long recording.
    const double width = std::max(1.0, XOf(span.EndS) - XOf(span.StartS));
    painter.fillRect(QRectF(XOf(span.StartS), area.top(), width, area.height()), QColor(kKeyedShade));
  }
}

// From the onset, as long as the radio would lose: under the curves, over the keyed shade.
void TLevelPlot::PaintLosses(QPainter& painter) const {
  const QRectF area = PlotArea();
  for (const TSpeechLoss& loss : losses_) {
    // A zero or negative loss draws nothing, and the legend lists "speech lost" only for a
    // positive one.
    if (loss.LostMs <= 0) continue;
    const double width = std::max(1.0, XOf(loss.OnsetS + loss.LostMs / 1000.0) - XOf(loss.OnsetS));
    painter.fillRect(QRectF(XOf(loss.OnsetS), area.top(), width, area.height()), QColor(kLostShade));
  }
}

void TLevelPlot::PaintThreshold(QPainter& painter) const {
  const auto& records = trace_.Records();
  if (records.empty()) return;
  if (const std::optional<int> margin = trace_.SpeechMarginDb()) {
    // The level the band must reach to open: the floor plus the margin.
    QPolygonF line;
    // One point per record, so the line follows the floor as it moves.
    for (const TTickRecord& record : records) line << QPointF(XOf(record.TimeS), YOf(record.FloorDb + *margin));
    painter.setPen(QPen(QColor(kThresholdColour), 2, Qt::DashLine, Qt::FlatCap));
    painter.drawPolyline(line);
    return;
  }
  // A step at each change; a steady threshold is one straight line.
  QPolygonF line;
  // E.g. threshold 100 until 5 s, then 120: the points are (0,100), (5,100), (5,120) and
  // (end,120), which makes a square step.
  int threshold = records.front().Threshold;
  line << QPointF(XOf(0), YOf(threshold));
  for (const TTickRecord& record : records) {
    if (record.Threshold == threshold) continue;
    line << QPointF(XOf(record.TimeS), YOf(threshold)) << QPointF(XOf(record.TimeS), YOf(record.Threshold));
    threshold = record.Threshold;
  }
  line << QPointF(XOf(endS_), YOf(threshold));
  painter.setPen(QPen(QColor(kThresholdColour), 2, Qt::DashLine, Qt::FlatCap));
  painter.drawPolyline(line);
}

void TLevelPlot::PaintLevel(QPainter& painter) const {
  painter.setPen(QPen(QColor(kLevelColour), 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  // The function pointer picks the curve: the speech band in margin mode, otherwise the smoothed
  // level.
  PaintCurve(painter, trace_.SpeechMarginDb() ? &BandOf : &LevelOf);
}

void TLevelPlot::PaintFloor(QPainter& painter) const {
  if (!trace_.SpeechMarginDb()) return;
  painter.setPen(QPen(QColor(kFloorColour), 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  PaintCurve(painter, &FloorOf);
}

void TLevelPlot::PaintCurve(QPainter& painter, double (*value)(const TTickRecord&)) const {
  const auto& records = trace_.Records();
  if (records.empty()) return;
  QPolygonF curve;
  const QRectF area = PlotArea();
  // Up to two records per pixel column are drawn point by point, e.g. up to 2000 records on a
  // 1000-pixel-wide area.
  if (records.size() <= std::size_t(2 * area.width())) {
    for (const TTickRecord& record : records) curve << QPointF(XOf(record.TimeS), YOf(value(record)));
  } else {
    // More ticks than pixels: each pixel column shows the lowest and the
    // highest value it covers, which keeps the SVG small and loses no peak.
    int column = -1;
    double low = 0;
    double high = 0;
    auto flush = [&] {
      if (column < 0) return;
      // Each column adds its high and then its low at the column's centre, so the polyline is a
      // vertical stroke per column joined to the next column's top.
      curve << QPointF(area.left() + column + 0.5, YOf(high)) << QPointF(area.left() + column + 0.5, YOf(low));
    };
    for (const TTickRecord& record : records) {
      // The clamp keeps a record at exactly endS_, whose x is the right edge, in the last column
      // rather than one past it.
      const int at = std::clamp(int(XOf(record.TimeS) - area.left()), 0, int(area.width()) - 1);
      if (at != column) {
        flush();
        column = at;
        // A new column starts its range from its first value; the following min and max then widen
        // it.
        low = high = value(record);
      }
      low = std::min(low, value(record));
      high = std::max(high, value(record));
    }
    flush();
  }
  painter.drawPolyline(curve);
}

void TLevelPlot::PaintTimeOuts(QPainter& painter) const {
  const QRectF area = PlotArea();
  painter.setFont(PlotFont());
  for (const TKeyedSpan& span : spans_) {
    // Only spans cut by the time-out get a marker, drawn at the span's end and labelled just
    // inside the top of the area.
    if (!span.EndedByTimeOut) continue;
    const double x = XOf(span.EndS);
    painter.setPen(QPen(QColor(kTimeOutColour), 2));
    painter.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
    painter.drawText(QPointF(x + 4, area.top() + kFontPixels + 2), QStringLiteral("time-out"));
  }
}

void TLevelPlot::PaintAxes(QPainter& painter) const {
  const QRectF area = PlotArea();
  const QFont font = PlotFont();
  const QFontMetricsF metrics(font);
  painter.setFont(font);
  painter.setPen(QPen(QColor(kAxisColour), 1));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(area);

  const int timeDecimals = DecimalsFor(timeStep_);
  // Tick labels run from 0 up to endS_, and the slack keeps a tick that lands exactly on endS_;
  // e.g. 47.3 s with step 5 labels 0 to 45 with no decimals.
  for (int i = 0;; ++i) {
    const double t = i * timeStep_;
    if (t > endS_ * (1 + 1e-9)) break;
    const double x = XOf(t);
    painter.drawLine(QPointF(x, area.bottom()), QPointF(x, area.bottom() + 5));
    const QString label = QString::number(t, 'f', timeDecimals);
    // Each label is centred under its tick and set 7 pixels plus the font's ascent below the area.
    painter.drawText(QPointF(x - metrics.horizontalAdvance(label) / 2, area.bottom() + 7 + metrics.ascent()), label);
  }
  const QString timeTitle = QStringLiteral("time (s)");
  painter.drawText(
      QPointF(area.center().x() - metrics.horizontalAdvance(timeTitle) / 2, size_.height() - metrics.descent() - 4),
      timeTitle);

  const int levelDecimals = DecimalsFor(levelStep_);
  // Level ticks run from levelBottom_ to levelTop_ inclusive, right-aligned 8 pixels left of the
  // frame.
  for (int i = 0;; ++i) {
    const double level = levelBottom_ + i * levelStep_;
    if (level > levelTop_ + levelStep_ * 1e-9) break;
    const double y = YOf(level);
    painter.drawLine(QPointF(area.left() - 5, y), QPointF(area.left(), y));
    const QString label = QString::number(level, 'f', levelDecimals);
    painter.drawText(QPointF(area.left() - 8 - metrics.horizontalAdvance(label), y + metrics.ascent() / 2 - 1), label);
  }
  painter.save();
  // The origin moves into the left margin at mid-height, and the -90° turn makes the axis title
  // read from bottom to top, centred on that point.
  painter.translate(metrics.ascent() + 2, area.center().y());
  painter.rotate(-90);
  const QString levelTitle =
      trace_.SpeechMarginDb() ? QStringLiteral("speech band (dBFS)") : QStringLiteral("smoothed level (Gain units)");
  painter.drawText(QPointF(-metrics.horizontalAdvance(levelTitle) / 2, 0), levelTitle);
  painter.restore();
}

void TLevelPlot::PaintTitleAndLegend(QPainter& painter) const {
  const QFont font = PlotFont();
  const QFontMetricsF metrics(font);
  const QRectF area = PlotArea();

  enum class TSwatch { kLine, kBox, kLostBox, kMarker };
  struct TEntry {
    QString Text;
    QPen Pen;
    TSwatch Swatch;
  };
  const QPen thresholdPen(QColor(kThresholdColour), 2, Qt::DashLine, Qt::FlatCap);
  std::vector<TEntry> entries;
  if (trace_.SpeechMarginDb())
    entries = {{QStringLiteral("speech band"), QPen(QColor(kLevelColour), 2), TSwatch::kLine},
               {QStringLiteral("floor"), QPen(QColor(kFloorColour), 2), TSwatch::kLine},
               {QStringLiteral("floor + margin"), thresholdPen, TSwatch::kLine},
               {QStringLiteral("keyed"), QPen(Qt::NoPen), TSwatch::kBox}};
  else
    entries = {{QStringLiteral("smoothed level"), QPen(QColor(kLevelColour), 2), TSwatch::kLine},
               {QStringLiteral("threshold"), thresholdPen, TSwatch::kLine},
               {QStringLiteral("keyed"), QPen(Qt::NoPen), TSwatch::kBox}};
  // The optional entries appear only when the plot actually shows a lost span or a time-out
  // marker.
  if (std::any_of(losses_.begin(), losses_.end(), [](const TSpeechLoss& l) { return l.LostMs > 0; }))
    entries.push_back({QStringLiteral("speech lost"), QPen(Qt::NoPen), TSwatch::kLostBox});
  if (std::any_of(spans_.begin(), spans_.end(), [](const TKeyedSpan& s) { return s.EndedByTimeOut; }))
    entries.push_back({QStringLiteral("time-out"), QPen(QColor(kTimeOutColour), 2), TSwatch::kMarker});

  // The legend on one line under the title, from the plot's left edge.
  constexpr double kSwatch = 24;
  // The legend's baseline lies 10 pixels above the plot area, below the bold title, which starts 6
  // pixels from the top.
  const double baseline = kMarginTop - 10;
  double x = area.left();
  painter.setFont(font);
  for (const TEntry& entry : entries) {
    const double middle = baseline - metrics.ascent() / 2 + 1;
    painter.setPen(entry.Pen);
    switch (entry.Swatch) {
      case TSwatch::kBox: painter.fillRect(QRectF(x, middle - 6, kSwatch, 12), QColor(kKeyedShade)); break;
      case TSwatch::kLostBox: painter.fillRect(QRectF(x, middle - 6, kSwatch, 12), QColor(kLostShade)); break;
      case TSwatch::kMarker:
        painter.drawLine(QPointF(x + kSwatch / 2, middle - 7), QPointF(x + kSwatch / 2, middle + 7));
        break;
      case TSwatch::kLine: painter.drawLine(QPointF(x, middle), QPointF(x + kSwatch, middle)); break;
    }
    painter.setPen(QColor(kTextColour));
    painter.drawText(QPointF(x + kSwatch + 6, baseline), entry.Text);
    // Each entry takes its swatch, a 6-pixel gap, its text and 18 pixels before the next; the
    // legend does not wrap.
    x += kSwatch + 6 + metrics.horizontalAdvance(entry.Text) + 18;
  }

  const QFont bold = PlotFont(true);
  const QFontMetricsF boldMetrics(bold);
  painter.setFont(bold);
  painter.setPen(QColor(kTextColour));
  // The title is shortened in the middle to fit between the plot's left edge and the right margin.
  const QString title = boldMetrics.elidedText(title_, Qt::ElideMiddle, size_.width() - area.left() - kMarginRight);
  painter.drawText(QPointF(area.left(), 6 + boldMetrics.ascent()), title);
}

QImage TLevelPlot::Image() const {
  // The image is filled with the background before painting, and the format has no alpha channel.
  QImage image(size_, QImage::Format_RGB32);
  image.fill(QColor(kBackground));
  QPainter painter(&image);
  Paint(painter);
  return image;
}

namespace {
QString SuffixOf(const std::string& path) { return QFileInfo(QString::fromStdString(path)).suffix().toLower(); }
}  // namespace

void TLevelPlot::CheckFileName(const std::string& path) {
  // The suffix is compared in lower case, so ".PNG" and ".Svg" are accepted too.
  const QString suffix = SuffixOf(path);
  if (suffix != QStringLiteral("png") && suffix != QStringLiteral("svg"))
    throw EReplayInput(path + ": a plot is written as PNG or SVG, so its name must end in .png or .svg");
}

void TLevelPlot::Save(const std::string& path) const {
  // The name is checked before any file is opened, so a wrong suffix throws without creating or
  // truncating a file.
  CheckFileName(path);
  if (SuffixOf(path) == QStringLiteral("png"))
    SavePng(path);
  else
    SaveSvg(path);
}

void TLevelPlot::SavePng(const std::string& path) const {
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
    throw EReplayInput("Cannot write " + path + ": " + file.errorString().toStdString());
  // Both a failed encode and a failed flush are reported with the file's error text.
  if (!Image().save(&file, "PNG") || !file.flush())
    throw EReplayInput("Cannot write " + path + ": " + file.errorString().toStdString());
}

void TLevelPlot::SaveSvg(const std::string& path) const {
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
    throw EReplayInput("Cannot write " + path + ": " + file.errorString().toStdString());
  QSvgGenerator svg;
  svg.setOutputDevice(&file);
  svg.setSize(size_);
  // A viewBox in pixels equal to size_ makes the SVG's coordinates the same as the PNG's.
  svg.setViewBox(QRect(QPoint(0, 0), size_));
  // At the usual screen resolution a viewer shows it as large as the PNG.
  svg.setResolution(96);
  svg.setTitle(title_);
  svg.setDescription(QStringLiteral("Smoothed level, threshold and keyed spans of a replayed recording"));
  QPainter painter;
  // A painter that fails to begin gives no reason, so the message names only the path.
  if (!painter.begin(&svg)) throw EReplayInput("Cannot write " + path);
  Paint(painter);
  painter.end();
  // The check runs after end(), so a write error during painting or at the final flush still
  // throws.
  if (!file.flush() || file.error() != QFileDevice::NoError)
    throw EReplayInput("Cannot write " + path + ": " + file.errorString().toStdString());
}

#pragma once
// A picture of a replay that a user reads at a glance while tuning: the
// smoothed level over time, the threshold as a dashed line (keyed by the
// speech detector: the speech band's level, its floor, and the floor plus
// the margin as the dashed line, in dBFS), the keyed spans shaded, time-outs marked, the speech the radio would not
// send marked when asked, seconds along the bottom and the level up the side, with a title naming the recording and the
// settings it ran with.
//
// Drawing text needs a QGuiApplication (TOffscreenGui makes one without a display).

#include <QtGui/qrgb.h>
#include <QImage>
#include <QRectF>
#include <QSize>
#include <QString>
#include <optional>
#include <string>
#include <vector>

#include "replay/SpeechLoss.h"
#include "replay/TickTrace.h"

class QPainter;

class TLevelPlot {
 public:
  static constexpr int kWidth = 1000;
  static constexpr int kHeight = 400;
  static constexpr QRgb kBackground = qRgb(255, 255, 255);
  static constexpr QRgb kKeyedShade = qRgb(255, 213, 128);  // light amber, under dark lines
  static constexpr QRgb kLevelColour = qRgb(20, 60, 150);
  static constexpr QRgb kThresholdColour = qRgb(200, 20, 20);
  static constexpr QRgb kTimeOutColour = qRgb(130, 0, 170);
  static constexpr QRgb kLostShade = qRgb(240, 120, 120);  // the speech the radio would not send
  static constexpr QRgb kFloorColour = qRgb(20, 140, 60);

  explicit TLevelPlot(const TTickTrace& trace, const std::string& title, QSize size = {kWidth, kHeight});

  // Marks, from each span's onset, the speech the radio would not send.
  void MarkLosses(std::vector<TSpeechLoss> losses) { losses_ = std::move(losses); }

  // "speech.wav — threshold 10, hang time 1000 ms", with ", time-out 120 s" when one is set;
  // "speech.wav — speech detector, margin 12 dB, hang time 1000 ms" with a margin.
  static std::string Title(const std::string& recordingPath, int threshold, int hangTimeMs, int timeOutS = 0,
                           std::optional<int> speechMarginDb = std::nullopt);

  QSize Size() const { return size_; }
  // Where the curves go; axes, labels, title and legend lie outside it.
  QRectF PlotArea() const;
  double XOf(double timeS) const;
  double YOf(double level) const;
  // The levels the vertical axis spans, LevelBottom (0 but in dBFS) to LevelTop.
  double LevelBottom() const { return levelBottom_; }
  double LevelTop() const { return levelTop_; }

  void Paint(QPainter& painter) const;
  QImage Image() const;
  // PNG or SVG by the file's extension; throws EReplayInput for any other
  // extension or when the file cannot be written.
  void Save(const std::string& path) const;
  // Throws EReplayInput unless the name ends in .png or .svg, in any case.
  static void CheckFileName(const std::string& path);

 private:
  void PaintGrid(QPainter& painter) const;
  void PaintSpans(QPainter& painter) const;
  void PaintLosses(QPainter& painter) const;
  void PaintThreshold(QPainter& painter) const;
  void PaintLevel(QPainter& painter) const;
  void PaintFloor(QPainter& painter) const;
  void PaintCurve(QPainter& painter, double (*value)(const TTickRecord&)) const;
  void PaintTimeOuts(QPainter& painter) const;
  void PaintAxes(QPainter& painter) const;
  void PaintTitleAndLegend(QPainter& painter) const;
  void SaveSvg(const std::string& path) const;
  void SavePng(const std::string& path) const;

  const TTickTrace& trace_;
  std::vector<TKeyedSpan> spans_;
  std::vector<TSpeechLoss> losses_;
  QString title_;
  QSize size_;
  double endS_;
  double timeStep_;
  double levelBottom_ = 0;
  double levelTop_;
  double levelStep_;
};

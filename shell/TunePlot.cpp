/*
 * Draws the latest replay of a take, with its title and speech losses, through TLevelPlot at the
 * widget's current size, and a centred hint until Show is first called. Show only stores its
 * arguments and asks for a repaint.
 */
#include "shell/TunePlot.h"

#include <QPainter>

#include "replay/LevelPlot.h"

TTunePlot::TTunePlot(QWidget* parent) : QWidget(parent) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void TTunePlot::Show(TTickTrace trace, const std::string& title, std::vector<TSpeechLoss> losses) {
  trace_ = std::move(trace);
  title_ = title;
  losses_ = std::move(losses);
  update();
}

// The preferred size is four fifths of TLevelPlot's own size.
QSize TTunePlot::sizeHint() const { return {TLevelPlot::kWidth * 4 / 5, TLevelPlot::kHeight * 4 / 5}; }

// Below this the axis labels run into each other.
QSize TTunePlot::minimumSizeHint() const { return {480, 220}; }

void TTunePlot::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (trace_) {
    // A new TLevelPlot is built on every paint, so the plot follows each resize.
    TLevelPlot plot(*trace_, title_, size());
    plot.MarkLosses(losses_);
    plot.Paint(painter);
    return;
  }
  painter.fillRect(rect(), QColor(TLevelPlot::kBackground));
  painter.setPen(palette().color(QPalette::PlaceholderText));
  painter.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap,
                   "Record 30 s of your voice, or open a sound file, to see where the VOX keys.");
}

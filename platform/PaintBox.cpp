#include "platform/PaintBox.h"

#include <QPaintEvent>
#include <QPainter>

TPaintBox::TPaintBox(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);  // the frame covers the whole box
  FitFrame();
}

void TPaintBox::FitFrame() {
  if (frame_.size() == size()) return;
  QImage fitted(size(), QImage::Format_RGB32);
  fitted.fill(palette().color(QPalette::Window));
  CopyBlock(fitted, 0, 0, frame_.width(), frame_.height(), frame_, 0, 0);
  frame_ = std::move(fitted);
}

void TPaintBox::BitBlt(int x, int y, int w, int h, const QImage& src, int sx, int sy) {
  FitFrame();                    // a hidden box learns its new size only when shown
  if (w <= 0 || h <= 0) return;  // an empty block: nothing changed, nothing to show
  CopyBlock(frame_, x, y, w, h, src, sx, sy);
  // Every block is kept; the screen sees the newest, repainted where blocks landed.
  repaint_.Request(QRect(x, y, w, h));
}

void TPaintBox::resizeEvent(QResizeEvent*) { FitFrame(); }

void TPaintBox::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.drawImage(event->rect(), frame_, event->rect());
}

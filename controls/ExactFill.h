#pragma once
// Solid fills that land on exactly the pixels asked for: columns left..right-1
// of rows top..bottom-1, clipped to the picture. The controls draw every shape
// out of such fills, so what they show does not depend on how a paint engine
// rounds the edges of outlines. Coordinates are 64-bit so that far-off shapes
// clip instead of overflowing.

#include <QColor>
#include <QPainter>
#include <QSize>
#include <algorithm>
#include <cstdint>

inline void FillExact(QPainter& painter, const QSize& picture, std::int64_t left, std::int64_t top, std::int64_t right,
                      std::int64_t bottom, const QColor& color) {
  left = std::max<std::int64_t>(left, 0);
  top = std::max<std::int64_t>(top, 0);
  right = std::min<std::int64_t>(right, picture.width());
  bottom = std::min<std::int64_t>(bottom, picture.height());
  if (left >= right || top >= bottom) return;
  painter.fillRect(QRect(int(left), int(top), int(right - left), int(bottom - top)), color);
}

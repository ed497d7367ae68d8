/*
 * Keeps an off-screen 32-bit image and a canvas bound to that image object. Resizing and assigning
 * replace the pixels by assignment into image_, never by a new object, so the canvas keeps drawing
 * into the current picture.
 */
#include "platform/Bitmap.h"

#include <algorithm>

// format_ and the clamped sizes are set before image_ by declaration order, so Blank sees them. A
// negative size becomes 0.
TBitmap::TBitmap(int width, int height, QImage::Format format)
    : format_(format),
      width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      image_(Blank(width_, height_)),
      canvas_(image_) {}

QImage TBitmap::Blank(int width, int height) const {
  if (width <= 0 || height <= 0) return {};
  QImage image(width, height, format_);
  image.fill(image.hasAlphaChannel() ? Qt::transparent : Qt::black);
  return image;
}

void TBitmap::SetSize(int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width == width_ && height == height_) return;
  QImage resized = Blank(width, height);
  // Only the overlap survives: going from 100x50 to 60x80 copies 60x50, and the new rows start
  // blank.
  CopyBlock(resized, 0, 0, std::min(width, width_), std::min(height, height_), image_, 0, 0);
  width_ = width;
  height_ = height;
  image_ = std::move(resized);  // same QImage object, so the canvas keeps drawing into it
}

void TBitmap::Assign(const QImage& picture) {
  const QImage converted = picture.convertToFormat(format_);
  width_ = converted.width();
  height_ = converted.height();
  image_ = Blank(width_, height_);
  CopyBlock(image_, 0, 0, width_, height_, converted, 0, 0);
}

void TBitmap::BitBlt(int x, int y, int w, int h, const QImage& src, int sx, int sy) {
  CopyBlock(image_, x, y, w, h, src, sx, sy);
}

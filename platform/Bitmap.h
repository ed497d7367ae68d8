#pragma once
// An off-screen picture with its canvas: width and height can be set apart,
// and a size of 0 is a picture with no pixels.

#include <QImage>

#include "platform/Canvas.h"

class TBitmap final : public TDeviceContext {
 public:
  // format: a 32-bit format; Format_ARGB32_Premultiplied starts see-through.
  explicit TBitmap(int width = 0, int height = 0, QImage::Format format = QImage::Format_RGB32);
  TBitmap(const TBitmap&) = delete;
  TBitmap& operator=(const TBitmap&) = delete;

  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetWidth(int width) { SetSize(width, height_); }
  void SetHeight(int height) { SetSize(width_, height); }
  // Keeps the pixels both sizes share; the rest starts black (or see-through).
  // The canvas, with its pen and brush, stays the same object.
  void SetSize(int width, int height);

  TCanvas& Canvas() { return canvas_; }
  const TCanvas& Canvas() const { return canvas_; }
  const QImage& Image() const { return image_; }

  // Takes the size and the pixels of a picture (any format).
  void Assign(const QImage& picture);

  // The bitmap as a destination: a plain block copy into its pixels.
  void BitBlt(int x, int y, int w, int h, const QImage& src, int sx, int sy) override;

 private:
  QImage Blank(int width, int height) const;

  QImage::Format format_;
  int width_ = 0;
  int height_ = 0;
  QImage image_;
  TCanvas canvas_;
};

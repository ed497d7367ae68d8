#pragma once
// A small indicator lamp: concentric rounded rectangles in a colour gradient or
// in alternating rings, with one pair of colours while on and another while off.

#include <QWidget>
#include <cstdint>
#include <functional>

#include "platform/Bitmap.h"
#include "platform/Types.h"

enum tLedStyle : std::uint8_t { lsGradient1, lsGradient2, lsAlternative };

class TLed : public QWidget {
 public:
  // 10 x 33 pixels with the default settings; paints nothing yet.
  explicit TLed(QWidget* parent = nullptr);

  // Setters store a different value and repaint at once; an equal value does
  // nothing. ClickAction and DblClickAction never repaint.
  tLedStyle Style() const { return style_; }
  void SetStyle(tLedStyle value) { Change(style_, value); }
  TColor Color1() const { return color1_; }
  void SetColor1(TColor value) { Change(color1_, value); }
  TColor Color2() const { return color2_; }
  void SetColor2(TColor value) { Change(color2_, value); }
  TColor OffColor1() const { return offColor1_; }
  void SetOffColor1(TColor value) { Change(offColor1_, value); }
  TColor OffColor2() const { return offColor2_; }
  void SetOffColor2(TColor value) { Change(offColor2_, value); }
  std::uint8_t Radius() const { return radius_; }
  void SetRadius(std::uint8_t value) { Change(radius_, value); }
  bool On() const { return on_; }
  void SetOn(bool value) { Change(on_, value); }
  bool DiagShining() const { return diagShining_; }
  void SetDiagShining(bool value) { Change(diagShining_, value); }
  bool ClickAction() const { return clickAction_; }
  void SetClickAction(bool value) { clickAction_ = value; }
  bool DblClickAction() const { return dblClickAction_; }
  void SetDblClickAction(bool value) { dblClickAction_ = value; }

  // The owner's handlers, raised by a mouse click or double click after
  // Click()/DblClick() have done their part.
  std::function<void()> OnClick;
  std::function<void()> OnDblClick;

  // Draws the lamp into Picture() and has the widget show it.
  virtual void Paint();
  // Toggle On and repaint when ClickAction (DblClickAction) is set.
  virtual void Click();
  virtual void DblClick();

  // The lamp's canvas; its pen and brush persist from one paint to the next.
  TCanvas& Canvas() { return picture_.Canvas(); }
  const QImage& Picture() const { return picture_.Image(); }
  // How often Paint() has run: lets tests see repaints without a screen.
  int PaintCount() const { return paintCount_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  template <typename T>
  void Change(T& field, T value) {
    if (field == value) return;
    field = value;
    Paint();
  }
  void PaintGradient();
  void PaintAlternative();

  tLedStyle style_ = lsGradient2;
  TColor color1_ = clBlack;
  TColor color2_ = clYellow;
  TColor offColor1_ = clBlack;
  TColor offColor2_ = clWhite;
  std::uint8_t radius_ = 1;
  bool on_ = false;
  bool diagShining_ = false;
  bool clickAction_ = false;
  bool dblClickAction_ = false;

  TBitmap picture_{0, 0, QImage::Format_ARGB32_Premultiplied};  // see-through where nothing is drawn
  bool painted_ = false;
  bool inPaintEvent_ = false;
  bool pressed_ = false;
  int paintCount_ = 0;
};

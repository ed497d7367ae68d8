#pragma once
// A small indicator lamp: concentric rounded rectangles in a colour gradient or
// in alternating rings, with one pair of colours while on and another while off.
//
// The lamp keeps its picture between paints and draws each one over the last:
// the rounded corners leave the previous picture showing, and with DiagShining
// the insides take whatever fill colour the previous paint ended with.

#include <QColor>
#include <QImage>
#include <QWidget>
#include <cstdint>
#include <functional>

enum class TLampStyle : std::uint8_t {
  kGradientLongSide,   // the gradient's step count follows the longer side
  kGradientShortSide,  // ... the shorter side
  kRings,              // alternating rings of the two colours
};

class TLamp : public QWidget {
 public:
  // 10 x 33 pixels with the default settings; paints nothing yet.
  explicit TLamp(QWidget* parent = nullptr);

  // Setters store a different value and repaint at once; an equal value does
  // nothing. ClickAction and DblClickAction never repaint.
  TLampStyle Style() const { return style_; }
  void SetStyle(TLampStyle value) { Change(style_, value); }
  QColor Color1() const { return color1_; }
  void SetColor1(const QColor& value) { Change(color1_, value); }
  QColor Color2() const { return color2_; }
  void SetColor2(const QColor& value) { Change(color2_, value); }
  QColor OffColor1() const { return offColor1_; }
  void SetOffColor1(const QColor& value) { Change(offColor1_, value); }
  QColor OffColor2() const { return offColor2_; }
  void SetOffColor2(const QColor& value) { Change(offColor2_, value); }
  std::uint8_t Radius() const { return radius_; }
  void SetRadius(std::uint8_t value) { Change(radius_, value); }
  bool On() const { return on_; }
  void SetOn(bool value) { Change(on_, value); }
  // The rings' insides keep the fill colour left from before, so only the
  // outlines follow the colours: a shine along the diagonals.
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
  void Paint();
  // Toggle On and repaint when ClickAction (DblClickAction) is set.
  void Click();
  void DblClick();

  // See-through where nothing has been drawn.
  const QImage& Picture() const { return picture_; }
  // The colour the insides are filled with under DiagShining.
  QColor FillColor() const { return fill_; }
  // How often Paint() has run: lets tests see repaints without a screen.
  int PaintCount() const { return paintCount_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  template <typename T>
  void Change(T& field, const T& value) {
    if (field == value) return;
    field = value;
    Paint();
  }
  void FitPicture();
  void PaintGradient(QPainter& painter);
  void PaintRings(QPainter& painter);
  // A rectangle covering columns x1..x2-1 and rows y1..y2-1, its corners
  // rounded by an ellipse of radius x radius: outline in one colour, inside in fill_.
  void RoundedRect(QPainter& painter, int x1, int y1, int x2, int y2, const QColor& outline);
  void Rect(QPainter& painter, int x1, int y1, int x2, int y2, const QColor& outline);

  TLampStyle style_ = TLampStyle::kGradientShortSide;
  QColor color1_{Qt::black};
  QColor color2_{Qt::yellow};
  QColor offColor1_{Qt::black};
  QColor offColor2_{Qt::white};
  std::uint8_t radius_ = 1;
  bool on_ = false;
  bool diagShining_ = false;
  bool clickAction_ = false;
  bool dblClickAction_ = false;

  QImage picture_;
  QColor fill_{Qt::white};
  bool painted_ = false;
  bool inPaintEvent_ = false;
  bool pressed_ = false;
  int paintCount_ = 0;
};

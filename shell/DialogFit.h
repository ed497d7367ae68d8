#pragma once
// Dialogs that fit the screen: the body of a dialog sits in a scroll area that
// is as big as the body wants, and scrolls only where the screen is smaller
// (a small screen, a large scale factor); the buttons stay below it, always in
// sight.

#include <QScrollArea>

class QDialog;
class QVBoxLayout;

class TFitScrollArea : public QScrollArea {
 public:
  explicit TFitScrollArea(QWidget* parent);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
};

// Gives the dialog a layout of its own with the scroll area in it, and answers
// the body's layout; the caller adds the button row to dialog.layout() after it.
QVBoxLayout* AddScrollingBody(QDialog& dialog);

// The room a dialog has on its screen: the available area, less its frame.
QSize DialogRoom(const QWidget& dialog);

// Sizes the dialog to what it wants, at most its room: now, and again each
// time it shows (polished, and on the screen it opens on).
void FitToScreen(QDialog& dialog);

#include "shell/DialogFit.h"

#include <QDialog>
#include <QEvent>
#include <QLayout>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {
// The window manager's frame and title bar, which the available area must hold too.
const QSize kFrameAllowance(16, 48);
}  // namespace

TFitScrollArea::TFitScrollArea(QWidget* parent) : QScrollArea(parent) {
  setWidgetResizable(true);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

// All the body wants, with room for the vertical scroll bar when it will
// show, so that no horizontal one comes with it.
QSize TFitScrollArea::sizeHint() const {
  if (!widget()) return QScrollArea::sizeHint();
  QSize want = widget()->sizeHint() + QSize(2 * frameWidth(), 2 * frameWidth());
  if (want.height() > DialogRoom(*window()).height()) want.rwidth() += verticalScrollBar()->sizeHint().width();
  return want;
}

QSize TFitScrollArea::minimumSizeHint() const {
  const QSize body = widget() ? widget()->minimumSizeHint() : QSize();
  // Narrow bodies keep their width; the height always scrolls.
  return {std::min(body.width() + verticalScrollBar()->sizeHint().width(), DialogRoom(*window()).width() / 2),
          4 * fontMetrics().height()};
}

QVBoxLayout* AddScrollingBody(QDialog& dialog) {
  auto* outer = new QVBoxLayout(&dialog);
  auto* scroll = new TFitScrollArea(&dialog);
  auto* body = new QWidget(scroll);
  auto* inner = new QVBoxLayout(body);
  inner->setContentsMargins(0, 0, 0, 0);
  scroll->setWidget(body);
  outer->addWidget(scroll, 1);
  return inner;
}

QSize DialogRoom(const QWidget& dialog) {
  const QScreen* screen = dialog.screen();
  if (!screen) return {QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
  return screen->availableGeometry().size() - kFrameAllowance;
}

namespace {

void Fit(QDialog& dialog) {
  // Inner layouts first (the scrolling body's is a widget of its own): their
  // hints may wait for the event loop after a change.
  const QList<QLayout*> layouts = dialog.findChildren<QLayout*>();
  for (auto it = layouts.rbegin(); it != layouts.rend(); ++it) {
    (*it)->invalidate();
    (*it)->activate();
  }
  dialog.resize(dialog.sizeHint().boundedTo(DialogRoom(dialog)).expandedTo(dialog.minimumSizeHint()));
}

// Sizes the dialog when it shows, polished and on its screen, before
// QDialog places it (in its own show handler, which comes after this).
class TFitOnShow : public QObject {
 public:
  explicit TFitOnShow(QDialog& dialog) : QObject(&dialog) { dialog.installEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && !event->spontaneous()) Fit(static_cast<QDialog&>(*watched));
    return false;
  }
};

}  // namespace

void FitToScreen(QDialog& dialog) {
  new TFitOnShow(dialog);
  Fit(dialog);
}

#include "shell/DialogFit.h"

#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QLayout>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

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

// Over the middle of its parent's window (of the screen without one), moved
// as far as it takes to lie wholly on the screen's available area with its
// frame. Placed here, QDialog leaves the place alone.
void Place(QDialog& dialog) {
  const QScreen* screen = dialog.screen();
  if (!screen) return;
  const QRect available = screen->availableGeometry();
  const QWidget* over = dialog.parentWidget() ? dialog.parentWidget()->window() : nullptr;
  const QPoint centre = over && over->isVisible() ? over->frameGeometry().center() : available.center();
  QRect place(QPoint(0, 0), dialog.size());
  place.moveCenter(centre);
  const int side = kFrameAllowance.width() / 2;
  const int top = kFrameAllowance.height() - side;  // the title bar
  const int left = std::clamp(place.left(), available.left() + side,
                              std::max(available.left() + side, available.right() + 1 - side - place.width()));
  const int upper = std::clamp(place.top(), available.top() + top,
                               std::max(available.top() + top, available.bottom() + 1 - side - place.height()));
  dialog.move(left, upper);
}

void Fit(QDialog& dialog) {
  // Inner layouts first (the scrolling body's is a widget of its own): their
  // hints may wait for the event loop after a change.
  // The scroll area's hint follows its body, which its own layout's cache does not see.
  for (TFitScrollArea* scroll : dialog.findChildren<TFitScrollArea*>()) scroll->updateGeometry();
  const QList<QLayout*> layouts = dialog.findChildren<QLayout*>();
  for (auto it = layouts.rbegin(); it != layouts.rend(); ++it) {
    (*it)->invalidate();
    (*it)->activate();
  }
  dialog.resize(dialog.sizeHint().boundedTo(DialogRoom(dialog)).expandedTo(dialog.minimumSizeHint()));
  Place(dialog);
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
  // A list that sizes itself to its contents only when first shown would grow
  // after the dialog has been sized: it sizes itself now.
  for (QComboBox* list : dialog.findChildren<QComboBox*>())
    if (list->sizeAdjustPolicy() == QComboBox::AdjustToContentsOnFirstShow)
      list->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  new TFitOnShow(dialog);
  Fit(dialog);
}

/*
 * Wraps a Qt tray icon whose picture and tip follow a keying view, and turns Qt's activation
 * reasons into the kTray* values passed to the notify callback inside RunHandler. SetView always
 * records the view and its tip, so an icon added later starts in the current state. Add builds the
 * pictures and shows the icon, and does nothing a second time. Delete hides and drops the icon.
 */
#include "shell/TrayIcon.h"

#include "platform/Handler.h"

TTrayIcon::TTrayIcon(std::function<void(unsigned)> onNotify) : onNotify_(std::move(onNotify)) {}

TTrayIcon::~TTrayIcon() = default;

unsigned TTrayIcon::MouseMessageFor(QSystemTrayIcon::ActivationReason reason) {
  switch (reason) {
    case QSystemTrayIcon::Context: return kTrayRightButtonDown;
    case QSystemTrayIcon::DoubleClick: return kTrayLeftDoubleClick;
    case QSystemTrayIcon::MiddleClick: return kTrayMiddleButtonDown;
    case QSystemTrayIcon::Trigger:
    case QSystemTrayIcon::Unknown: break;
  }
  // Trigger, Unknown and any reason not listed come out as left button up.
  return kTrayLeftButtonUp;
}

void TTrayIcon::Add(const QIcon& icon) {
  // A second Add, or one on a desktop without a tray, leaves icon_ empty or unchanged, and Visible
  // answers accordingly.
  if (icon_ || !QSystemTrayIcon::isSystemTrayAvailable()) return;
  pictures_ = std::make_unique<TTrayPictures>(icon);
  icon_ = std::make_unique<QSystemTrayIcon>(pictures_->Picture(view_));
  icon_->setToolTip(QString::fromStdString(tip_));
  // The connection lives only as long as icon_, which this object owns, so the captured this
  // outlasts every call.
  QObject::connect(icon_.get(), &QSystemTrayIcon::activated, [this](QSystemTrayIcon::ActivationReason reason) {
    RunHandler([&] { onNotify_(MouseMessageFor(reason)); });
  });
  icon_->show();
}

void TTrayIcon::Delete() {
  if (!icon_) return;
  icon_->hide();
  icon_.reset();
}

bool TTrayIcon::Visible() const { return icon_ && icon_->isVisible(); }

void TTrayIcon::SetView(TKeyingView view) {
  if (view == view_) return;
  view_ = view;
  tip_ = TrayTip(view);
  // Before Add, only view_ and tip_ change. pictures_ is always set whenever icon_ is, because Add
  // creates it first.
  if (!icon_) return;
  icon_->setIcon(pictures_->Picture(view));
  icon_->setToolTip(QString::fromStdString(tip_));
}

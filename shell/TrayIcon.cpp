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
  return kTrayLeftButtonUp;
}

void TTrayIcon::Add(const QIcon& icon, const QString& tip) {
  if (icon_ || !QSystemTrayIcon::isSystemTrayAvailable()) return;
  icon_ = std::make_unique<QSystemTrayIcon>(icon);
  tip_ = tip;
  icon_->setToolTip(tip);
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

void TTrayIcon::SetNotice(const QString& notice) {
  if (icon_) icon_->setToolTip(notice.isEmpty() ? tip_ : tip_ + " \u2014 " + notice);
}

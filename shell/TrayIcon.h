#pragma once
// The notification-area icon: added once, deleted at most once, tip "TALMO".
// Mouse activity over it reaches the window as one of the kTray* values.

#include <QObject>
#include <QSystemTrayIcon>
#include <functional>
#include <memory>

constexpr unsigned kTrayCallbackMessage = 3022;  // the icon's own message number
constexpr unsigned kTrayLeftButtonUp = 0x202;
constexpr unsigned kTrayLeftDoubleClick = 0x203;
constexpr unsigned kTrayRightButtonDown = 0x204;
constexpr unsigned kTrayMiddleButtonDown = 0x207;

class TTrayIcon {
 public:
  // onNotify receives the mouse message that happened over the icon.
  explicit TTrayIcon(std::function<void(unsigned)> onNotify);
  ~TTrayIcon();

  // Where the desktop has no tray, nothing is added and the program goes on without it.
  void Add(const QIcon& icon, const QString& tip);
  void Delete();
  // The tip while something needs the user's eye (the transmit time-out); an
  // empty text gives the icon its own tip back.
  void SetNotice(const QString& notice);
  bool Visible() const;
  QSystemTrayIcon* Icon() const { return icon_.get(); }

  static unsigned MouseMessageFor(QSystemTrayIcon::ActivationReason reason);

 private:
  std::function<void(unsigned)> onNotify_;
  std::unique_ptr<QSystemTrayIcon> icon_;
  QString tip_;
};

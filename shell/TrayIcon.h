#pragma once
// The notification-area icon: added once, deleted at most once. Its picture
// and its tip ("TALMO — keyed") follow the keying state. Mouse activity
// over it reaches the window as one of the kTray* values.

#include <QObject>
#include <QSystemTrayIcon>
#include <functional>
#include <memory>
#include <string>

#include "shell/KeyingView.h"
#include "shell/TrayPictures.h"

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
  void Add(const QIcon& icon);
  void Delete();
  // The picture and the tip of the keying state; kept for an icon added later.
  void SetView(TKeyingView view);
  TKeyingView View() const { return view_; }
  const std::string& Tip() const { return tip_; }
  bool Visible() const;
  QSystemTrayIcon* Icon() const { return icon_.get(); }

  static unsigned MouseMessageFor(QSystemTrayIcon::ActivationReason reason);

 private:
  std::function<void(unsigned)> onNotify_;
  std::unique_ptr<QSystemTrayIcon> icon_;
  std::unique_ptr<TTrayPictures> pictures_;
  TKeyingView view_ = TKeyingView::kReleased;
  std::string tip_ = TrayTip(TKeyingView::kReleased);
};

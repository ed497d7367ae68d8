#pragma once
// The tray icon's picture for each keying state: the program's icon with a
// badge in the lower right corner in the lamp's colour for that state (none
// while released), and a bar across it while muted, so that a glance at the
// notification area tells keyed, muted, not available and the time-out apart.

#include <QIcon>

#include "shell/KeyingView.h"

class TTrayPictures {
 public:
  static constexpr int kSize = 32;

  explicit TTrayPictures(const QIcon& base);
  const QIcon& Picture(TKeyingView view) const;

 private:
  QIcon pictures_[std::size(kAllKeyingViews)];
};

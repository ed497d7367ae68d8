/*
 * Draws, once for each keying view, a kSize-square picture: the base icon with a coloured round
 * badge over the lower right, and a white bar across that badge while muted. The constructor draws
 * every picture up front and keeps it in an array indexed by the view's integer value, so Picture
 * is only a lookup. The badge colours come from the lamp looks.
 */
#include "shell/TrayPictures.h"

#include <QPainter>
#include <QPixmap>

#include "shell/LedLooks.h"

namespace {

// The lamp's bright colour for the state; released has no badge.
std::optional<QColor> BadgeColor(TKeyingView view) {
  // Locked-out and muted take the look's Color1; the other badged views take Color2.
  switch (view) {
    case TKeyingView::kReleased: return std::nullopt;
    case TKeyingView::kKeyed: return QColor(kKeyedLook.Color2);
    case TKeyingView::kUnavailable: return QColor(kUnavailableLook.Color2);
    case TKeyingView::kWarning: return QColor(kWarningLook.Color2);
    case TKeyingView::kLockedOut: return QColor(kLockedOutLook.Color1);
    case TKeyingView::kMuted: return QColor(kMutedLook.Color1);
    case TKeyingView::kInhibited: return QColor(kInhibitedLook.Color2);
  }
  // A value outside the listed cases gets no badge.
  return std::nullopt;
}

QPixmap Draw(const QIcon& base, TKeyingView view) {
  constexpr int kSize = TTrayPictures::kSize;
  QPixmap picture(kSize, kSize);
  // A transparent fill keeps the parts outside the icon and the badge see-through.
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  base.paint(&painter, 0, 0, kSize, kSize);
  if (const std::optional<QColor> color = BadgeColor(view)) {
    // At kSize 32 the badge spans 14.4 to 31.0 on each axis, so half of the 2-pixel outline, which
    // falls outside the ellipse, ends at the picture's edge.
    const QRectF badge(kSize * 0.45, kSize * 0.45, kSize * 0.55 - 1, kSize * 0.55 - 1);
    painter.setPen(QPen(Qt::black, 2));
    painter.setBrush(*color);
    painter.drawEllipse(badge);
    if (view == TKeyingView::kMuted) {
      // A bar across the badge, as across a loudspeaker.
      painter.setPen(QPen(Qt::white, 3));
      // The bar runs from lower left to upper right, 4 pixels inside the badge's box at each end.
      painter.drawLine(badge.bottomLeft() + QPointF(4, -4), badge.topRight() + QPointF(-4, 4));
    }
  }
  painter.end();
  return picture;
}

}  // namespace

TTrayPictures::TTrayPictures(const QIcon& base) {
  // Every picture is drawn here once, so a change of view only switches icons.
  for (TKeyingView view : kAllKeyingViews) pictures_[static_cast<int>(view)] = QIcon(Draw(base, view));
}

const QIcon& TTrayPictures::Picture(TKeyingView view) const { return pictures_[static_cast<int>(view)]; }

#include "platform/WindowRestore.h"

#include <QWidget>
#include <QWindow>

void RestoreWindow(QWidget& window) {
  // "Show desktop" hides every window without minimising it: Qt still takes the
  // window for shown, and a window manager ignores a request to map a window it
  // hid itself. Passing through the minimised state turns that into the one
  // request every window manager honours, a minimised window asking to be normal.
  QWindow* handle = window.windowHandle();
  if (window.isVisible() && !window.isMinimized() && handle && !handle->isExposed()) window.showMinimized();
  if (window.isMinimized()) window.showNormal();
}

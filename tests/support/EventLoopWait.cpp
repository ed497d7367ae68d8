/*
 * Alternates done() checks with event-loop passes of at most 20 ms until done() holds or the
 * deadline expires.
 */
#include "support/EventLoopWait.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

bool ProcessEventsUntil(const std::function<bool()>& done, int boundMs) {
  const QDeadlineTimer deadline(boundMs);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

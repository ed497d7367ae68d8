#include "platform/HeldSignals.h"

#include <cerrno>
#include <ctime>

#include "platform/EndingSignals.h"

THeldSignals::THeldSignals() {
  sigemptyset(&held_);
  for (int signal : kEndingSignals) sigaddset(&held_, signal);
  pthread_sigmask(SIG_BLOCK, &held_, &oldMask_);
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, &oldPipe_);
}

THeldSignals::~THeldSignals() {
  // Taken first: unblocked, a pending signal would end the process by its
  // default action after all.
  while (Wait(std::chrono::milliseconds(0)) != 0) {
  }
  sigaction(SIGPIPE, &oldPipe_, nullptr);
  pthread_sigmask(SIG_SETMASK, &oldMask_, nullptr);
}

int THeldSignals::Wait(std::chrono::milliseconds limit) {
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(limit);
  const timespec timeout{static_cast<time_t>(seconds.count()),
                         static_cast<long>(std::chrono::nanoseconds(limit - seconds).count())};
  int taken;
  do {
    taken = sigtimedwait(&held_, nullptr, &timeout);
  } while (taken < 0 && errno == EINTR);
  // EAGAIN: the time ran out with none pending.
  if (taken <= 0) return 0;
  if (first_ == 0) first_ = taken;
  return taken;
}

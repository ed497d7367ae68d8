/*
 * Wake adds one to a non-blocking eventfd's counter, and Wait polls it for readability, then reads
 * it. A read hands back the whole count and resets it to zero, so several wake-ups before a wait
 * come out as one.
 */
#include "engine/Wakeup.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>

TWakeup::TWakeup() : fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
  if (fd_ < 0) throw std::system_error(errno, std::generic_category(), "eventfd");
}

TWakeup::~TWakeup() { close(fd_); }

void TWakeup::Wake() noexcept {
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = write(fd_, &one, sizeof one);
}

bool TWakeup::Wait(std::chrono::milliseconds limit) noexcept {
  pollfd watched{fd_, POLLIN, 0};
  const int timeout = limit.count() < 0 ? -1 : static_cast<int>(limit.count());
  int ready;
  do {
    ready = poll(&watched, 1, timeout);
  } while (ready < 0 && errno == EINTR);
  if (ready <= 0) return false;
  Clear();
  return true;
}

void TWakeup::Clear() noexcept {
  std::uint64_t count;
  [[maybe_unused]] const ssize_t got = read(fd_, &count, sizeof count);
}

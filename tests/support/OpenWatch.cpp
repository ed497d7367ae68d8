/*
 * Opens a non-blocking inotify descriptor watching each given path for opens and closes. Take
 * drains everything queued since the last call and tallies it. A watch that cannot be added closes
 * the descriptor before throwing.
 */
#include "support/OpenWatch.h"

#include <sys/inotify.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <stdexcept>

TOpenWatch::TOpenWatch(const std::vector<std::string>& paths) {
  fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd_ < 0) throw std::runtime_error(std::string("inotify: ") + std::strerror(errno));
  for (const std::string& path : paths)
    if (::inotify_add_watch(fd_, path.c_str(), IN_OPEN | IN_CLOSE) < 0) {
      // errno is saved first because close may overwrite it.
      const int error = errno;
      ::close(fd_);
      throw std::runtime_error("inotify watch on " + path + ": " + std::strerror(error));
    }
}

TOpenWatch::~TOpenWatch() { ::close(fd_); }

TOpenWatch::TCounts TOpenWatch::Take() {
  TCounts counts;
  // Aligned so that records can be read in place as inotify_event.
  alignas(struct inotify_event) char buffer[4096];
  // The descriptor is non-blocking, so read fails once the queue is empty and the loop ends.
  for (ssize_t length; (length = ::read(fd_, buffer, sizeof buffer)) > 0;) {
    for (char* p = buffer; p < buffer + length;) {
      const auto* event = reinterpret_cast<const struct inotify_event*>(p);
      // Events on a watched folder itself carry IN_ISDIR and are left out of the counts.
      if (!(event->mask & IN_ISDIR)) {
        if (event->mask & IN_OPEN) ++counts.Opens;
        if (event->mask & IN_CLOSE) ++counts.Closes;
      }
      // Each record is the fixed header followed by len bytes of name.
      p += sizeof(struct inotify_event) + event->len;
    }
  }
  return counts;
}

#include "support/RenameWatch.h"

#include <sys/inotify.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <stdexcept>

TRenameWatch::TRenameWatch(const std::string& folder) {
  fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd_ < 0) throw std::runtime_error(std::string("inotify: ") + std::strerror(errno));
  // IN_CREATE too: inotify merges an event into an identical one just before
  // it, and renames to one name differ only in their cookie, which it ignores.
  if (::inotify_add_watch(fd_, folder.c_str(), IN_MOVED_TO | IN_CREATE) < 0) {
    const int error = errno;
    ::close(fd_);
    throw std::runtime_error("inotify watch on " + folder + ": " + std::strerror(error));
  }
}

TRenameWatch::~TRenameWatch() { ::close(fd_); }

int TRenameWatch::TakeRenamesTo(const std::string& name) {
  int renames = 0;
  alignas(struct inotify_event) char buffer[4096];
  for (ssize_t length; (length = ::read(fd_, buffer, sizeof buffer)) > 0;) {
    for (char* p = buffer; p < buffer + length;) {
      const auto* event = reinterpret_cast<const struct inotify_event*>(p);
      if ((event->mask & IN_MOVED_TO) && event->len > 0 && name == event->name) ++renames;
      p += sizeof(struct inotify_event) + event->len;
    }
  }
  return renames;
}

/*
 * Opens a pseudo-terminal master at construction and keeps its slave's path; the master stays open
 * until CloseMaster or the destructor, whichever comes first.
 */
#include "support/PseudoTerminal.h"

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

TPseudoTerminal::TPseudoTerminal() {
  masterFd_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (masterFd_ < 0 || ::grantpt(masterFd_) != 0 || ::unlockpt(masterFd_) != 0) {
    // errno is saved first, since close may change it before strerror reads it.
    const int error = errno;
    if (masterFd_ >= 0) ::close(masterFd_);
    throw std::runtime_error(std::string("no pseudo-terminal: ") + std::strerror(error));
  }
  char name[128] = {};
  ::ptsname_r(masterFd_, name, sizeof name);
  slavePath_ = name;
}

TPseudoTerminal::~TPseudoTerminal() { CloseMaster(); }

void TPseudoTerminal::CloseMaster() {
  if (masterFd_ >= 0) ::close(masterFd_);
  masterFd_ = -1;
}

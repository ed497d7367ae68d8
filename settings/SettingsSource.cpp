#include "settings/SettingsSource.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "settings/ConfigPath.h"

namespace {

std::string FolderOf(const std::string& Path) {
  const std::size_t Slash = Path.rfind('/');
  if (Slash == std::string::npos) return ".";
  return Slash == 0 ? "/" : Path.substr(0, Slash);
}

// What is in the place of a file that is not a regular one.
const char* KindOf(mode_t Mode) {
  if (S_ISDIR(Mode)) return "it is a folder";
  if (S_ISFIFO(Mode)) return "it is a named pipe (FIFO)";
  if (S_ISSOCK(Mode)) return "it is a socket";
  if (S_ISCHR(Mode) || S_ISBLK(Mode)) return "it is a device";
  return "it is not a regular file";
}

// Why Path cannot be read; empty when it can, or when it is still to be made.
std::string ReadProblem(const std::string& Path) {
  // O_NONBLOCK: a named pipe without a writer must not hang the start-up.
  const int Fd = ::open(Path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (Fd < 0) {
    const int Error = errno;
    if (Error != ENOENT) return std::strerror(Error);
    // Missing is fine where the save can make it; a missing folder it cannot.
    struct stat Folder {};
    const std::string FolderName = FolderOf(Path);
    if (::stat(FolderName.c_str(), &Folder) != 0) return "its folder does not exist";
    return {};
  }
  std::string Problem;
  struct stat Info {};
  if (::fstat(Fd, &Info) != 0) {
    Problem = std::strerror(errno);
  } else if (!S_ISREG(Info.st_mode)) {
    Problem = KindOf(Info.st_mode);
  } else {
    // Read to the end: a file that opens may still fail part way (a bad disk).
    char Buffer[8192];
    for (;;) {
      const ssize_t Got = ::read(Fd, Buffer, sizeof Buffer);
      if (Got > 0) continue;
      if (Got < 0 && errno == EINTR) continue;
      if (Got < 0) Problem = std::strerror(errno);
      break;
    }
  }
  ::close(Fd);
  return Problem;
}

}  // namespace

TSettingsSource CheckSettingsSource(const std::vector<std::string>& Params, const std::string& WorkDir) {
  TSettingsSource Source;
  Source.Path = ConfigFilePath(Params, WorkDir);
  const std::string Why = ReadProblem(Source.Path);
  if (!Why.empty()) Source.Problem = "Cannot read the settings file " + Source.Path + ": " + Why;
  return Source;
}

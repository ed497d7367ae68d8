#include "settings/SettingsSource.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "settings/ConfigPath.h"

namespace {

std::string FolderOf(const std::string& path) {
  const std::size_t Slash = path.rfind('/');
  if (Slash == std::string::npos) return ".";
  return Slash == 0 ? "/" : path.substr(0, Slash);
}

// What is in the place of a file that is not a regular one.
const char* KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "it is a folder";
  if (S_ISFIFO(mode)) return "it is a named pipe (FIFO)";
  if (S_ISSOCK(mode)) return "it is a socket";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "it is a device";
  return "it is not a regular file";
}

// Why Path cannot be read; empty when it can, or when it is still to be made.
std::string ReadProblem(const std::string& path) {
  // O_NONBLOCK: a named pipe without a writer must not hang the start-up.
  const int Fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (Fd < 0) {
    const int Error = errno;
    if (Error != ENOENT) return std::strerror(Error);
    // Missing is fine where the save can make it; a missing folder it cannot.
    struct stat Folder {};
    const std::string FolderName = FolderOf(path);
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

TSettingsSource CheckSettingsSource(const std::vector<std::string>& params, const std::string& workDir) {
  TSettingsSource Source;
  Source.Path = ConfigFilePath(params, workDir);
  const std::string Why = ReadProblem(Source.Path);
  if (!Why.empty()) Source.Problem = "Cannot read the settings file " + Source.Path + ": " + Why;
  return Source;
}

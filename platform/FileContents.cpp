#include "platform/FileContents.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <string_view>

namespace {

// Closes a descriptor when it leaves scope.
class TFileDescriptor {
 public:
  explicit TFileDescriptor(int fd) : fd_(fd) {}
  ~TFileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  TFileDescriptor(const TFileDescriptor&) = delete;
  TFileDescriptor& operator=(const TFileDescriptor&) = delete;
  int Get() const { return fd_; }

 private:
  int fd_;
};

bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t Written = ::write(fd, data.data(), data.size());
    if (Written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(Written));
  }
  return true;
}

std::string FolderOf(const std::string& path) {
  const auto Slash = path.rfind('/');
  if (Slash == std::string::npos) return ".";
  if (Slash == 0) return "/";
  return path.substr(0, Slash);
}

std::string NameOf(const std::string& path) {
  const auto Slash = path.rfind('/');
  return Slash == std::string::npos ? path : path.substr(Slash + 1);
}

// As many links as the system itself follows in one path (SYMLOOP_MAX).
constexpr int kMaxLinkHops = 40;

// The file a write must replace: the end of a chain of symbolic links, so that
// every link survives, or the path itself when it is no link. A relative link
// counts from the folder the link is in; a link to a file that does not exist
// yet names the file to create. Empty for a loop or an unreadable link.
std::string ResolvedTarget(const std::string& path) {
  std::string Current = path;
  for (int Hop = 0; Hop <= kMaxLinkHops; ++Hop) {
    struct stat Info {};
    if (::lstat(Current.c_str(), &Info) != 0 || !S_ISLNK(Info.st_mode)) return Current;
    char Buffer[PATH_MAX];
    const ssize_t Length = ::readlink(Current.c_str(), Buffer, sizeof Buffer);
    if (Length <= 0 || static_cast<std::size_t>(Length) >= sizeof Buffer) return {};
    const std::string Link(Buffer, static_cast<std::size_t>(Length));
    Current = Link.front() == '/' ? Link : FolderOf(Current) + "/" + Link;
  }
  return {};
}

std::string TemporaryPrefix(const std::string& target) { return target + ".tmp"; }

bool IsDecimal(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// Entry is a name CreateTemporaryFile gives for the file named Name:
// Name + ".tmp" + process id + "-" + counter.
bool IsTemporaryNameOf(std::string_view entry, const std::string& name) {
  const std::string Prefix = TemporaryPrefix(name);
  if (!entry.starts_with(Prefix)) return false;
  entry.remove_prefix(Prefix.size());
  const std::size_t Dash = entry.find('-');
  return Dash != std::string_view::npos && IsDecimal(entry.substr(0, Dash)) && IsDecimal(entry.substr(Dash + 1));
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Creates a fresh temporary file next to Target and holds a lock on it until
// the descriptor is closed, which tells RemoveLeftovers that its writer is
// still at work; -1 on failure.
int CreateTemporaryFile(const std::string& target, std::string& tempPath) {
  static std::atomic<unsigned> Counter{0};
  for (int Attempt = 0; Attempt < 100; ++Attempt) {
    tempPath = TemporaryPrefix(target) + std::to_string(::getpid()) + "-" + std::to_string(Counter++);
    // 0666 lets the umask decide a new file's permissions, as for any new file.
    const int Fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (Fd < 0) {
      if (errno == EEXIST) continue;
      return -1;
    }
    // A file system without locks just goes without the protection.
    while (::flock(Fd, LOCK_EX) != 0 && errno == EINTR) {
    }
    // Between the open and the lock a clean-up may have taken the file for a
    // leftover and removed it: start again under another name.
    struct stat Info {};
    if (::fstat(Fd, &Info) == 0 && Info.st_nlink > 0) return Fd;
    ::close(Fd);
  }
  return -1;
}

// Removes the temporary files that writers killed part way left next to
// Target. Only names of Target's own pattern that are regular files and that
// no writer holds locked go; a failure leaves the file for the next time.
void RemoveLeftovers(const std::string& target) {
  const std::string Folder = FolderOf(target);
  const std::string Name = NameOf(target);
  DIR* Listing = ::opendir(Folder.c_str());
  if (Listing == nullptr) return;
  while (const dirent* Entry = ::readdir(Listing)) {
    if (!IsTemporaryNameOf(Entry->d_name, Name)) continue;
    const std::string Path = Folder + "/" + Entry->d_name;
    TFileDescriptor File(::open(Path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    struct stat Held {};
    struct stat Named {};
    if (File.Get() < 0 || ::fstat(File.Get(), &Held) != 0 || !S_ISREG(Held.st_mode)) continue;
    if (::flock(File.Get(), LOCK_EX | LOCK_NB) != 0) continue;  // its writer is at work
    // The name must still be the file locked, not one a writer made since.
    if (::lstat(Path.c_str(), &Named) == 0 && SameFile(Named, Held)) ::unlink(Path.c_str());
  }
  ::closedir(Listing);
}

// Whether the file's own permissions let this process write it. The replace
// itself needs only the folder's, so without this a file its owner made
// read-only would be replaced all the same. Root passes every permission
// check, so for root the mode bits decide: a file with no write bit at all is
// read-only for everyone, as the Windows profile functions treat it.
bool MayWriteFile(const std::string& target, const struct stat& info) {
  if (::geteuid() == 0) return (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
  return ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) == 0;
}

void FlushFolder(const std::string& folder) {
  // Makes the rename itself durable; a failure leaves a correct file, so it is
  // not reported.
  const int Fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (Fd < 0) return;
  ::fsync(Fd);
  ::close(Fd);
}

}  // namespace

TReadResult ReadFileContents(const std::string& path, std::string& contents) {
  contents.clear();
  // O_NONBLOCK: a FIFO put where the file should be must not hang the reader.
  TFileDescriptor File(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (File.Get() < 0) {
    return (errno == ENOENT) ? TReadResult::Missing : TReadResult::Failed;
  }
  struct stat Info {};
  if (::fstat(File.Get(), &Info) != 0 || !S_ISREG(Info.st_mode)) return TReadResult::Failed;
  char Buffer[8192];
  for (;;) {
    const ssize_t Got = ::read(File.Get(), Buffer, sizeof Buffer);
    if (Got < 0) {
      if (errno == EINTR) continue;
      contents.clear();
      return TReadResult::Failed;
    }
    if (Got == 0) break;
    contents.append(Buffer, static_cast<std::size_t>(Got));
  }
  return TReadResult::Read;
}

bool ReplaceFileAtomically(const std::string& path, std::string_view contents, std::optional<unsigned> permissions) {
  const std::string Target = ResolvedTarget(path);
  if (Target.empty()) return false;
  struct stat Old {};
  const bool HadOld = ::stat(Target.c_str(), &Old) == 0;
  if (HadOld && (!S_ISREG(Old.st_mode) || !MayWriteFile(Target, Old))) return false;
  RemoveLeftovers(Target);

  std::string TempPath;
  TFileDescriptor Temp(CreateTemporaryFile(Target, TempPath));
  if (Temp.Get() < 0) return false;

  bool Ok = true;
  if (HadOld) {
    // Ownership can only be kept where the process may give it away; the
    // permissions always can.
    if (::fchown(Temp.Get(), Old.st_uid, Old.st_gid) != 0) { /* keep our own */
    }
  }
  // Before the contents, so that a secret is never readable by others, not even for a moment.
  if (permissions)
    Ok = ::fchmod(Temp.Get(), *permissions & 07777) == 0;
  else if (HadOld)
    Ok = ::fchmod(Temp.Get(), Old.st_mode & 07777) == 0;
  Ok = Ok && WriteAll(Temp.Get(), contents);
  Ok = Ok && ::fsync(Temp.Get()) == 0;
  // The lock stays until the rename is done, so no clean-up takes the file.
  Ok = Ok && ::rename(TempPath.c_str(), Target.c_str()) == 0;
  if (!Ok) {
    ::unlink(TempPath.c_str());
    return false;
  }
  FlushFolder(FolderOf(Target));
  return true;
}

#include "settings/Log.h"

#include "settings/LogTimeStamp.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <utility>

namespace {

// O_NONBLOCK keeps a FIFO without a reader from blocking the open; it changes
// nothing for a regular file.
constexpr int kCommonFlags = O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;

int OpenFresh(const char* Path) { return ::open(Path, kCommonFlags | O_CREAT | O_TRUNC, 0666); }

// Writes all of Parts with as few calls as the kernel allows; false on error.
bool WriteAll(int Fd, iovec* Parts, int Count) {
  while (Count > 0) {
    const ssize_t Written = ::writev(Fd, Parts, Count);
    if (Written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    auto Left = static_cast<std::size_t>(Written);
    while (Count > 0 && Left >= Parts->iov_len) {
      Left -= Parts->iov_len;
      ++Parts;
      --Count;
    }
    if (Count > 0) {
      Parts->iov_base = static_cast<char*>(Parts->iov_base) + Left;
      Parts->iov_len -= Left;
    }
  }
  return true;
}

// One line: the stamp, the text, CR LF.
void WriteLine(int Fd, const char* Stamp, std::size_t StampLength, std::string_view Text) {
  char LineEnd[] = {'\r', '\n'};
  iovec Parts[] = {{const_cast<char*>(Stamp), StampLength},
                   {const_cast<char*>(Text.data()), Text.size()},
                   {LineEnd, sizeof LineEnd}};
  WriteAll(Fd, Parts, 3);
}

std::uint64_t LimitFromEnvironment() {
  // For tests only: a log at its limit within seconds instead of an hour.
  const char* Text = std::getenv("TALMO_LOG_LIMIT_BYTES");
  if (Text == nullptr || *Text == '\0') return TLog::kLimitBytes;
  char* End = nullptr;
  const unsigned long long Value = std::strtoull(Text, &End, 10);
  return (*End == '\0' && Value > 0) ? Value : TLog::kLimitBytes;
}

}  // namespace

TLog::TLog() : LimitBytes(LimitFromEnvironment()) {}

void TLog::SetHeader(std::vector<std::string> Lines) { header_ = std::move(Lines); }

void TLog::SetEnabled(bool Value) noexcept {
  enabled_ = Value;
  if (!Value) return;
  const int Fd = OpenFresh(FileName.c_str());
  if (Fd < 0 || ::close(Fd) != 0) enabled_ = false;
}

void TLog::Write(std::uint8_t MsgLevel, std::string_view Text) noexcept { WriteAt(std::time(nullptr), MsgLevel, Text); }

void TLog::WriteAt(std::time_t When, std::uint8_t MsgLevel, std::string_view Text) noexcept {
  if (!enabled_ || MsgLevel > Level) return;

  int Fd = ::open(FileName.c_str(), kCommonFlags | O_APPEND);
  if (Fd < 0) Fd = OpenFresh(FileName.c_str());
  if (Fd < 0) return;

  const std::time_t Now = When;
  std::tm Local{};
  char Stamp[256];
  const std::size_t StampLength =
      ::localtime_r(&Now, &Local) != nullptr ? FormatTimeStamp(Local, Stamp, sizeof Stamp) : 0;
  if (StampLength > 0) {
    struct stat Info {};
    if (::fstat(Fd, &Info) == 0 && S_ISREG(Info.st_mode) && static_cast<std::uint64_t>(Info.st_size) >= LimitBytes)
      Fd = StartNextFile(Fd, Stamp, StampLength);
    WriteLine(Fd, Stamp, StampLength, Text);
  }
  ::close(Fd);
}

int TLog::StartNextFile(int Fd, const char* Stamp, std::size_t StampLength) noexcept {
  // The name of the generation before, on the stack: nothing is allocated on the tick.
  constexpr char kSuffix[] = ".1";
  char Previous[PATH_MAX];
  if (FileName.size() + sizeof kSuffix > sizeof Previous) return Fd;
  std::memcpy(Previous, FileName.data(), FileName.size());
  std::memcpy(Previous + FileName.size(), kSuffix, sizeof kSuffix);
  // A failed move keeps the file growing rather than losing lines.
  if (::rename(FileName.c_str(), Previous) != 0) return Fd;
  const int Fresh = OpenFresh(FileName.c_str());
  if (Fresh < 0) return Fd;  // the line goes to the moved file, the next ones try again
  ::close(Fd);
  for (const std::string& Line : header_) WriteLine(Fresh, Stamp, StampLength, Line);
  return Fresh;
}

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

int OpenFresh(const char* path) { return ::open(path, kCommonFlags | O_CREAT | O_TRUNC, 0666); }

// Writes all of Parts with as few calls as the kernel allows; false on error.
bool WriteAll(int fd, iovec* parts, int count) {
  while (count > 0) {
    const ssize_t Written = ::writev(fd, parts, count);
    if (Written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    auto Left = static_cast<std::size_t>(Written);
    while (count > 0 && Left >= parts->iov_len) {
      Left -= parts->iov_len;
      ++parts;
      --count;
    }
    if (count > 0) {
      parts->iov_base = static_cast<char*>(parts->iov_base) + Left;
      parts->iov_len -= Left;
    }
  }
  return true;
}

// One line: the stamp, the text, CR LF.
void WriteLine(int fd, const char* stamp, std::size_t stampLength, std::string_view text) {
  char LineEnd[] = {'\r', '\n'};
  iovec Parts[] = {{const_cast<char*>(stamp), stampLength},
                   {const_cast<char*>(text.data()), text.size()},
                   {LineEnd, sizeof LineEnd}};
  WriteAll(fd, Parts, 3);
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

void TLog::SetHeader(std::vector<std::string> lines) { header_ = std::move(lines); }

void TLog::SetEnabled(bool value) noexcept {
  enabled_ = value;
  if (!value) return;
  const int Fd = OpenFresh(FileName.c_str());
  if (Fd < 0 || ::close(Fd) != 0) enabled_ = false;
}

void TLog::Write(std::uint8_t msgLevel, std::string_view text) noexcept { WriteAt(std::time(nullptr), msgLevel, text); }

void TLog::WriteAt(std::time_t when, std::uint8_t msgLevel, std::string_view text) noexcept {
  if (!enabled_ || msgLevel > Level) return;

  int Fd = ::open(FileName.c_str(), kCommonFlags | O_APPEND);
  if (Fd < 0) Fd = OpenFresh(FileName.c_str());
  if (Fd < 0) return;

  const std::time_t Now = when;
  std::tm Local{};
  char Stamp[256];
  const std::size_t StampLength =
      ::localtime_r(&Now, &Local) != nullptr ? FormatTimeStamp(Local, Stamp, sizeof Stamp) : 0;
  if (StampLength > 0) {
    struct stat Info {};
    if (::fstat(Fd, &Info) == 0 && S_ISREG(Info.st_mode) && static_cast<std::uint64_t>(Info.st_size) >= LimitBytes)
      Fd = StartNextFile(Fd, Stamp, StampLength);
    WriteLine(Fd, Stamp, StampLength, text);
  }
  ::close(Fd);
}

int TLog::StartNextFile(int fd, const char* stamp, std::size_t stampLength) noexcept {
  // The name of the generation before, on the stack: nothing is allocated on the tick.
  constexpr char kSuffix[] = ".1";
  char Previous[PATH_MAX];
  if (FileName.size() + sizeof kSuffix > sizeof Previous) return fd;
  std::memcpy(Previous, FileName.data(), FileName.size());
  std::memcpy(Previous + FileName.size(), kSuffix, sizeof kSuffix);
  // A failed move keeps the file growing rather than losing lines.
  if (::rename(FileName.c_str(), Previous) != 0) return fd;
  const int Fresh = OpenFresh(FileName.c_str());
  if (Fresh < 0) return fd;  // the line goes to the moved file, the next ones try again
  ::close(fd);
  for (const std::string& Line : header_) WriteLine(Fresh, stamp, stampLength, Line);
  return Fresh;
}

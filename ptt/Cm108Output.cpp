#include "ptt/Cm108Output.h"

#include <fcntl.h>
#include <unistd.h>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace {

constexpr size_t kReportSize = 5;

std::array<uint8_t, kReportSize> Report(int gpio, bool keyed) {
  const auto pin = static_cast<uint8_t>(1u << (gpio - 1));
  return {0x00, 0x00, keyed ? pin : uint8_t{0}, pin, 0x00};
}

}  // namespace

TCm108Output::TCm108Output(std::string hidrawPath, int gpio) : path_(std::move(hidrawPath)), gpio_(gpio) {
  if (gpio < 1 || gpio > 8) throw std::invalid_argument("CM108 GPIO must be 1 to 8, not " + std::to_string(gpio));
}

TCm108Output::~TCm108Output() { Close(); }

void TCm108Output::Open() {
  CloseDevice();
  fd_ = ::open(path_.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
  if (fd_ < 0) {
    const int error = errno;
    std::string reason = "Cannot open " + path_ + ": " + std::strerror(error);
    // The usual cause on a fresh system: the udev rule that hands the node to
    // the desktop user is missing.
    if (error == EACCES) reason += " (is the CM108 udev rule installed?)";
    Fail(reason);
    throw EKeyingOutput(reason, error);
  }
  if (const int error = WriteReport(false)) throw EKeyingOutput(Failure(), error);
  {
    std::lock_guard lock(failureLock_);
    failure_.clear();
  }
  state_ = TState::kIdle;
  // Reopened after a failure: the transmitter goes back to what was last asked.
  if (wanted_) SetKeyed(true);
}

void TCm108Output::Close() noexcept {
  CloseDevice();
  state_ = TState::kUnavailable;
}

void TCm108Output::SetKeyed(bool keyed) noexcept {
  wanted_ = keyed;
  const TState state = state_.load();
  if (state == TState::kUnavailable) return;  // Retry() brings it back
  if (keyed == (state == TState::kKeyed)) return;
  if (WriteReport(keyed) == 0) state_ = keyed ? TState::kKeyed : TState::kIdle;
}

std::string TCm108Output::Failure() const {
  std::lock_guard lock(failureLock_);
  return failure_;
}

void TCm108Output::Retry() noexcept {
  if (state_.load() != TState::kUnavailable || Failure().empty()) return;
  try {
    Open();
  } catch (const EKeyingOutput&) {
    // Still failing; the reason stays in Failure().
  }
}

std::string TCm108Output::Describe() const { return path_ + ": GPIO " + std::to_string(gpio_) + " keys"; }

// A report goes out whole or counts as a failure: a short write has not set
// the pin, so it must never pass for keyed. Returns 0 or the error number.
int TCm108Output::WriteReport(bool keyed) noexcept {
  const auto report = Report(gpio_, keyed);
  ssize_t written;
  do {
    written = ::write(fd_, report.data(), report.size());
  } while (written < 0 && errno == EINTR);
  if (written == static_cast<ssize_t>(report.size())) return 0;
  if (written < 0) {
    const int error = errno;
    Fail(path_ + ": " + std::strerror(error));
    return error;
  }
  Fail(path_ + ": short write (" + std::to_string(written) + " of " + std::to_string(report.size()) + " bytes)");
  return EIO;
}

void TCm108Output::Fail(std::string reason) noexcept {
  state_ = TState::kUnavailable;
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
  std::lock_guard lock(failureLock_);
  failure_ = std::move(reason);
}

void TCm108Output::CloseDevice() noexcept {
  if (fd_ < 0) return;
  // Idle before letting go: a closed node keeps the pin where it was. A failed
  // write has closed the node already.
  if (WriteReport(false) != 0) return;
  ::close(fd_);
  fd_ = -1;
}

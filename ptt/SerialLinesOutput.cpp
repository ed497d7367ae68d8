#include "ptt/SerialLinesOutput.h"

#include <cstring>
#include <filesystem>

namespace {

// The component's message with the system's words for the error, once.
std::string ReasonInWords(const EComPort& error) {
  std::string reason = error.what();
  if (error.Code() == 0) return reason;
  const std::string words = std::strerror(error.Code());
  if (reason.find(words) == std::string::npos) reason += ": " + words;
  return reason;
}

// "ttyUSB0" also for a /dev/serial/by-id name, "pts/3" for a pseudo-terminal:
// the link is followed, nothing opened.
std::string DeviceName(const std::string& path) {
  std::error_code error;
  const std::filesystem::path device = std::filesystem::canonical(path, error);
  if (error) return std::filesystem::path(path).filename().string();
  const std::filesystem::path underDev = device.lexically_relative("/dev");
  return underDev.empty() || *underDev.begin() == ".." ? device.filename().string() : underDev.string();
}

std::string RolePhrase(const char* line, TLineRole role) {
  switch (role) {
    case TLineRole::kPtt: return std::string(line) + " keys";
    case TLineRole::kPttLow: return std::string(line) + " keys low";
    case TLineRole::kHigh: return std::string(line) + " high";
    case TLineRole::kLow: break;
  }
  return std::string(line) + " low";
}

std::string StateWord(TKeyingOutput::TState state) {
  switch (state) {
    case TKeyingOutput::TState::kIdle: return "open";
    case TKeyingOutput::TState::kKeyed: return "keyed";
    case TKeyingOutput::TState::kUnavailable: break;
  }
  return "not available";
}

}  // namespace

TSerialLinesOutput::TSerialLinesOutput(TComPort& port, TLineRole dtr, TLineRole rts)
    : port_(port), dTR_(dtr), rTS_(rts) {
  port_.SetOpenLines(IdleLines());
  if (!port_.Connected()) port_.SetHangUpOnClose(!DroppingBothLinesKeys(dTR_, rTS_));
}

TSerialLinesOutput::~TSerialLinesOutput() { Close(); }

void TSerialLinesOutput::Open() {
  try {
    OpenPort();
  } catch (const EComPort& error) {
    Fail(ReasonInWords(error));
    throw;
  }
  ClearFailure();
  state_ = TState::kIdle;
}

void TSerialLinesOutput::OpenPort() {
  port_.SetOpenLines(IdleLines());
  if (port_.Connected()) {
    // Opened before (by the window at start-up): idle first, then the close setting.
    port_.SetLines(IdleLines());
    port_.SetHangUpOnClose(!DroppingBothLinesKeys(dTR_, rTS_));
  } else {
    port_.SetHangUpOnClose(!DroppingBothLinesKeys(dTR_, rTS_));
    port_.Open();
  }
  deviceName_ = DeviceName(port_.DevicePath());
}

void TSerialLinesOutput::Close() noexcept {
  if (port_.Connected()) {
    try {
      port_.SetLines(IdleLines());
    } catch (const EComPort&) {
      // A port that refuses now closes all the same; hang-up-on-close drops what it can.
    }
    port_.Close();
  }
  state_ = TState::kUnavailable;
  failed_ = false;
  std::lock_guard lock(failureLock_);
  failure_.clear();
}

void TSerialLinesOutput::SetKeyed(bool keyed) noexcept {
  wantKeyed_ = keyed;
  if (failed_) return;  // until Retry brings the port back
  if (!port_.Connected()) {
    // Never opened, or closed by the window (its setup dialog reports why):
    // keying has nowhere to go, which is no failure of the output.
    state_ = TState::kUnavailable;
    return;
  }
  try {
    DriveKeyingLines(keyed);
  } catch (const EComPort& error) {
    Fail(ReasonInWords(error));
    try {
      port_.SetLines(IdleLines());  // nothing half-keyed stays behind
    } catch (const EComPort&) {
      // The port is gone or refuses: Retry closes it and opens it again.
    }
  }
}

// Nothing is allocated unless the port refuses: this runs on the tick.
void TSerialLinesOutput::DriveKeyingLines(bool keyed) {
  SetKeyingLines(keyed);
  state_ = KeyedState(keyed);
}

void TSerialLinesOutput::SetKeyingLines(bool keyed) {
  if (IsKeyingRole(dTR_)) port_.SetDTR(LineLevel(dTR_, keyed));
  if (IsKeyingRole(rTS_)) port_.SetRTS(LineLevel(rTS_, keyed));
}

TKeyingOutput::TState TSerialLinesOutput::KeyedState(bool keyed) const {
  return keyed && (IsKeyingRole(dTR_) || IsKeyingRole(rTS_)) ? TState::kKeyed : TState::kIdle;
}

// The output is back only once its keying lines have taken the state last
// asked for, idle included: a port that opens but still refuses line changes
// (a device without modem lines opens all the same) stays failed, and the
// failure it was reported with is not reported again.
void TSerialLinesOutput::Retry() noexcept {
  if (!failed_) return;
  port_.Close();  // opening again finds a re-plugged adapter by its name
  try {
    OpenPort();
    // Opening sets the idle levels too, but lets a device without modem lines
    // pass: here the lines must move.
    if (wantKeyed_)
      SetKeyingLines(true);
    else
      port_.SetLines(IdleLines());
    ClearFailure();
    state_ = KeyedState(wantKeyed_);
  } catch (const EComPort& error) {
    Fail(ReasonInWords(error));
    if (port_.Connected()) {
      try {
        port_.SetLines(IdleLines());
      } catch (const EComPort&) {
        // Still refusing: the next Retry closes the port first.
      }
    }
  }
}

std::string TSerialLinesOutput::Failure() const {
  std::lock_guard lock(failureLock_);
  return failure_;
}

std::string TSerialLinesOutput::Describe() const {
  std::string name = deviceName_.empty() ? std::filesystem::path(port_.Port()).filename().string() : deviceName_;
  return name + ": " + RolePhrase("DTR", dTR_) + ", " + RolePhrase("RTS", rTS_) + " \u2014 " + StateWord(state_);
}

void TSerialLinesOutput::Fail(const std::string& reason) noexcept {
  state_ = TState::kUnavailable;
  failed_ = true;
  std::lock_guard lock(failureLock_);
  failure_ = reason;
}

void TSerialLinesOutput::ClearFailure() {
  failed_ = false;
  std::lock_guard lock(failureLock_);
  failure_.clear();
}

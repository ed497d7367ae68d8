#include "ptt/SerialLinesOutput.h"

#include <cstring>
#include <filesystem>

namespace {

// The component's message with the system's words for the error, once.
std::string ReasonInWords(const EComPort& Error) {
  std::string reason = Error.what();
  if (Error.Code() == 0) return reason;
  const std::string words = std::strerror(Error.Code());
  if (reason.find(words) == std::string::npos) reason += ": " + words;
  return reason;
}

// "ttyUSB0" also for a /dev/serial/by-id name, "pts/3" for a pseudo-terminal:
// the link is followed, nothing opened.
std::string DeviceName(const std::string& Path) {
  std::error_code error;
  const std::filesystem::path device = std::filesystem::canonical(Path, error);
  if (error) return std::filesystem::path(Path).filename().string();
  const std::filesystem::path underDev = device.lexically_relative("/dev");
  return underDev.empty() || *underDev.begin() == ".." ? device.filename().string() : underDev.string();
}

std::string RolePhrase(const char* Line, TLineRole Role) {
  switch (Role) {
    case TLineRole::kPtt: return std::string(Line) + " keys";
    case TLineRole::kPttLow: return std::string(Line) + " keys low";
    case TLineRole::kHigh: return std::string(Line) + " high";
    case TLineRole::kLow: break;
  }
  return std::string(Line) + " low";
}

std::string StateWord(TKeyingOutput::TState State) {
  switch (State) {
    case TKeyingOutput::TState::kIdle: return "open";
    case TKeyingOutput::TState::kKeyed: return "keyed";
    case TKeyingOutput::TState::kUnavailable: break;
  }
  return "not available";
}

}  // namespace

TSerialLinesOutput::TSerialLinesOutput(TComPort& Port, TLineRole DTR, TLineRole RTS)
    : FPort(Port), FDTR(DTR), FRTS(RTS) {
  FPort.SetOpenLines(IdleLines());
  if (!FPort.Connected()) FPort.SetHangUpOnClose(!DroppingBothLinesKeys(FDTR, FRTS));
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
  FState = TState::kIdle;
}

void TSerialLinesOutput::OpenPort() {
  FPort.SetOpenLines(IdleLines());
  if (FPort.Connected()) {
    // Opened before (by the window at start-up): idle first, then the close setting.
    FPort.SetLines(IdleLines());
    FPort.SetHangUpOnClose(!DroppingBothLinesKeys(FDTR, FRTS));
  } else {
    FPort.SetHangUpOnClose(!DroppingBothLinesKeys(FDTR, FRTS));
    FPort.Open();
  }
  FDeviceName = DeviceName(FPort.DevicePath());
}

void TSerialLinesOutput::Close() noexcept {
  if (FPort.Connected()) {
    try {
      FPort.SetLines(IdleLines());
    } catch (const EComPort&) {
      // A port that refuses now closes all the same; hang-up-on-close drops what it can.
    }
    FPort.Close();
  }
  FState = TState::kUnavailable;
  FFailed = false;
  std::lock_guard lock(FFailureLock);
  FFailure.clear();
}

void TSerialLinesOutput::SetKeyed(bool Keyed) noexcept {
  FWantKeyed = Keyed;
  if (FFailed) return;  // until Retry brings the port back
  if (!FPort.Connected()) {
    // Never opened, or closed by the window (its setup dialog reports why):
    // keying has nowhere to go, which is no failure of the output.
    FState = TState::kUnavailable;
    return;
  }
  try {
    DriveKeyingLines(Keyed);
  } catch (const EComPort& error) {
    Fail(ReasonInWords(error));
    try {
      FPort.SetLines(IdleLines());  // nothing half-keyed stays behind
    } catch (const EComPort&) {
      // The port is gone or refuses: Retry closes it and opens it again.
    }
  }
}

// Nothing is allocated unless the port refuses: this runs on the tick.
void TSerialLinesOutput::DriveKeyingLines(bool Keyed) {
  SetKeyingLines(Keyed);
  FState = KeyedState(Keyed);
}

void TSerialLinesOutput::SetKeyingLines(bool Keyed) {
  if (IsKeyingRole(FDTR)) FPort.SetDTR(LineLevel(FDTR, Keyed));
  if (IsKeyingRole(FRTS)) FPort.SetRTS(LineLevel(FRTS, Keyed));
}

TKeyingOutput::TState TSerialLinesOutput::KeyedState(bool Keyed) const {
  return Keyed && (IsKeyingRole(FDTR) || IsKeyingRole(FRTS)) ? TState::kKeyed : TState::kIdle;
}

// The output is back only once its keying lines have taken the state last
// asked for, idle included: a port that opens but still refuses line changes
// (a device without modem lines opens all the same) stays failed, and the
// failure it was reported with is not reported again.
void TSerialLinesOutput::Retry() noexcept {
  if (!FFailed) return;
  FPort.Close();  // opening again finds a re-plugged adapter by its name
  try {
    OpenPort();
    // Opening sets the idle levels too, but lets a device without modem lines
    // pass: here the lines must move.
    if (FWantKeyed)
      SetKeyingLines(true);
    else
      FPort.SetLines(IdleLines());
    ClearFailure();
    FState = KeyedState(FWantKeyed);
  } catch (const EComPort& error) {
    Fail(ReasonInWords(error));
    if (FPort.Connected()) {
      try {
        FPort.SetLines(IdleLines());
      } catch (const EComPort&) {
        // Still refusing: the next Retry closes the port first.
      }
    }
  }
}

std::string TSerialLinesOutput::Failure() const {
  std::lock_guard lock(FFailureLock);
  return FFailure;
}

std::string TSerialLinesOutput::Describe() const {
  std::string name = FDeviceName.empty() ? std::filesystem::path(FPort.Port()).filename().string() : FDeviceName;
  return name + ": " + RolePhrase("DTR", FDTR) + ", " + RolePhrase("RTS", FRTS) + " \u2014 " + StateWord(FState);
}

void TSerialLinesOutput::Fail(const std::string& Reason) noexcept {
  FState = TState::kUnavailable;
  FFailed = true;
  std::lock_guard lock(FFailureLock);
  FFailure = Reason;
}

void TSerialLinesOutput::ClearFailure() {
  FFailed = false;
  std::lock_guard lock(FFailureLock);
  FFailure.clear();
}

#include "platform/ComPort.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/SerialLineSpeed.h"
#include "platform/SerialPortNames.h"
#include "platform/SerialTermios.h"

namespace {

// A pseudo-terminal or similar device has no modem lines and answers ENOTTY or
// EINVAL; there is nothing to set up on it, so that is no reason to refuse it.
bool HasNoModemLines(int error) { return error == ENOTTY || error == EINVAL; }

}  // namespace

TComPort::TComPort() = default;

TComPort::~TComPort() { Close(); }

void TComPort::SetPort(std::string port) {
  const bool reopen = Connected() && !SameSerialPort(port, port_, deviceFolder_);
  if (reopen) Close();
  port_ = std::move(port);
  if (reopen) Open();
}

void TComPort::SetBaudRate(TBaudRate rate) {
  baudRate_ = rate;
  if (Connected()) ApplyLineSettings();
}

void TComPort::SetDataBits(TDataBits bits) {
  dataBits_ = bits;
  if (Connected()) ApplyLineSettings();
}

void TComPort::SetStopBits(TStopBits bits) {
  stopBits_ = bits;
  if (Connected()) ApplyLineSettings();
}

void TComPort::SetParity(TParityBits parity) {
  parity_ = parity;
  if (Connected()) ApplyLineSettings();
}

void TComPort::SetDTRControl(TDTRFlowControl control) {
  const bool changed = control != dTRControl_;
  dTRControl_ = control;
  if (Connected() && changed) ApplyLineControl(true, false);
}

void TComPort::SetRTSControl(TRTSFlowControl control) {
  const TRTSFlowControl oldRTS = rTSControl_;
  rTSControl_ = control;
  if (Connected()) ApplyToOpenPort(oldRTS);
}

void TComPort::SetXonXoff(bool onOff) {
  xonXoff_ = onOff;
  if (Connected()) ApplyLineSettings();
}

TFlowControl TComPort::FlowControl() const {
  if (rTSControl_ == TRTSFlowControl::rtsHandshake && !xonXoff_) return TFlowControl::fcHardware;
  if (rTSControl_ == TRTSFlowControl::rtsDisable) return xonXoff_ ? TFlowControl::fcSoftware : TFlowControl::fcNone;
  return TFlowControl::fcCustom;
}

void TComPort::SetFlowControl(TFlowControl flow) {
  const TRTSFlowControl oldRTS = rTSControl_;
  StoreFlowControl(flow);
  if (Connected()) ApplyToOpenPort(oldRTS);
}

void TComPort::StoreFlowControl(TFlowControl flow) {
  switch (flow) {
    case TFlowControl::fcHardware:
      xonXoff_ = false;
      rTSControl_ = TRTSFlowControl::rtsHandshake;
      break;
    case TFlowControl::fcSoftware:
      xonXoff_ = true;
      rTSControl_ = TRTSFlowControl::rtsDisable;
      break;
    case TFlowControl::fcNone:
      xonXoff_ = false;
      rTSControl_ = TRTSFlowControl::rtsDisable;
      break;
    case TFlowControl::fcCustom: break;
  }
}

TComPort::TSettings TComPort::Settings() const {
  return {port_, baudRate_, dataBits_, stopBits_, parity_, FlowControl()};
}

void TComPort::ApplySettings(const TSettings& settings) {
  // The names resolve ignoring case, so "TTYUSB0" and "ttyUSB0" are the same port.
  const bool reopen = Connected() && !SameSerialPort(settings.Port, port_, deviceFolder_);
  if (reopen) Close();
  const TRTSFlowControl oldRTS = rTSControl_;
  port_ = settings.Port;
  baudRate_ = settings.BaudRate;
  dataBits_ = settings.DataBits;
  stopBits_ = settings.StopBits;
  parity_ = settings.Parity;
  StoreFlowControl(settings.FlowControl);
  if (reopen)
    Open();
  else if (Connected())
    ApplyToOpenPort(oldRTS);
}

// The stored settings onto the open port; RTS follows its control only when that changed.
void TComPort::ApplyToOpenPort(TRTSFlowControl oldRts) {
  ApplyLineSettings();
  if (rTSControl_ != oldRts) ApplyLineControl(false, true);
}

void TComPort::Open() {
  if (Connected()) return;
  const std::string device = ResolvedDevice();
  fd_ = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd_ < 0) FailOpen(device, errno);
  struct termios tio {};
  if (::tcgetattr(fd_, &tio) != 0) FailOpen(device + " is not a serial port", errno);
  // flock keeps out other programs that lock (and root, whom TIOCEXCL does not stop).
  if (::flock(fd_, LOCK_EX | LOCK_NB) != 0)
    FailOpen(device + " is in use by another program", errno == EWOULDBLOCK ? EBUSY : errno);
  if (::ioctl(fd_, TIOCEXCL) != 0) FailOpen(device, errno);
  devicePath_ = device;
  try {
    // Linux raises DTR and RTS on every open of a port whose rate is not 0. Held
    // lines go to their levels in the very next call, before the line settings.
    if (openLines_) PutOpenLines();
    ApplyLineSettings();
    if (!openLines_)
      ApplyLineControl(true, true);  // drop or raise them as their control says
    else if (::cfgetospeed(&tio) == B0)
      PutOpenLines();  // drivers raise both lines again when the rate leaves 0
  } catch (const EComPort& error) {
    Close();
    TellOpenFailure(error.what());
    throw;
  }
  toldFailure_.clear();
}

void TComPort::TellOpenFailure(const std::string& text) const {
  if (text == toldFailure_) return;
  toldFailure_ = text;
  std::fprintf(stderr, "TALMO: %s\n", text.c_str());
}

void TComPort::Close() {
  if (!Connected()) return;
  ::close(fd_);  // hang-up-on-close drops the lines; closing also releases the lock
  fd_ = -1;
  devicePath_.clear();
}

void TComPort::SetHangUpOnClose(bool onOff) {
  hangUpOnClose_ = onOff;
  if (Connected()) ApplyLineSettings();
}

void TComPort::SetDTR(bool onOff) { ChangeLines(TIOCM_DTR, onOff); }

void TComPort::SetRTS(bool onOff) { ChangeLines(TIOCM_RTS, onOff); }

// Called on the sound tick: nothing is allocated unless the system refuses.
void TComPort::ChangeLines(int lines, bool onOff) {
  if (::ioctl(fd_, onOff ? TIOCMBIS : TIOCMBIC, &lines) != 0)
    FailLineChange(lines == TIOCM_DTR ? "set DTR" : lines == TIOCM_RTS ? "set RTS" : "set DTR and RTS", errno);
}

void TComPort::SetLines(TModemLines lines) {
  int bits = 0;
  if (::ioctl(fd_, TIOCMGET, &bits) != 0) FailLineChange("read DTR and RTS", errno);
  // The other modem bits stay as they are: on a UART, OUT2 gates the interrupts.
  bits &= ~(TIOCM_DTR | TIOCM_RTS);
  if (lines.DTR) bits |= TIOCM_DTR;
  if (lines.RTS) bits |= TIOCM_RTS;
  if (::ioctl(fd_, TIOCMSET, &bits) != 0) FailLineChange("set DTR and RTS", errno);
}

TModemLines TComPort::Lines() const {
  int bits = 0;
  if (::ioctl(fd_, TIOCMGET, &bits) != 0) FailLineChange("read DTR and RTS", errno);
  return {(bits & TIOCM_DTR) != 0, (bits & TIOCM_RTS) != 0};
}

[[noreturn]] void TComPort::FailLineChange(const char* what, int error) const {
  const std::string& path = devicePath_.empty() ? port_ : devicePath_;
  throw EComPort(std::string("Cannot ") + what + " on " + path + ": " + std::strerror(error) + " (error " +
                     std::to_string(error) + ")",
                 error);
}

// A device without modem lines opens all the same, as with DTR and RTS control.
void TComPort::PutOpenLines() {
  try {
    SetLines(*openLines_);
  } catch (const EComPort& error) {
    if (!HasNoModemLines(error.Code()))
      throw EComPort("Serial port " + port_ + " cannot be set up: " + std::strerror(error.Code()), error.Code());
  }
}

std::string TComPort::ResolvedDevice() const {
  std::string device = ResolveSerialPortName(port_, deviceFolder_);
  if (device.empty()) {
    TellOpenFailure("serial port " + port_ + ": no such device");
    throw EComPort("Serial port " + port_ + " not available", ENOENT);
  }
  return device;
}

void TComPort::ApplyLineSettings() {
  struct termios tio {};
  const int rate = BaudRateValue(baudRate_);
  const speed_t speed = StandardSpeed(rate);
  if (::tcgetattr(fd_, &tio) == 0) {
    SetRawLine(tio, dataBits_, stopBits_, parity_, rTSControl_ == TRTSFlowControl::rtsHandshake, xonXoff_);
    if (!hangUpOnClose_) tio.c_cflag &= ~HUPCL;
    if (speed != B0) ::cfsetspeed(&tio, speed);  // brCustom keeps the device's rate
    if (::tcsetattr(fd_, TCSANOW, &tio) == 0 && (speed != B0 || rate == 0 || SetLineSpeed(fd_, rate))) return;
  }
  const int error = errno;
  throw EComPort("Serial port " + port_ + " cannot be set up: " + std::strerror(error), error);
}

void TComPort::ApplyLineControl(bool dtrChanged, bool rtsChanged) {
  const bool dtrHigh = openLines_ ? openLines_->DTR : dTRControl_ != TDTRFlowControl::dtrDisable;
  const bool rtsHigh = openLines_ ? openLines_->RTS : rTSControl_ == TRTSFlowControl::rtsEnable;
  int raise = 0;
  int drop = 0;
  if (dtrChanged) (dtrHigh ? raise : drop) |= TIOCM_DTR;
  // With RTS handshake the driver drives RTS itself.
  if (rtsChanged && rTSControl_ != TRTSFlowControl::rtsHandshake) (rtsHigh ? raise : drop) |= TIOCM_RTS;
  for (auto [lines, request] : {std::pair{drop, TIOCMBIC}, std::pair{raise, TIOCMBIS}}) {
    if (lines == 0 || ::ioctl(fd_, request, &lines) == 0 || HasNoModemLines(errno)) continue;
    const int error = errno;
    throw EComPort("Serial port " + port_ + " cannot be set up: " + std::strerror(error), error);
  }
}

[[noreturn]] void TComPort::FailOpen(const std::string& what, int error) {
  Close();
  std::string text = "serial port " + port_ + ": " + what + ": " + std::strerror(error);
  if (error == EACCES || error == EPERM) text += "\nTALMO: to use serial ports, the user must be in the dialout group";
  TellOpenFailure(text);
  throw EComPort("Serial port " + port_ + " not available: " + what + ": " + std::strerror(error), error);
}

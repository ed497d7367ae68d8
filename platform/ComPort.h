#pragma once
// The serial port component: a named port with its line settings, opened
// exclusively, whose DTR and RTS lines can be raised and dropped one by one.

#include <optional>
#include <string>

#include "platform/EComPort.h"
#include "platform/SerialLines.h"
#include "platform/SerialTypes.h"

class TComPort : public TSerialLines {
 public:
  struct TSettings {
    std::string Port;
    TBaudRate BaudRate;
    TDataBits DataBits;
    TStopBits StopBits;
    TParityBits Parity;
    TFlowControl FlowControl;
  };

  TComPort();
  ~TComPort() override;
  TComPort(const TComPort&) = delete;
  TComPort& operator=(const TComPort&) = delete;

  // Each setter takes effect at once on an open port; a new port name closes the
  // port and opens the one it names.
  std::string Port() const { return port_; }
  void SetPort(std::string port);
  TBaudRate BaudRate() const { return baudRate_; }
  void SetBaudRate(TBaudRate rate);
  TDataBits DataBits() const { return dataBits_; }
  void SetDataBits(TDataBits bits);
  TStopBits StopBits() const { return stopBits_; }
  void SetStopBits(TStopBits bits);
  TParityBits Parity() const { return parity_; }
  void SetParity(TParityBits parity);
  TDTRFlowControl DTRControl() const { return dTRControl_; }
  void SetDTRControl(TDTRFlowControl control);
  TRTSFlowControl RTSControl() const { return rTSControl_; }
  void SetRTSControl(TRTSFlowControl control);
  bool XonXoff() const { return xonXoff_; }
  void SetXonXoff(bool onOff);
  // Hardware: RTS handshake (and CTS output flow); Software: XON/XOFF with RTS
  // control disabled; None: neither. Custom when the settings are another mix;
  // setting Custom changes nothing. DTR control is never touched.
  TFlowControl FlowControl() const;
  void SetFlowControl(TFlowControl flow);

  TSettings Settings() const;
  // One update of all six: on an open port applied at once (a new name closes the
  // port and opens the new one, which stays closed if that fails); on a closed
  // port only stored.
  void ApplySettings(const TSettings& settings);

  // Where bare port names are looked up; "/dev" unless a test points elsewhere.
  void SetDeviceFolder(std::string folder) { deviceFolder_ = std::move(folder); }

  // Levels DTR and RTS take in one call as soon as the port is open, before its
  // line settings, in place of what DTR and RTS control say; while set, a change
  // of DTR or RTS control puts that line back at this level, so the setup dialog
  // never moves a line the keying output holds. Unset (the default), DTR and
  // RTS control decide. Takes effect at the next opening.
  void SetOpenLines(std::optional<TModemLines> lines) { openLines_ = lines; }
  std::optional<TModemLines> OpenLines() const { return openLines_; }
  // Hang-up-on-close (on by default) drops both lines when the port closes, also
  // when the program dies; off, closing leaves the lines as they are (and the
  // device keeps that setting for whoever opens it next). On an open port it
  // takes effect at once.
  bool HangUpOnClose() const { return hangUpOnClose_; }
  void SetHangUpOnClose(bool onOff);

  void Open();
  void Close();
  bool Connected() const override { return fd_ >= 0; }
  // The device the open port was found at (e.g. "/dev/ttyUSB0"); empty while closed.
  const std::string& DevicePath() const { return devicePath_; }
  void SetDTR(bool onOff) override;
  void SetRTS(bool onOff) override;
  // Both lines in one call (one TIOCMSET), so no state between the old and the
  // new levels ever shows; the same error as SetDTR on refusal.
  void SetLines(TModemLines lines);
  // The levels the driver reports for the open port; the same error on refusal.
  TModemLines Lines() const;

 private:
  std::string ResolvedDevice() const;
  void ApplyLineSettings();
  void StoreFlowControl(TFlowControl flow);
  void ApplyToOpenPort(TRTSFlowControl oldRts);
  void ApplyLineControl(bool dtrChanged, bool rtsChanged);
  void ChangeLines(int lines, bool onOff);
  void PutOpenLines();
  // "Cannot set DTR on /dev/ttyUSB0: Inappropriate ioctl for device (error 25)",
  // with the port's path as it is on disk, else as the user wrote it.
  [[noreturn]] void FailLineChange(const char* what, int error) const;
  [[noreturn]] void FailOpen(const std::string& what, int error);
  // On standard error, once: a port retried every second fails the same way each time.
  void TellOpenFailure(const std::string& text) const;

  std::string port_ = "COM1";
  TBaudRate baudRate_ = TBaudRate::br9600;
  TDataBits dataBits_ = TDataBits::dbEight;
  TStopBits stopBits_ = TStopBits::sbOneStopBit;
  TParityBits parity_ = TParityBits::prNone;
  TDTRFlowControl dTRControl_ = TDTRFlowControl::dtrDisable;
  TRTSFlowControl rTSControl_ = TRTSFlowControl::rtsDisable;
  bool xonXoff_ = false;
  std::optional<TModemLines> openLines_;
  bool hangUpOnClose_ = true;
  std::string deviceFolder_ = "/dev";
  std::string devicePath_;
  int fd_ = -1;
  mutable std::string toldFailure_;  // the opening's failure last told; none since it opened
};

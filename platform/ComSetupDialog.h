#pragma once
// The serial port's setup dialog: six lists that open on the port's current
// settings; "OK" hands all six to the port as one update, "Cancel" changes nothing.

#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "platform/ComPort.h"
#include "platform/SerialPortNames.h"

class QComboBox;
class QPushButton;

class TComSetupDialog : public QDialog {
  Q_OBJECT

 public:
  // PortNames are the ports to offer; the current name is added when it is not
  // among them, so the list always opens on it.
  TComSetupDialog(const TComPort::TSettings& current, const std::vector<std::string>& portNames,
                  QWidget* parent = nullptr);

  TComPort::TSettings Choices() const;

  QComboBox* PortList() const { return port_; }
  QComboBox* BaudRateList() const { return baudRate_; }
  QComboBox* DataBitsList() const { return dataBits_; }
  QComboBox* StopBitsList() const { return stopBits_; }
  QComboBox* ParityList() const { return parity_; }
  QComboBox* FlowControlList() const { return flowControl_; }
  QPushButton* OkButton() const { return ok_; }
  QPushButton* CancelButton() const { return cancel_; }

 private:
  void CreateLists(const TComPort::TSettings& current, const std::vector<std::string>& portNames);
  void CreateButtons();

  QComboBox* port_ = nullptr;
  QComboBox* baudRate_ = nullptr;
  QComboBox* dataBits_ = nullptr;
  QComboBox* stopBits_ = nullptr;
  QComboBox* parity_ = nullptr;
  QComboBox* flowControl_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
};

// Runs the dialog and returns its result (QDialog::Accepted or Rejected). The
// program runs it modally; tests pick values and press a button instead.
using TComSetupRunner = std::function<int(TComSetupDialog&)>;

// Opens the dialog for Port, offering the ports the system reports. On "OK" the
// choices go to Port.ApplySettings; its errors are passed on to the caller.
void ShowComSetupDialog(TComPort& port, QWidget* parent);
void ShowComSetupDialog(TComPort& port, QWidget* parent, const std::vector<std::string>& portNames,
                        const TComSetupRunner& run);

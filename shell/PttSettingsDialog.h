#pragma once
// "PTT Settings": how the transmitter is keyed (the serial port and its lines
// with their roles and presets, a CM108 GPIO pin, CAT through Hamlib, or
// nothing), with a "Test PTT" button that keys while it is held, for at most
// 5 s, and says what the output did.

#include <QDialog>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/Timer.h"
#include "ptt/CatModule.h"
#include "ptt/PttSettings.h"
#include "shell/PttField.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QVBoxLayout;

class TPttSettingsDialog : public QDialog {
  Q_OBJECT

 public:
  // Called with true when the test starts and false when it ends (release, the
  // limit, or the dialog closing); the caller keys its output in use.
  using TTestKeying = std::function<void(bool keyed)>;
  // What the output does now, in words, while the test runs ("Keyed: DTR=1 RTS=0").
  using TTestResult = std::function<std::string()>;
  static constexpr unsigned kTestLimitMs = 5000;

  TPttSettingsDialog(const TPttSettings& current, TTestKeying testKeying, QWidget* parent = nullptr);
  ~TPttSettingsDialog() override;

  // The edited settings; the time-out passes through unchanged.
  TPttSettings Settings() const;

  // The serial port whose lines key: the same names as COM Settings offers.
  void SetSerialPort(const std::string& port, const std::vector<std::string>& names);
  std::string SerialPort() const;
  // Where the test's result comes from; none: the label says only keyed or released.
  void SetTestResult(TTestResult result) { testResult_ = std::move(result); }
  // Opens on this field, with the keying method that uses it.
  void FocusField(TPttField which);

  QComboBox* MethodList() const { return method_; }
  QComboBox* PresetList() const { return preset_; }
  QComboBox* SerialPortList() const { return serialPort_; }
  QLabel* TestResultLabel() const { return testLabel_; }
  QComboBox* DTRList() const { return dTR_; }
  QComboBox* RTSList() const { return rTS_; }
  QLabel* PatternLabel() const { return pattern_; }
  QLabel* LowKeyingWarning() const { return lowWarning_; }
  QComboBox* Cm108DeviceList() const { return cm108Device_; }
  QSpinBox* Cm108GpioBox() const { return cm108Gpio_; }
  QComboBox* CatModelList() const { return catModel_; }
  QLineEdit* CatSearchEdit() const { return catSearch_; }
  int CatModel() const;
  // Hamlib's rigs to choose from (by default asked of the CAT module when CAT is chosen).
  void SetCatRigs(std::vector<TCatRig> rigs);
  QLineEdit* CatPortEdit() const { return catPort_; }
  QComboBox* CatRateList() const { return catRate_; }
  QGroupBox* SerialGroup() const { return serialGroup_; }
  QGroupBox* Cm108Group() const { return cm108Group_; }
  QGroupBox* CatGroup() const { return catGroup_; }
  QPushButton* TestButton() const { return test_; }
  QPushButton* OkButton() const { return ok_; }
  QPushButton* CancelButton() const { return cancel_; }

  void done(int result) override;

 private:
  void CreateMethod();
  void CreateSerialGroup();
  void CreateCm108Group();
  void CreateCatGroup();
  void CreateButtons();
  void ShowSettings(const TPttSettings& settings);

  void MethodChanged();
  void PresetChosen(int index);
  void RolesChanged();
  void UpdateOk();
  void StartTest();
  void EndTest();
  void ShowTestResult();
  void ShowCatRigs(int chosen);

  TPttSettings opened_;
  TTestKeying testKeying_;
  TTestResult testResult_;
  TTimer testLook_{100, false};
  TTimer testLimit_{kTestLimitMs, false};
  bool testing_ = false;
  bool showingPreset_ = false;   // the preset list follows the roles
  bool applyingPreset_ = false;  // the roles follow the preset list

  QVBoxLayout* body_ = nullptr;  // what scrolls; the buttons stay below it
  QComboBox* method_ = nullptr;
  QGroupBox* serialGroup_ = nullptr;
  QComboBox* serialPort_ = nullptr;
  QComboBox* preset_ = nullptr;
  QComboBox* dTR_ = nullptr;
  QComboBox* rTS_ = nullptr;
  QLabel* pattern_ = nullptr;
  QLabel* lowWarning_ = nullptr;
  QGroupBox* cm108Group_ = nullptr;
  QComboBox* cm108Device_ = nullptr;
  QSpinBox* cm108Gpio_ = nullptr;
  QGroupBox* catGroup_ = nullptr;
  QLineEdit* catSearch_ = nullptr;
  QComboBox* catModel_ = nullptr;
  std::optional<std::vector<TCatRig>> catRigs_;  // none until asked for
  int shownModel_ = 0;
  QLineEdit* catPort_ = nullptr;
  QComboBox* catRate_ = nullptr;
  QPushButton* test_ = nullptr;
  QLabel* testLabel_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
};

// Runs the dialog and returns its result (QDialog::Accepted or Rejected); the
// program runs it modally, tests edit and press a button instead.
using TPttSettingsRunner = std::function<int(TPttSettingsDialog&)>;

// The edited settings on "OK", nothing on "Cancel".
std::optional<TPttSettings> ShowPttSettingsDialog(const TPttSettings& current,
                                                  TPttSettingsDialog::TTestKeying testKeying, QWidget* parent,
                                                  const TPttSettingsRunner& run = nullptr);

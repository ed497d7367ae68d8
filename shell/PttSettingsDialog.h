#pragma once
// "PTT Settings": how the transmitter is keyed (serial lines with their roles
// and presets, a CM108 GPIO pin, CAT through Hamlib, or nothing), with a
// "Test PTT" button that keys while it is held, for at most 5 s.

#include <QDialog>
#include <functional>
#include <optional>

#include "platform/Timer.h"
#include "ptt/PttSettings.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

class TPttSettingsDialog : public QDialog {
  Q_OBJECT

 public:
  // Called with true when the test starts and false when it ends (release, the
  // limit, or the dialog closing); the caller keys its output in use.
  using TTestKeying = std::function<void(bool Keyed)>;
  static constexpr unsigned kTestLimitMs = 5000;

  TPttSettingsDialog(const TPttSettings& Current, TTestKeying TestKeying, QWidget* Parent = nullptr);
  ~TPttSettingsDialog() override;

  // The edited settings; the time-out passes through unchanged.
  TPttSettings Settings() const;

  QComboBox* MethodList() const { return FMethod; }
  QComboBox* PresetList() const { return FPreset; }
  QComboBox* DTRList() const { return FDTR; }
  QComboBox* RTSList() const { return FRTS; }
  QLabel* PatternLabel() const { return FPattern; }
  QLabel* LowKeyingWarning() const { return FLowWarning; }
  QComboBox* Cm108DeviceList() const { return FCm108Device; }
  QSpinBox* Cm108GpioBox() const { return FCm108Gpio; }
  QSpinBox* CatModelBox() const { return FCatModel; }
  QLineEdit* CatPortEdit() const { return FCatPort; }
  QComboBox* CatRateList() const { return FCatRate; }
  QGroupBox* SerialGroup() const { return FSerialGroup; }
  QGroupBox* Cm108Group() const { return FCm108Group; }
  QGroupBox* CatGroup() const { return FCatGroup; }
  QPushButton* TestButton() const { return FTest; }
  QPushButton* OkButton() const { return FOk; }
  QPushButton* CancelButton() const { return FCancel; }

  void done(int Result) override;

 private:
  void CreateMethod();
  void CreateSerialGroup();
  void CreateCm108Group();
  void CreateCatGroup();
  void CreateButtons();
  void ShowSettings(const TPttSettings& Settings);

  void MethodChanged();
  void PresetChosen(int Index);
  void RolesChanged();
  void UpdateOk();
  void StartTest();
  void EndTest();

  TPttSettings FOpened;
  TTestKeying FTestKeying;
  TTimer FTestLimit{kTestLimitMs, false};
  bool FTesting = false;
  bool FShowingPreset = false;   // the preset list follows the roles
  bool FApplyingPreset = false;  // the roles follow the preset list

  QComboBox* FMethod = nullptr;
  QGroupBox* FSerialGroup = nullptr;
  QComboBox* FPreset = nullptr;
  QComboBox* FDTR = nullptr;
  QComboBox* FRTS = nullptr;
  QLabel* FPattern = nullptr;
  QLabel* FLowWarning = nullptr;
  QGroupBox* FCm108Group = nullptr;
  QComboBox* FCm108Device = nullptr;
  QSpinBox* FCm108Gpio = nullptr;
  QGroupBox* FCatGroup = nullptr;
  QSpinBox* FCatModel = nullptr;
  QLineEdit* FCatPort = nullptr;
  QComboBox* FCatRate = nullptr;
  QPushButton* FTest = nullptr;
  QPushButton* FOk = nullptr;
  QPushButton* FCancel = nullptr;
};

// Runs the dialog and returns its result (QDialog::Accepted or Rejected); the
// program runs it modally, tests edit and press a button instead.
using TPttSettingsRunner = std::function<int(TPttSettingsDialog&)>;

// The edited settings on "OK", nothing on "Cancel".
std::optional<TPttSettings> ShowPttSettingsDialog(const TPttSettings& Current,
                                                  TPttSettingsDialog::TTestKeying TestKeying, QWidget* Parent,
                                                  const TPttSettingsRunner& Run = nullptr);

#pragma once
// "Sound Settings": the sound inputs the program can record from, with a live
// level bar of the highlighted one, so the user can see which input hears the
// radio before choosing it. The level comes from a second, short-lived capture
// of the highlighted device, in the units of the threshold (0 to 100); it is
// closed when the highlight moves and when the dialog closes, so the program's
// own capture can have a device that takes one recording only.
//
// Below it, where the audio goes on to the radio: "Pass audio to" (none, or a
// sound output), "Lead (ms)", "Level (dB)", and a test tone that keys the
// radio as Test PTT does and plays 1 kHz at -20 dBFS for 2 s through the
// choices shown.

#include <QDialog>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include "engine/AudioSource.h"
#include "engine/VoxCore.h"

#include "audio/AudioDeviceList.h"
#include "platform/Timer.h"
#include "station/StationSettings.h"

class QComboBox;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QVBoxLayout;
struct TAudioDevice;

class TSoundSettingsDialog : public QDialog {
  Q_OBJECT

 public:
  // Makes the source that shows a device's level (the sound card's by default).
  using TCaptureMaker = std::function<std::unique_ptr<TAudioSource>(const TAudioDevice&)>;
  // Plays the test tone with the choices shown; empty when it plays, else why not.
  using TTestTone = std::function<std::string(const TPassThroughSettings&)>;

  static constexpr unsigned kLevelIntervalMs = 50;

  // Choices: what to offer (ListAudioDevices); current: the DEVICE value in
  // use, highlighted, and offered first when the list lacks it.
  TSoundSettingsDialog(const std::vector<TAudioDeviceChoice>& choices, const std::string& current,
                       QWidget* parent = nullptr, TCaptureMaker makeCapture = {});
  ~TSoundSettingsDialog() override;

  // The DEVICE value of the highlighted device.
  std::string Choice() const;

  // Adds the choices of where the audio goes: outputs to offer
  // (ListAudioOutputs), the settings in use (an output the list lacks is
  // offered first, as not available), and what the test tone button does.
  void ShowPassThrough(const std::vector<TAudioDeviceChoice>& outputs, const TPassThroughSettings& current,
                       TTestTone testTone);
  // OUTPUT, LEAD and OUTLEVEL as chosen.
  TPassThroughSettings PassThroughChoice() const;

  QListWidget* DeviceList() const { return list_; }
  QProgressBar* LevelBar() const { return levelBar_; }
  QLabel* StatusLabel() const { return status_; }
  QPushButton* OkButton() const { return ok_; }
  QPushButton* CancelButton() const { return cancel_; }
  QComboBox* OutputBox() const { return outputBox_; }
  QSpinBox* LeadBox() const { return leadBox_; }
  QSpinBox* LevelBox() const { return levelBox_; }
  QPushButton* ToneButton() const { return toneButton_; }
  QLabel* ToneLabel() const { return toneLabel_; }

  void done(int result) override;

 private:
  void CreateControls(const std::vector<TAudioDeviceChoice>& choices, const std::string& current);
  void Listen(int row);
  void StopListening();
  void ShowLevel();

  TCaptureMaker makeCapture_;
  QVBoxLayout* body_ = nullptr;  // what scrolls; OK and Cancel stay below it
  QListWidget* list_ = nullptr;
  QProgressBar* levelBar_ = nullptr;
  QLabel* status_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QComboBox* outputBox_ = nullptr;
  QSpinBox* leadBox_ = nullptr;
  QSpinBox* levelBox_ = nullptr;
  QPushButton* toneButton_ = nullptr;
  QLabel* toneLabel_ = nullptr;
  TTestTone testTone_;
  TPassThroughSettings shown_;
  TTimer levelTimer_{kLevelIntervalMs, false};
  // The level of the device on trial comes from a core of its own, which keys nothing.
  std::unique_ptr<TVoxCore> meter_;
  std::unique_ptr<TAudioSource> capture_;
};

// What the dialog chose: the DEVICE value, and where the audio goes.
struct TSoundChoice {
  std::string Device;
  TPassThroughSettings PassThrough;
};

// Runs the dialog modally over the devices and outputs found now; the choice
// on OK, nothing on Cancel.
std::optional<TSoundChoice> ExecuteSoundSettings(QWidget* parent, const std::string& current,
                                                 const TPassThroughSettings& passThrough,
                                                 const TSoundSettingsDialog::TTestTone& testTone);

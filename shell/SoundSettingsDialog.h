#pragma once
// "Sound Settings": the sound inputs the program can record from, with a live
// level bar of the highlighted one, so the user can see which input hears the
// radio before choosing it. The level comes from a second, short-lived capture
// of the highlighted device, in the units of the threshold (0 to 100); it is
// closed when the highlight moves and when the dialog closes, so the program's
// own capture can have a device that takes one recording only.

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

class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
struct TAudioDevice;

class TSoundSettingsDialog : public QDialog {
  Q_OBJECT

 public:
  // Makes the source that shows a device's level (the sound card's by default).
  using TCaptureMaker = std::function<std::unique_ptr<TAudioSource>(const TAudioDevice&)>;

  static constexpr unsigned kLevelIntervalMs = 50;

  // Choices: what to offer (ListAudioDevices); current: the DEVICE value in
  // use, highlighted, and offered first when the list lacks it.
  TSoundSettingsDialog(const std::vector<TAudioDeviceChoice>& choices, const std::string& current,
                       QWidget* parent = nullptr, TCaptureMaker makeCapture = {});
  ~TSoundSettingsDialog() override;

  // The DEVICE value of the highlighted device.
  std::string Choice() const;

  QListWidget* DeviceList() const { return list_; }
  QProgressBar* LevelBar() const { return levelBar_; }
  QLabel* StatusLabel() const { return status_; }
  QPushButton* OkButton() const { return ok_; }
  QPushButton* CancelButton() const { return cancel_; }

  void done(int result) override;

 private:
  void CreateControls(const std::vector<TAudioDeviceChoice>& choices, const std::string& current);
  void Listen(int row);
  void StopListening();
  void ShowLevel();

  TCaptureMaker makeCapture_;
  QListWidget* list_ = nullptr;
  QProgressBar* levelBar_ = nullptr;
  QLabel* status_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
  TTimer levelTimer_{kLevelIntervalMs, false};
  // The level of the device on trial comes from a core of its own, which keys nothing.
  std::unique_ptr<TVoxCore> meter_;
  std::unique_ptr<TAudioSource> capture_;
};

// Runs the dialog modally over the devices found now; the chosen DEVICE value
// on OK, nothing on Cancel.
std::optional<std::string> ExecuteSoundSettings(QWidget* parent, const std::string& current);

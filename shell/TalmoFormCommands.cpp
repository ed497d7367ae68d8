// The window's commands: its menu, the tray icon and its pop-up menu.
#include <QCursor>
#include <QWindow>

#include "about/AboutDlg.h"
#include "controls/BandSlider.h"
#include "platform/ComSetupDialog.h"
#include "platform/Handler.h"
#include "platform/SerialPortNames.h"
#include "platform/WindowRestore.h"
#include "shell/PttSettingsDialog.h"
#include "shell/SoundSettingsDialog.h"
#include "shell/TalmoForm.h"
#include "shell/TuneDialog.h"

namespace {
constexpr unsigned kMuteCommand = 333;
constexpr unsigned kComSettingsCommand = 444;
constexpr unsigned kPttSettingsCommand = 445;
constexpr unsigned kSoundSettingsCommand = 446;
constexpr unsigned kTuneCommand = 447;
constexpr unsigned kAboutCommand = 666;
// The low four bits of a window command are the system's own; the default
// handling ignores them.
constexpr unsigned kWindowCommandMask = 0xFFF0;
}  // namespace

void TTalmoForm::CreateMenus() {
  SystemMenu.ModifyMenu(kCloseWindow, "&Quit\tAlt+F4");
  SystemMenu.AppendSeparator();
  SystemMenu.AppendItem(kMuteCommand, "Mute");
  SystemMenu.AppendItem(kComSettingsCommand, "COM Settings");
  SystemMenu.AppendItem(kPttSettingsCommand, "PTT Settings");
  SystemMenu.AppendItem(kSoundSettingsCommand, "Sound Settings");
  SystemMenu.AppendItem(kTuneCommand, "Tune from a recording...");
  SystemMenu.AppendSeparator();
  SystemMenu.AppendItem(kAboutCommand, "&About...");

  TrayPopupMenu = new QMenu(this);
  const std::pair<const char*, void (TTalmoForm::*)()> items[] = {
      {"Mute", &TTalmoForm::MuteButtonClick},
      {"COM Settings", &TTalmoForm::CommSettingsButtonClick},
      {"PTT Settings", &TTalmoForm::PttSettingsClick},
      {"Sound Settings", &TTalmoForm::SoundSettingsClick},
      {"Tune from a recording...", &TTalmoForm::TuneClick},
      {"About", &TTalmoForm::AboutClick},
      {"Exit", &TTalmoForm::ExitClick},
  };
  for (const auto& [caption, handler] : items) {
    QAction* action = TrayPopupMenu->addAction(caption);
    connect(action, &QAction::triggered, this, [this, handler = handler] { RunHandler([&] { (this->*handler)(); }); });
  }
}

void TTalmoForm::SysMenuCommand(unsigned command) {
  switch (command & kWindowCommandMask) {
    case kRestoreWindow: showNormal(); break;
    case kMinimizeWindow: showMinimized(); break;
    case kMaximizeWindow: showMaximized(); break;
    case kMoveWindow:
      if (windowHandle()) windowHandle()->startSystemMove();
      break;
    case kResizeWindow:
      if (windowHandle()) windowHandle()->startSystemResize(Qt::BottomEdge | Qt::RightEdge);
      break;
    case kCloseWindow: close(); break;
    default: break;
  }
  // Whole values, no masking: 334 is not mute.
  if (command == kAboutCommand) About();
  if (command == kMuteCommand) MuteButtonClick();
  if (command == kComSettingsCommand) CommSettingsButtonClick();
  if (command == kPttSettingsCommand) PttSettingsClick();
  if (command == kSoundSettingsCommand) SoundSettingsClick();
  if (command == kTuneCommand) TuneClick();
}

void TTalmoForm::TrayIconNotify(unsigned mouseMessage) {
  if (mouseMessage != kTrayRightButtonDown) return;
  raise();
  activateWindow();
  const QPoint cursor = QCursor::pos();
  RestoreWindow(*this);
  TrayPopupMenu->popup(cursor);
}

void TTalmoForm::About() { AppAboutDlg->Execute(); }

// The port chosen here is the one outputs are made with from now on (PTT
// Settings shows it too).
void TTalmoForm::CommSettingsButtonClick() {
  ShowComSetupDialog(ComPort, this);
  Station.SetPortName(ComPort.Port());
}

void TTalmoForm::OpenPttSettings(std::optional<TPttField> field) {
  // Test PTT keys the output in use while the button is held, and says what
  // it did; letting go gives the output back to the VOX.
  TPttSettingsDialog dialog(
      Station.Settings().Ptt, [this](bool keyed) { Station.Keying().Hold(keyed); }, this);
  dialog.SetTestResult([this] {
    Station.DeliverEvents();
    return TestPttWords(Station);
  });
  dialog.SetSerialPort(ComPort.Port(), EnumerateSerialPorts());
  if (field) dialog.FocusField(*field);
  const int result = PttSettingsRunner ? PttSettingsRunner(dialog) : dialog.exec();
  Station.Keying().Hold(false);
  if (result != QDialog::Accepted) return;
  // The port takes effect at once: the output is made again with it.
  if (const std::string port = dialog.SerialPort(); !port.empty()) Station.SetPortName(port);
  ApplyPttSettings(dialog.Settings());
}

// Idle and closed first, then the new output opened by the same rules as at start-up.
void TTalmoForm::ApplyPttSettings(const TPttSettings& settings) { OpenKeyingOutput(&settings); }

// The test tone plays through the choices the dialog shows: they are taken
// for it, and Cancel puts the ones before back.
void TTalmoForm::SoundSettingsClick() {
  const std::string current = AudioDeviceValue(Station.Settings().Device);
  const TPassThroughSettings before = Station.Settings().PassThrough;
  const auto testTone = [this](const TPassThroughSettings& shown) {
    if (!(shown == Station.Settings().PassThrough)) Station.ApplyPassThrough(shown);
    std::string why;
    Station.StartTestTone(&why);
    return why;
  };
  const std::optional<TSoundChoice> chosen = ExecuteSoundSettings(this, current, before, testTone);
  Station.StopTestTone();
  if (!chosen) {
    if (!(Station.Settings().PassThrough == before)) Station.ApplyPassThrough(before);
    return;
  }
  if (chosen->Device != current) Station.SwitchDevice(ParseAudioDevice(chosen->Device));
  if (!(chosen->PassThrough == Station.Settings().PassThrough)) Station.ApplyPassThrough(chosen->PassThrough);
  Panel.ShowKeyingState();
}

// The tuning aid: a take or a file through the VOX core, with the window's
// own threshold (or margin), detector, hang time and time-out, and its lead
// for the speech each span would lose; Apply moves the sliders.
void TTalmoForm::TuneClick() {
  const TPassThroughSettings& pass = Station.Settings().PassThrough;
  const TLeadSettings lead{pass.Output ? pass.LeadMs : 0, TLeadSettings::kDefaultTxUpMs};
  const TDetector detector = Station.Settings().Detector.Detector;
  if (const std::optional<TTuneValues> chosen = ShowTuneDialog({ThresholdTrack->value(), DelayTrack->value(), detector},
                                                               Station.Settings().Ptt.Timeout, this, {}, {}, lead)) {
    ThresholdTrack->setValue(chosen->Threshold);
    DelayTrack->setValue(chosen->Delay);
  }
}

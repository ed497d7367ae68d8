#pragma once
// The main window: it owns every component, performs the start-up (FormCreate)
// and the shutdown (FormDestroy, ExitClick), and routes the commands of its
// menus, its tray icon and its controls to the engine.

#include <QLabel>
#include <QMenu>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "engine/AudioDevice.h"
#include "engine/CaptureLibrary.h"
#include "ptt/PttSettings.h"
#include "engine/VoxCore.h"
#include "platform/ComPort.h"
#include "platform/Timer.h"
#include "ptt/KeyingOutput.h"
#include "shell/MuteMode.h"
#include "shell/VoxPanel.h"
#include "shell/SystemMenu.h"
#include "shell/TrayIcon.h"

class TAboutDlg;
class TCaptureRecovery;
class TPortAudioCapture;
class TButton;
class TLed;
class TPaintBox;
class TTrackBar;

class TTalmoForm : public QWidget, private TMuteMenuItems {
 public:
  // bass: the capture library; params: the command line's parameters (without
  // the program name).
  TTalmoForm(TCaptureLibrary& bass, std::vector<std::string> params);
  ~TTalmoForm() override;

  void FormCreate();
  void FormDestroy();
  void ExitClick();
  void WriteINI();

  // Another start with the same settings file asked for this window.
  void BringToFront();

  void SysMenuCommand(unsigned command);
  void TrayIconNotify(unsigned mouseMessage);
  void AboutClick() { About(); }
  void About();
  void CommSettingsButtonClick();
  void PttSettingsClick();
  void SoundSettingsClick();
  void TuneClick();
  void MuteButtonClick() { MuteMode.MuteButtonClick(); }
  void TimerBlinkTimer() { MuteMode.TimerBlinkTimer(); }

  // The engine's handlers, now answered by the VOX core.
  void TimerSoundTimer() { Vox.TimerSoundTimer(); }
  void SquelchOn() { Vox.SquelchOn(); }
  void SquelchOff() { Vox.SquelchOff(); }
  void TimerLEDTimer() { Vox.TimerLEDTimer(); }
  void SquelchTrackChange() { Panel.SquelchTrackChange(); }
  void DelayTrackChange() { Panel.DelayTrackChange(); }

  // Components, in declaration order.
  TPaintBox* SpectrumPaintBox;
  TComPort ComPort;
  TTrackBar* SquelchTrack;
  TTrackBar* DelayTrack;
  TLed* LED;
  QLabel* Label1;
  QLabel* Label2;
  TTimer TimerBlink{1000, false};
  TButton* MuteButton;

  TTrayIcon TrayIconData;
  QMenu* TrayPopupMenu = nullptr;
  TSystemMenu SystemMenu;
  TAboutDlg* AppAboutDlg = nullptr;

  // Program-wide values set up by FormCreate.
  std::string IniFileName;
  // False when the settings file could not be read: it is then never written over.
  bool IniFileReadable = true;
  std::string ConfigComPort;
  std::int32_t ConfigBaudRate = 0;
  bool TraceEnabled = false;
  // The keying output and the sound input the settings name ([PTT], [AUDIO]).
  TPttSettings PttSettings;
  TAudioDevice AudioDevice;
  // The real capture and its recovery, for the sound settings; none in tests.
  TPortAudioCapture* Capture = nullptr;
  TCaptureRecovery* CaptureRecovery = nullptr;

  // The VOX core with its keying output, and the controls bound to it.
  std::unique_ptr<TKeyingOutput> Output;
  TVoxPanel Panel;
  TVoxCore Vox;
  // The core's sound tick and hang timer, under the window's names.
  TTimer& TimerSound = Vox.TimerSound;
  TTimer& TimerLED = Vox.TimerLED;
  TMuteMode MuteMode;

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;
  // Quitting is final: the output drops and no tick runs after the request.
  void closeEvent(QCloseEvent* event) override;

 private:
  void CreateControls();
  void ConnectHandlers();
  void ReadConfiguration();
  void OpenComPort();
  void OpenKeyingOutput();
  void OpenOtherOutput();
  void ReadKeyingAndSoundSettings();
  void ApplyPttSettings(const TPttSettings& settings);
  void CreateMenus();
  void CreateAboutDialog();
  void SetUpSpectrum();
  void StartCapture();
  void ShowTimeoutNotice(TVoxEvent event);
  void SetPopupMuteCaption(const std::string& caption) override;
  void SetSystemMenuMuteItem(const std::string& text, bool checked) override;

  TCaptureLibrary& bass_;
  std::vector<std::string> params_;
};

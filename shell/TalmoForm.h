#pragma once
// The main window, a view of the station: it owns the controls, performs the
// start-up (FormCreate) and the shutdown (FormDestroy, ExitClick) through the
// station, and routes the commands of its menus, its tray icon and its
// controls to it.

#include <QLabel>
#include <QMenu>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "platform/ComPort.h"
#include "platform/Timer.h"
#include "ptt/PttSettings.h"
#include "shell/MuteMode.h"
#include "shell/PttField.h"
#include "shell/PttSettingsDialog.h"
#include "shell/SystemMenu.h"
#include "shell/TrayIcon.h"
#include "shell/VoxPanel.h"
#include "station/Station.h"

class TAboutDlg;
struct TSettingsSource;
class QPushButton;
class TLamp;
class TSpectrumView;
class TBandSlider;

class TTalmoForm : public QWidget, private TMuteMenuItems {
 public:
  // station: what the window shows and drives; params: the command line's
  // parameters (without the program name).
  TTalmoForm(TStation& station, std::vector<std::string> params);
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
  void PttSettingsClick() { OpenPttSettings(std::nullopt); }
  // PTT Settings, opened at a field (a start-up box's way forward).
  void OpenPttSettings(std::optional<TPttField> field);
  void SoundSettingsClick();
  void TuneClick();
  void MuteButtonClick() { MuteMode.MuteButtonClick(); }
  void TimerBlinkTimer() { MuteMode.TimerBlinkTimer(); }

  void ThresholdTrackChange() { Panel.ThresholdTrackChange(); }
  void DelayTrackChange() { Panel.DelayTrackChange(); }

  // Components, in declaration order.
  TStation& Station;
  TSpectrumView* SpectrumView;
  TComPort& ComPort;
  TBandSlider* ThresholdTrack;
  TBandSlider* DelayTrack;
  TLamp* LED;
  QLabel* ThresholdLabel;
  QLabel* DelayLabel;
  TTimer TimerBlink{1000, false};
  QPushButton* MuteButton;

  TTrayIcon TrayIconData;
  QMenu* TrayPopupMenu = nullptr;
  TSystemMenu SystemMenu;
  TAboutDlg* AppAboutDlg = nullptr;

  // The settings file, as FormCreate found it.
  std::string IniFileName;

  // How PTT Settings runs: modally, unless a test answers it.
  TPttSettingsRunner PttSettingsRunner;

  // The controls bound to the station.
  TVoxPanel Panel;
  TMuteMode MuteMode;

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;
  // Quitting is final: the output drops and no tick runs after the request.
  void closeEvent(QCloseEvent* event) override;

 private:
  void CreateControls();
  void ConnectHandlers();
  void ReadConfiguration(const TSettingsSource& source);
  void OpenKeyingOutput(const TPttSettings* changed = nullptr);
  void ApplyPttSettings(const TPttSettings& settings);
  void CreateMenus();
  void PopupMenuFromKeyboard();
  void CreateAboutDialog();
  void SetUpSpectrum();
  void StartCapture();
  void TellCapture(const std::string& text);
  void ShowCaptureBox(const std::string& text);
  void SetPopupMuteCaption(const std::string& caption) override;
  void SetSystemMenuMuteItem(const std::string& text, bool checked) override;

  std::vector<std::string> params_;
};

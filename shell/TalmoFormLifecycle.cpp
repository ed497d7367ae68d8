// Start-up and shutdown of the main window.
#include <cstdio>
#include <cstring>
#include <QPixmap>

#include "about/AboutDlg.h"
#include "controls/Led1.h"
#include "controls/spectrum_vis.h"
#include "platform/Application.h"
#include "platform/IniFile.h"
#include "ptt/KeyingOutputFactory.h"
#include "platform/Handler.h"
#include "platform/PaintBox.h"
#include "platform/Process.h"
#include "platform/TrackBar.h"
#include "settings/Config.h"
#include "settings/ConfigPath.h"
#include "settings/Log.h"
#include "settings/SettingsSource.h"
#include "shell/PortUnavailableText.h"
#include "shell/TalmoForm.h"

namespace {
constexpr const char* kTitle = "TALMO";

constexpr DWORD kSampleRate = 44100;
}  // namespace

void TTalmoForm::FormCreate() {
  TApplication::Instance().SetTitle(kTitle);  // before any box, whose caption it is
  bass_.BASS_Init(-1, kSampleRate, 0, reinterpret_cast<void*>(winId()), nullptr);  // result not needed
  AppSpectrum = new TSpectrum(SpectrumPaintBox->width(), SpectrumPaintBox->height());
  Panel.Spectrum = AppSpectrum;

  const std::string workDir = WorkingDirectory();
  AppLog = new TLog;
  AppLog->FileName = workDir + kTitle + ".Log";
  AppLog->Level = 1;
  Vox.Log = AppLog;

  const TSettingsSource source = CheckSettingsSource(params_, workDir);
  IniFileName = source.Path;
  IniFileReadable = source.Readable();
  if (!IniFileReadable) TApplication::Instance().MessageBox(source.Problem + "\n" + kSettingsDefaultsNote);
  ReadConfiguration();
  ReadKeyingAndSoundSettings();
  OpenKeyingOutput();
  CreateMenus();
  TrayIconData.Add(TApplication::Instance().Icon(), kTitle);
  CreateAboutDialog();

  TimerSound.SetInterval(10);
  TimerSound.SetEnabled(true);
  SetUpSpectrum();
  Vox.LevelHistory.Clear();
  StartCapture();

  LED->SetColor1(clGreen);
  LED->SetColor2(clLime);
  LED->SetOffColor1(clBlack);
  LED->SetOffColor2(clGreen);
  LED->SetOn(false);
  LED->SetClickAction(false);
  Vox.TxActive = false;
  TimerLED.SetEnabled(false);
  TimerLED.SetInterval(HangTimeOfDelay(DelayTrack->Position()));
}

void TTalmoForm::ReadConfiguration() {
  TConfigReader config(IniFileName);
  ConfigComPort = config.ReadComPort();
  ConfigBaudRate = config.ReadBaudRate();
  TraceEnabled = config.ReadTrace();
  AppLog->SetEnabled(TraceEnabled);
  SquelchTrack->SetPosition(config.ReadGain());
  DelayTrack->SetPosition(config.ReadDelay());
  WriteParameterBlock(*AppLog, {IniFileName, TraceEnabled, ConfigComPort, ConfigBaudRate,
                                SquelchTrack->Position(), DelayTrack->Position()});
}

// Section [PTT] and [AUDIO] after the classic five keys; a value that is not
// valid is said once, on standard error and in the log, and its default used.
void TTalmoForm::ReadKeyingAndSoundSettings() {
  const TIniFile iniFile(IniFileName);
  PttSettings = ReadPttSettings(iniFile, [this](const std::string& text) {
    std::fprintf(stderr, "TALMO: %s\n", text.c_str());
    AppLog->Write(1, text);
  });
  AudioDevice = ReadAudioDevice(iniFile);
  Vox.Timeout.LimitSeconds = static_cast<unsigned>(PttSettings.Timeout);
}

// The port's settings as ever; then the output the settings ask for. The
// serial port is opened only when it keys: a rig keyed over CAT or a CM108
// interface needs no serial port, and no box about one.
void TTalmoForm::OpenKeyingOutput() {
  std::unique_ptr<TKeyingOutput> made =
      MakeConfiguredOutput(PttSettings, ComPort, ConfigComPort, ConfigBaudRate, CaptureCardOf(AudioDevice));
  Vox.SetOutput(*made);
  Output = std::move(made);
  if (PttSettings.Method == TPttMethod::kSerial)
    OpenComPort();
  else
    OpenOtherOutput();
}

void TTalmoForm::OpenComPort() {
  try {
    Output->Open();
  } catch (const EComPort& error) {
    TApplication::Instance().MessageBox(PortUnavailableText(error.Code()));
    Vox.OutputFailureReported();  // retried in the background, told once
  } catch (const std::exception&) {
    TApplication::Instance().MessageBox("Serial port error");
    Vox.OutputFailureReported();
  }
}

void TTalmoForm::OpenOtherOutput() {
  try {
    Output->Open();
  } catch (const std::exception& error) {
    TApplication::Instance().MessageBox(std::string("Keying output not available\n") + error.what() +
                                        ". Choose the output in PTT Settings.");
    Vox.OutputFailureReported();
  }
}

void TTalmoForm::CreateAboutDialog() {
  AppAboutDlg = new TAboutDlg(this);
  AppAboutDlg->Title = "Soundcard based Control VOX System";
  AppAboutDlg->ProductName = "TALMO 1.0.22";
  AppAboutDlg->CopyRight = "Written by the TALMO developers";
  AppAboutDlg->Programmer = "License: GPL-3.0-or-later";
  AppAboutDlg->WebSite = "https://talmo.example.org";
  try {
    AppAboutDlg->SetIcon(TApplication::Instance().Icon());
  } catch (...) {
    // The box simply shows no picture.
  }
}

void TTalmoForm::SetUpSpectrum() {
  AppSpectrum->BackColor = clBlack;
  AppSpectrum->BinStep = 2;
  AppSpectrum->MaxBarHeight = 300;
  AppSpectrum->BarColor = clAqua;
  AppSpectrum->BarWidth = 3;
  AppSpectrum->PeakColor = clRed;
  AppSpectrum->ShowPeaks = true;
  AppSpectrum->BarFall = 3;
  AppSpectrum->PeakFall = 1;
  AppSpectrum->DrawStyle = 1;
  Vox.BinStep = AppSpectrum->BinStep;
}

void TTalmoForm::StartCapture() {
  if (!bass_.BASS_RecordInit(-1)) {
    TApplication::Instance().ErrorBox("Can not initialize sound device");
    TProcess::End(1);
  }
  Vox.RecordChannel = bass_.BASS_RecordStart(kSampleRate, 1, 0, &RecordProc, nullptr);
  if (Vox.RecordChannel == 0) {
    TApplication::Instance().ErrorBox("Can not start recording");
    TProcess::End(1);
  }
}

void TTalmoForm::WriteINI() {
  if (!IniFileReadable) return;  // said at start: the user's file stays as it is
  if (IniFileName.empty()) IniFileName = WorkingDirectory() + kTitle + ".INI";
  std::vector<TIniEntry> more = PttSettingsEntries(PttSettings);
  more.push_back(AudioDeviceSetting(AudioDevice));
  WriteSettings(IniFileName, {ComPort.Port(), ComPort.BaudRate(), TraceEnabled, SquelchTrack->Position(),
                              DelayTrack->Position()},
                more);
}

void TTalmoForm::FormDestroy() {
  WriteINI();
  bass_.BASS_Free();
  TrayIconData.Delete();
}

void TTalmoForm::ExitClick() {
  if (!TApplication::Instance().Confirm("Do you really want to exit?", "Warning!")) return;
  Vox.Shutdown();  // the user asked to quit: nothing keys again, whatever the save does
  TrayIconData.Delete();
  WriteINI();
  bass_.BASS_Free();
  close();
  TProcess::End(0);
}

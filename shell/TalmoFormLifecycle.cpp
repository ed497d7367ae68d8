// Start-up and shutdown of the main window, through its station.
#include <QApplication>
#include <QMessageBox>
#include <cstdio>

#include "about/AboutDlg.h"
#include "controls/BandSlider.h"
#include "controls/Lamp.h"
#include "controls/SpectrumView.h"
#include "platform/EComPort.h"
#include "platform/Handler.h"
#include "platform/MessageBoxes.h"
#include "platform/Process.h"
#include "settings/ConfigPath.h"
#include "settings/SettingsSource.h"
#include "shell/KeyingProblem.h"
#include "shell/TalmoForm.h"

namespace {
constexpr const char* kTitle = "TALMO";
constexpr const char* kVersionTitle = "TALMO " TALMO_VERSION;
}  // namespace

void TTalmoForm::FormCreate() {
  TMessageBoxes::Instance().SetTitle(kTitle);  // before any box, whose caption it is
  Panel.Spectrum = SpectrumView;

  const TSettingsSource source = CheckSettingsSource(params_, WorkingDirectory());
  IniFileName = source.Path;
  if (!source.Readable()) TMessageBoxes::Instance().MessageBox(source.Problem + "\n" + kSettingsDefaultsNote);
  ReadConfiguration(source);
  OpenKeyingOutput();
  CreateMenus();
  TrayIconData.Add(QApplication::windowIcon());
  CreateAboutDialog();

  SetUpSpectrum();
  Panel.Bind(Station);
  Station.SetCaptureReport([this](const std::string& text) { TellCapture(text); });
  StartCapture();

  LED->SetColor1(Qt::darkGreen);
  LED->SetColor2(Qt::green);
  LED->SetOffColor1(Qt::black);
  LED->SetOffColor2(Qt::darkGreen);
  LED->SetOn(false);
  LED->SetClickAction(false);
  // A sound output to the radio that did not start: the lamp says so from the start.
  if (Station.SoundOutputDown()) Panel.ShowKeyingState();
}

// The settings file, once: the positions of the two bars, [PTT] and [AUDIO].
// A value of [PTT] that is not valid is said once, on standard error and in
// the log, and its default used.
void TTalmoForm::ReadConfiguration(const TSettingsSource& source) {
  Station.ReadSettings(source, WorkingDirectory() + kTitle + ".Log",
                       [](const std::string& text) { std::fprintf(stderr, "TALMO: %s\n", text.c_str()); });
  // The Gain slider sets the speech detector's margin (dB) when that keys.
  ThresholdTrack->setValue(Station.DetectsSpeech() ? Station.Settings().Detector.MarginDb
                                                   : Station.Settings().Vox.Threshold);
  DelayTrack->setValue(Station.Settings().Vox.Delay);
}

// The output the settings ask for. The serial port is opened only when it
// keys: a rig keyed over CAT or a CM108 interface needs no serial port, and
// no box about one. A failure is told once, in one box whose button opens
// PTT Settings where it is fixed; the station retries it in the background.
// changed: new [PTT] settings, in place of the old output.
void TTalmoForm::OpenKeyingOutput(const TPttSettings* changed) {
  std::optional<TKeyingProblem> problem;
  try {
    if (changed)
      Station.ApplyPttSettings(*changed);
    else
      Station.OpenOutput();
  } catch (const EComPort& error) {
    problem = SerialPortProblem(error.Code());
  } catch (const std::exception& error) {
    problem = KeyingOutputProblem(Station.Settings().Ptt.Method, error.what());
  }
  Panel.SetFailureTold(problem.has_value());
  if (!problem || !TMessageBoxes::Instance().Advise(problem->Text, problem->Action)) return;
  // After the box, from the event loop: at start-up the window is up first.
  QMetaObject::invokeMethod(
      this, [this, field = problem->Field] { RunHandler([&] { OpenPttSettings(field); }); }, Qt::QueuedConnection);
}

void TTalmoForm::CreateAboutDialog() {
  AppAboutDlg = new TAboutDlg(this);
  AppAboutDlg->Title = "Soundcard based Control VOX System";
  AppAboutDlg->ProductName = kVersionTitle;
  AppAboutDlg->CopyRight = "Written by the TALMO developers";
  AppAboutDlg->Programmer = "License: GPL-3.0-or-later";
  AppAboutDlg->WebSite = "Manual: man talmo";
  try {
    AppAboutDlg->SetIcon(QApplication::windowIcon());
  } catch (...) {
    // The box simply shows no picture.
  }
}

void TTalmoForm::SetUpSpectrum() {
  SpectrumView->BackColor = Qt::black;
  SpectrumView->BinStep = 2;
  SpectrumView->MaxBarHeight = 300;
  SpectrumView->BarColor = Qt::cyan;
  SpectrumView->BarWidth = 3;
  SpectrumView->PeakColor = Qt::red;
  SpectrumView->ShowPeaks = true;
  SpectrumView->BarFall = 3;
  SpectrumView->PeakFall = 1;
  SpectrumView->DrawStyle = 1;
  Station.Core().SetBinStep(SpectrumView->BinStep);
}

void TTalmoForm::StartCapture() {
  switch (Station.StartCapture()) {
    case TStation::TCaptureStart::kRecording:
    case TStation::TCaptureStart::kWaiting: return;  // the recovery tells of a missing device
    case TStation::TCaptureStart::kNoSoundSystem:
      TMessageBoxes::Instance().ErrorBox("Can not initialize sound device");
      break;
    case TStation::TCaptureStart::kCannotRecord: TMessageBoxes::Instance().ErrorBox("Can not start recording"); break;
  }
  Station.StopKeying();
  TProcess::End(1);
}

// A capture fault or its end: on standard error, and in a box that leaves the
// program running (a modal one would stack a box per fault while no one looks).
// The box waits for the event loop: one told during start-up comes over the
// window, not before it.
void TTalmoForm::TellCapture(const std::string& text) {
  std::fprintf(stderr, "TALMO: %s\n", text.c_str());
  std::fflush(stderr);
  QMetaObject::invokeMethod(
      this, [this, text] { ShowCaptureBox(text); }, Qt::QueuedConnection);
}

void TTalmoForm::ShowCaptureBox(const std::string& text) {
  auto* box = new QMessageBox(QMessageBox::Warning, QString::fromStdString(TMessageBoxes::Instance().Title()),
                              QString::fromStdString(text), QMessageBox::Ok, this);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setModal(false);
  box->show();
}

// A save that fails leaves its error to the handler guard's report; a file
// that could not be read at start is left alone.
void TTalmoForm::WriteINI() { Station.Save(); }

void TTalmoForm::FormDestroy() {
  Station.StopKeying();
  // Closed whatever the save does.
  struct TCloseAfter {
    TTalmoForm& Form;
    ~TCloseAfter() {
      Form.Station.Close();
      Form.TrayIconData.Delete();
    }
  } closeAfter{*this};
  WriteINI();
}

void TTalmoForm::ExitClick() {
  if (!TMessageBoxes::Instance().Confirm("Do you really want to exit?", "Warning!")) return;
  Station.StopKeying();  // the user asked to quit: nothing keys again, whatever the save does
  TrayIconData.Delete();
  WriteINI();
  Station.Close();
  close();
  TProcess::End(0);
}

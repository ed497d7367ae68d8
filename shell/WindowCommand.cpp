#include "shell/WindowCommand.h"

#include <QApplication>
#include <QIcon>
#include <QMessageBox>
#include <QPixmap>
#include <cstdio>
#include <optional>

#include "engine/AudioDevice.h"
#include "engine/CaptureRecovery.h"
#include "engine/PortAudioCapture.h"
#include "platform/Application.h"
#include "platform/ExitGuard.h"
#include "platform/Handler.h"
#include "platform/IniFile.h"
#include "platform/Process.h"
#include "platform/SignalPipe.h"
#include "platform/SingleInstance.h"
#include "platform/Timer.h"
#include "settings/ConfigPath.h"
#include "shell/DisplayCheck.h"
#include "shell/TalmoForm.h"

namespace {
// A capture fault or its end: on standard error, and in a box that leaves the
// program running (a modal one would stack a box per fault while no one looks).
void TellCapture(const std::string& text) {
  std::fprintf(stderr, "TALMO: %s\n", text.c_str());
  std::fflush(stderr);
  auto* box = new QMessageBox(QMessageBox::Warning, QString::fromStdString(TApplication::Instance().Title()),
                              QString::fromStdString(text), QMessageBox::Ok, TApplication::Instance().MainWindow());
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setModal(false);
  box->show();
}
}  // namespace

int RunWindow(int argc, char** argv, const TCommandLine& line) {
  std::optional<TNoDisplayExit> noDisplayExit(std::in_place);
  QApplication app(argc, argv);
  noDisplayExit.reset();
  TApplication::Instance().SetIcon(QIcon(QPixmap(":/talmo.xpm")));

  // One program per settings file: a second one touches neither the port nor
  // the file, and brings the first one's window forward instead.
  TSingleInstance instance(ConfigFilePath(line.Params, WorkingDirectory()));
  const bool first = instance.Acquire();
  if (!instance.Notice().empty()) std::fprintf(stderr, "TALMO: %s\n", instance.Notice().c_str());
  if (!first) {
    instance.AskToRaise();
    TApplication::Instance().SetTitle("TALMO");
    TApplication::Instance().MessageBox("TALMO is already running with " + instance.File());
    return TSingleInstance::kAlreadyRunningStatus;
  }

  TPortAudioCapture bass;
  // The sound input the settings name ([AUDIO] DEVICE), before start-up records.
  bass.SelectDevice(ReadAudioDevice(TIniFile(ConfigFilePath(line.Params, WorkingDirectory()))));
  TTalmoForm form(bass, line.Params);
  // Reopens capture that ends, and says when a device goes and comes back.
  TTimer timerCapture{TCaptureRecovery::kCheckMs, false};
  TCaptureRecovery captureRecovery(bass, timerCapture, &TellCapture);
  TApplication::Instance().SetMainWindow(&form);
  form.Capture = &bass;
  form.CaptureRecovery = &captureRecovery;
  TProcess::SetTeardown([&form, &captureRecovery] {
    captureRecovery.Stop();
    form.Vox.Shutdown();  // quitting is final: the output drops and nothing keys again
    RunHandler([&form] { form.FormDestroy(); });
    form.Output->Close();
    form.ComPort.Close();
  });
  // Qt ends the process with exit() when the display goes away; the lines
  // drop and the settings are written on that way out too.
  TExitGuard exitGuard;
  // A logout, a shutdown or a kill ends the program the normal way.
  TSignalPipe signalPipe([](int) { TProcess::End(0); });

  RunHandler([&form] { form.FormCreate(); });
  if (!instance.Listen([&form] { RunHandler([&form] { form.BringToFront(); }); }))
    std::fprintf(stderr, "TALMO: %s\n", instance.Notice().c_str());
  form.show();
  captureRecovery.Start();
  app.exec();
  TProcess::End(0);
}

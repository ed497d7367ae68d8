#include "shell/WindowCommand.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <cstdio>
#include <optional>

#include "audio/SoundInput.h"
#include "platform/ExitGuard.h"
#include "platform/Handler.h"
#include "platform/MessageBoxes.h"
#include "platform/Process.h"
#include "platform/SignalPipe.h"
#include "platform/SingleInstance.h"
#include "settings/ConfigPath.h"
#include "shell/DisplayCheck.h"
#include "shell/TalmoForm.h"
#include "shell/WindowControls.h"
#include "web/WebAccess.h"

int RunWindow(int argc, char** argv, const TCommandLine& line) {
  std::optional<TNoDisplayExit> noDisplayExit(std::in_place);
  QApplication app(argc, argv);
  noDisplayExit.reset();
  QApplication::setWindowIcon(QIcon(QPixmap(":/talmo.xpm")));
  // One program per settings file: a second one touches neither the port nor
  // the file, and brings the first one's window forward instead.
  TSingleInstance instance(ConfigFilePath(line.Params, WorkingDirectory()));
  const bool first = instance.Acquire();
  if (!instance.Notice().empty()) std::fprintf(stderr, "TALMO: %s\n", instance.Notice().c_str());
  if (!first) {
    instance.AskToRaise();
    TMessageBoxes::Instance().SetTitle("TALMO");
    TMessageBoxes::Instance().MessageBox("TALMO is already running with " + instance.File());
    return TSingleInstance::kAlreadyRunningStatus;
  }
  TStation station(std::make_unique<TSoundInput>());
  TTalmoForm form(station, line.Params);
  TProcess::SetTeardown([&form] {
    form.Station.StopKeying();  // quitting is final: the output drops and nothing keys again
    RunHandler([&form] { form.FormDestroy(); });
    form.Station.Close();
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
  // The web page and API, when [WEB] LISTEN or --web asks for them; one that
  // cannot start as asked is told in one box, and the window runs without it.
  TWindowControls controls(form);
  TWebAccess web(station, controls);
  if (const std::string refusal = web.Start(line.WebListen); !refusal.empty())
    TMessageBoxes::Instance().MessageBox(refusal);
  app.exec();
  TProcess::End(0);
}

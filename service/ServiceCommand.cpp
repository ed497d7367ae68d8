#include "service/ServiceCommand.h"

#include <QCoreApplication>
#include <cstdio>

#include "engine/PortAudioCapture.h"
#include "platform/Process.h"
#include "platform/SignalPipe.h"
#include "platform/SingleInstance.h"
#include "settings/ConfigPath.h"
#include "service/TalmoService.h"

int RunHeadless(int argc, char** argv, const TCommandLine& line) {
  QCoreApplication app(argc, argv);
  // One program per settings file: a second one touches neither the port nor the file.
  TSingleInstance instance(ConfigFilePath(line.Params, WorkingDirectory()));
  if (!instance.Acquire()) {
    std::fprintf(stderr, "TALMO is already running with %s\n", instance.File().c_str());
    return TSingleInstance::kAlreadyRunningStatus;
  }
  TPortAudioCapture bass;
  TTalmoService service(bass, line.Params);
  TProcess::SetTeardown([&service] { service.Stop(); });

  // A logout, a shutdown or systemctl stop ends the service the normal way.
  TSignalPipe signalPipe([&app](int) { app.quit(); });
  const int startStatus = service.Start();
  if (startStatus != 0) TProcess::End(startStatus);
  app.exec();
  TProcess::RunTeardown();
  return 0;
}

int ReleasePtt(const TCommandLine& line) {
  (void)line;
  std::fprintf(stderr, "talmo: --release-ptt is not built yet\n");
  return 1;
}

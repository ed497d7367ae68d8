#include "service/ServiceCommand.h"

#include <QCoreApplication>
#include <cstdio>
#include <exception>
#include <string>

#include "engine/AudioDevice.h"
#include "engine/CaptureRecovery.h"
#include "engine/PortAudioCapture.h"
#include "platform/IniFile.h"
#include "platform/Process.h"
#include "platform/SignalPipe.h"
#include "platform/SingleInstance.h"
#include "platform/Timer.h"
#include "settings/ConfigPath.h"
#include "service/StatusLines.h"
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
  // The sound input the settings name ([AUDIO] DEVICE), before start-up records.
  bass.SelectDevice(ReadAudioDevice(TIniFile(ConfigFilePath(line.Params, WorkingDirectory()))));
  TTalmoService service(bass, line.Params);
  // Reopens capture that ends; its lines go to standard error with the others.
  TStatusLines captureStatus;
  TTimer timerCapture{TCaptureRecovery::kCheckMs, false};
  TCaptureRecovery captureRecovery(bass, timerCapture, [&captureStatus](const std::string& text) {
    captureStatus.Say(text);
  });
  TProcess::SetTeardown([&service, &bass, &captureRecovery] {
    captureRecovery.Stop();
    service.Stop();
    try {
      TIniFile iniFile(service.IniFileName());
      WriteAudioDevice(iniFile, bass.SelectedDevice());
    } catch (const std::exception& error) {
      std::fprintf(stderr, "talmo: %s\n", error.what());
    }
  });

  // A logout, a shutdown or systemctl stop ends the service the normal way.
  TSignalPipe signalPipe([&app](int) { app.quit(); });
  const int startStatus = service.Start();
  if (startStatus != 0) TProcess::End(startStatus);
  captureRecovery.Start();
  app.exec();
  TProcess::RunTeardown();
  return 0;
}

int ReleasePtt(const TCommandLine& line) {
  (void)line;
  std::fprintf(stderr, "talmo: --release-ptt is not built yet\n");
  return 1;
}

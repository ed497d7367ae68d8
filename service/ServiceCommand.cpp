#include "service/ServiceCommand.h"

#include <QCoreApplication>
#include <cstdio>
#include <chrono>
#include <exception>
#include <memory>
#include <thread>
#include <string>

#include "audio/SoundInput.h"
#include "platform/Process.h"
#include "platform/SignalPipe.h"
#include "platform/SingleInstance.h"
#include "ptt/KeyingOutputFactory.h"
#include "service/StatusLines.h"
#include "service/TalmoService.h"
#include "settings/ConfigPath.h"
#include "station/Station.h"

int RunHeadless(int argc, char** argv, const TCommandLine& line) {
  QCoreApplication app(argc, argv);
  const std::string iniFileName = ConfigFilePath(line.Params, WorkingDirectory());
  // One program per settings file: a second one touches neither the port nor the file.
  TSingleInstance instance(iniFileName);
  if (!instance.Acquire()) {
    std::fprintf(stderr, "TALMO is already running with %s\n", instance.File().c_str());
    return TSingleInstance::kAlreadyRunningStatus;
  }
  TStation station(std::make_unique<TSoundInput>());
  TTalmoService service(station);
  TProcess::SetTeardown([&service] { service.Stop(); });

  // A logout, a shutdown or systemctl stop ends the service the normal way.
  TSignalPipe signalPipe([&app](int) { app.quit(); });
  const int startStatus = service.Start(iniFileName, WorkingDirectory() + "TALMO.Log");
  if (startStatus != 0) TProcess::End(startStatus);
  app.exec();
  TProcess::RunTeardown();
  return 0;
}

namespace {

// The keying output the settings file names, opened, which puts it in its
// idle state. The file is only read. Throws when the output cannot open.
std::unique_ptr<TKeyingOutput> OpenConfiguredOutput(const TCommandLine& line, TComPort& port,
                                                    TStatusLines& status) {
  const TStationSettings settings = ReadStationSettings(ConfigFilePath(line.Params, WorkingDirectory()),
                                                        [&status](const std::string& text) { status.Say(text); });
  std::unique_ptr<TKeyingOutput> output = MakeConfiguredOutput(settings.Ptt, port, settings.Vox.ComPort,
                                                               settings.Vox.BaudRate, CaptureCardOf(settings.Device));
  output->Open();
  return output;
}

// A rig over CAT takes the new state on its own thread: wait for it, a while.
bool WaitForState(const TKeyingOutput& output, TKeyingOutput::TState wanted) {
  constexpr auto kStep = std::chrono::milliseconds(20);
  constexpr int kSteps = 150;  // 3 s
  for (int i = 0; i < kSteps && output.State() != wanted; ++i) std::this_thread::sleep_for(kStep);
  return output.State() == wanted;
}

}  // namespace

int ReleasePtt(const TCommandLine& line) {
  TStatusLines status;
  TComPort port;
  try {
    std::unique_ptr<TKeyingOutput> output = OpenConfiguredOutput(line, port, status);
    status.Say("released: " + output->Describe());
    output->Close();
    return 0;
  } catch (const std::exception& error) {
    status.Say(std::string("keying output not available: ") + error.what());
    return 1;
  }
}

int TestPtt(const TCommandLine& line) {
  TStatusLines status;
  TComPort port;
  try {
    std::unique_ptr<TKeyingOutput> output = OpenConfiguredOutput(line, port, status);
    status.Say("open, idle: " + output->Describe());
    output->SetKeyed(true);
    const bool keyed = WaitForState(*output, TKeyingOutput::TState::kKeyed);
    if (keyed) {
      status.Say("keyed for " + std::to_string(line.TestPttSeconds) + " s: " + output->Describe());
      std::this_thread::sleep_for(std::chrono::seconds(line.TestPttSeconds));
    } else {
      status.Say("the output did not key: " + output->Failure());
    }
    output->SetKeyed(false);
    WaitForState(*output, TKeyingOutput::TState::kIdle);
    status.Say("released: " + output->Describe());
    output->Close();
    return keyed ? 0 : 1;
  } catch (const std::exception& error) {
    status.Say(std::string("keying output not available: ") + error.what());
    return 1;
  }
}

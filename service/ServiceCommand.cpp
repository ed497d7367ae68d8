#include "service/ServiceCommand.h"

#include <QCoreApplication>
#include <cstdio>
#include <chrono>
#include <exception>
#include <memory>
#include <stdexcept>
#include <thread>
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
#include "ptt/KeyingOutputFactory.h"
#include "service/TalmoService.h"
#include "settings/Config.h"
#include "settings/SettingsSource.h"
#include "settings/VoxSettings.h"

int RunHeadless(int argc, char** argv, const TCommandLine& line) {
  QCoreApplication app(argc, argv);
  // One program per settings file: a second one touches neither the port nor the file.
  TSingleInstance instance(ConfigFilePath(line.Params, WorkingDirectory()));
  const bool first = instance.Acquire();
  if (!instance.Notice().empty()) TStatusLines().Say(instance.Notice());
  if (!first) {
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
  TProcess::SetTeardown([&service, &captureRecovery] {
    captureRecovery.Stop();
    service.Stop();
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

namespace {

// The keying output the settings file names, opened, which puts it in its
// idle state. The file is only read. Throws when the file cannot be read or
// the output cannot open.
std::unique_ptr<TKeyingOutput> OpenConfiguredOutput(const TCommandLine& line, TComPort& port,
                                                    TStatusLines& status) {
  const TSettingsSource source = CheckSettingsSource(line.Params, WorkingDirectory());
  if (!source.Readable()) throw std::runtime_error(source.Problem);
  const std::string& iniFileName = source.Path;
  const TVoxSettings settings = ReadVoxSettings(iniFileName);
  const TIniFile iniFile(iniFileName);
  const TPttSettings ptt = ReadPttSettings(iniFile, [&status](const std::string& text) { status.Say(text); });
  std::unique_ptr<TKeyingOutput> output =
      MakeConfiguredOutput(ptt, port, settings.ComPort, settings.BaudRate, CaptureCardOf(ReadAudioDevice(iniFile)));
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

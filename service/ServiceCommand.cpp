#include "service/ServiceCommand.h"

#include <QCoreApplication>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "audio/SoundInput.h"
#include "platform/HeldSignals.h"
#include "platform/Process.h"
#include "platform/SignalPipe.h"
#include "platform/SingleInstance.h"
#include "ptt/KeyingOutputFactory.h"
#include "service/StatusLines.h"
#include "service/TalmoService.h"
#include "settings/ConfigPath.h"
#include "settings/SettingsSource.h"
#include "station/Station.h"
#include "web/StationControls.h"
#include "web/WebAccess.h"

int RunHeadless(int argc, char** argv, const TCommandLine& line) {
  QCoreApplication app(argc, argv);
  const TSettingsSource source = CheckSettingsSource(line.Params, WorkingDirectory());
  // One program per settings file: a second one touches neither the port nor the file.
  TSingleInstance instance(source.Path);
  const bool first = instance.Acquire();
  if (!instance.Notice().empty()) TStatusLines().Say(instance.Notice());
  if (!first) {
    std::fprintf(stderr, "TALMO is already running with %s\n", instance.File().c_str());
    return TSingleInstance::kAlreadyRunningStatus;
  }
  TStation station(std::make_unique<TSoundInput>());
  TTalmoService service(station);
  TProcess::SetTeardown([&service] { service.Stop(); });

  // A logout, a shutdown or systemctl stop ends the service the normal way.
  TSignalPipe signalPipe([&app](int) { app.quit(); });
  const int startStatus = service.Start(source, WorkingDirectory() + "TALMO.Log");
  if (startStatus != 0) TProcess::End(startStatus);
  // The web page and API, when [WEB] LISTEN or --web asks for them. A server
  // that cannot start as asked ends the service: it would run unseen.
  TDirectControls controls(station);
  TWebAccess web(station, controls);
  TStatusLines webStatus;
  if (const std::string refusal = web.Start(line.WebListen); !refusal.empty()) {
    webStatus.Say(refusal);
    TProcess::End(2);
  }
  if (web.Running()) webStatus.Say("web page at " + web.Url());
  app.exec();
  TProcess::RunTeardown();
  return 0;
}

namespace {

// The keying output the settings file names, opened, which puts it in its
// idle state. The file is only read. Throws when the file cannot be read or
// the output cannot open.
std::unique_ptr<TKeyingOutput> OpenConfiguredOutput(const TCommandLine& line, TComPort& port, TStatusLines& status) {
  const TSettingsSource source = CheckSettingsSource(line.Params, WorkingDirectory());
  if (!source.Readable()) throw std::runtime_error(source.Problem);
  const TStationSettings settings =
      ReadStationSettings(source.Path, [&status](const std::string& text) { status.Say(text); });
  std::unique_ptr<TKeyingOutput> output =
      MakeConfiguredOutput(settings.Ptt, port, settings.Vox.ComPort, settings.Vox.BaudRate, KeyingCardOf(settings));
  output->Open();
  return output;
}

// A rig over CAT takes the new state on its own thread: wait for it, a while.
// Waiting ends early when an ending signal comes, if `held` is given.
bool WaitForState(const TKeyingOutput& output, TKeyingOutput::TState wanted, THeldSignals* held = nullptr) {
  constexpr auto kStep = std::chrono::milliseconds(20);
  constexpr int kSteps = 150;  // 3 s
  for (int i = 0; i < kSteps && output.State() != wanted; ++i) {
    if (!held)
      std::this_thread::sleep_for(kStep);
    else if (held->Wait(kStep) != 0)
      break;
  }
  return output.State() == wanted;
}

std::string SignalName(int signal) {
  const char* name = sigabbrev_np(signal);
  return name ? std::string("SIG") + name : "signal " + std::to_string(signal);
}

}  // namespace

// A signal cannot cut the release short: it waits until the output is idle
// and closed, which is all this command does.
int ReleasePtt(const TCommandLine& line) {
  THeldSignals held;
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

// A signal while the output is keyed, or on the way there, ends the test at
// once: the output is released first, and the status is 1, as the test did
// not complete.
int TestPtt(const TCommandLine& line) {
  // Before the output opens: a CAT output's worker thread inherits the mask.
  THeldSignals held;
  TStatusLines status;
  TComPort port;
  try {
    std::unique_ptr<TKeyingOutput> output = OpenConfiguredOutput(line, port, status);
    status.Say("open, idle: " + output->Describe());
    bool keyed = false;
    if (held.Wait(std::chrono::milliseconds(0)) == 0) {
      output->SetKeyed(true);
      keyed = WaitForState(*output, TKeyingOutput::TState::kKeyed, &held);
      const bool interrupted = held.First() != 0;  // said once the output is released
      if (keyed && !interrupted) {
        status.Say("keyed for " + std::to_string(line.TestPttSeconds) + " s: " + output->Describe());
        held.Wait(std::chrono::seconds(line.TestPttSeconds));
      } else if (!interrupted) {
        status.Say("the output did not key: " + output->Failure());
      }
    }
    output->SetKeyed(false);
    WaitForState(*output, TKeyingOutput::TState::kIdle);
    if (held.First() != 0) status.Say(SignalName(held.First()) + ": the test did not complete");
    status.Say("released: " + output->Describe());
    output->Close();
    return keyed && held.First() == 0 ? 0 : 1;
  } catch (const std::exception& error) {
    status.Say(std::string("keying output not available: ") + error.what());
    return 1;
  }
}

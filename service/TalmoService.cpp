#include "service/TalmoService.h"

#include <exception>

#include "platform/IniFile.h"
#include "ptt/KeyingOutputFactory.h"
#include "ptt/SerialLinesOutput.h"
#include "settings/Config.h"
#include "settings/ConfigPath.h"
#include "settings/SettingsSource.h"
#include "settings/VoxSettings.h"

namespace {
constexpr DWORD kSampleRate = 44100;
constexpr unsigned kMsPerDelayStep = 20;
}  // namespace

TTalmoService::TTalmoService(TCaptureLibrary& bass, std::vector<std::string> params)
    : Output(std::make_unique<TSerialLinesOutput>(ComPort)),
      Vox(bass, *Output, *this),
      bass_(bass),
      params_(std::move(params)) {}

TTalmoService::~TTalmoService() { Stop(); }

int TTalmoService::Start() {
  status_.Say("TALMO starting without a window");
  const std::string workDir = WorkingDirectory();
  // Defaults in place of the user's settings would run a VOX that keys
  // nothing: a file that cannot be read ends the start.
  const TSettingsSource source = CheckSettingsSource(params_, workDir);
  iniFileName_ = source.Path;
  settingsReadable_ = source.Readable();
  if (!settingsReadable_) {
    status_.Say(source.Problem);
    return 1;
  }
  bass_.BASS_Init(-1, kSampleRate, 0, nullptr, nullptr);

  log_.FileName = workDir + "TALMO.Log";
  log_.Level = 1;
  const TVoxSettings settings = ReadVoxSettings(iniFileName_);
  traceEnabled_ = settings.TraceEnabled;
  log_.SetEnabled(traceEnabled_);
  gain_ = settings.Gain;
  delay_ = settings.Delay;
  WriteParameterBlock(log_, {iniFileName_, traceEnabled_, settings.ComPort, settings.BaudRate, gain_, delay_});
  const TIniFile iniFile(iniFileName_);
  ptt_ = ReadPttSettings(iniFile, [this](const std::string& text) { Report(text); });
  device_ = ReadAudioDevice(iniFile);
  Vox.Timeout.LimitSeconds = static_cast<unsigned>(ptt_.Timeout);
  status_.Say("settings read from " + iniFileName_ + ": threshold " + std::to_string(gain_) + ", hang time " +
              std::to_string(delay_ * kMsPerDelayStep) + " ms, trace " + (traceEnabled_ ? "on" : "off"));

  Vox.Log = &log_;
  Vox.Threshold = gain_;
  Vox.HangTimeMs = static_cast<unsigned>(delay_) * kMsPerDelayStep;
  OpenOutput(settings.ComPort, settings.BaudRate);
  Vox.LevelHistory.Clear();
  if (!StartCapture()) return 1;
  Vox.TxActive = false;
  Vox.TimerLED.SetEnabled(false);
  Vox.TimerLED.SetInterval(Vox.HangTimeMs);
  return 0;
}

void TTalmoService::Report(const std::string& text) {
  status_.Say(text);
  log_.Write(1, text);
}

void TTalmoService::OpenOutput(const std::string& portName, int baudRate) {
  std::unique_ptr<TKeyingOutput> made =
      MakeConfiguredOutput(ptt_, ComPort, portName, baudRate, CaptureCardOf(device_));
  Vox.SetOutput(*made);
  Output = std::move(made);
  try {
    Output->Open();
    status_.Say("keying output open: " + Output->Describe());
  } catch (const std::exception& error) {
    status_.Say("keying output not available, retrying every second: " + std::string(error.what()));
    Vox.OutputFailureReported();
  }
}

bool TTalmoService::StartCapture() {
  if (!bass_.BASS_RecordInit(-1)) {
    status_.Say("Can not initialize sound device");
    return false;
  }
  Vox.RecordChannel = bass_.BASS_RecordStart(kSampleRate, 1, 0, &RecordProc, nullptr);
  if (Vox.RecordChannel == 0) {
    status_.Say("Can not start recording");
    return false;
  }
  // A device chosen by name may be missing: the recovery says so and looks for it.
  if (device_.IsDefault() || bass_.BASS_ChannelIsActive(Vox.RecordChannel) == BASS_ACTIVE_PLAYING)
    status_.Say("capture started");
  else
    status_.Say("capture waiting for " + AudioDeviceValue(device_));
  return true;
}

int TTalmoService::Stop() {
  if (stopped_) return 0;
  stopped_ = true;
  Vox.Shutdown();
  int statusCode = 0;
  // A file that could not be read is the user's to mend, not to be written over.
  if (settingsReadable_) {
    try {
      std::vector<TIniEntry> more = PttSettingsEntries(ptt_);
      more.push_back(AudioDeviceSetting(device_));
      WriteSettings(iniFileName_, {ComPort.Port(), ComPort.BaudRate(), traceEnabled_, gain_, delay_}, more);
      status_.Say("settings written to " + iniFileName_);
    } catch (const std::exception& error) {
      status_.Say(error.what());
      statusCode = 1;
    }
  }
  Output->Close();
  ComPort.Close();
  bass_.BASS_Free();
  status_.Say("stopped");
  return statusCode;
}

void TTalmoService::Event(TVoxEvent event, const std::string& detail) {
  status_.Say(VoxEventText(event, detail));
}

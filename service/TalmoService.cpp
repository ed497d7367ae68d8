#include "service/TalmoService.h"

#include <exception>

namespace {
constexpr std::uint8_t kLogLevel = 1;
}  // namespace

TTalmoService::TTalmoService(TStation& station) : station_(station) { station_.AddListener(*this); }

TTalmoService::~TTalmoService() {
  Stop();
  station_.RemoveListener(*this);
}

int TTalmoService::Start(const TSettingsSource& source, const std::string& logFileName) {
  status_.Say("TALMO starting without a window");
  // Defaults in place of the user's settings would run a VOX that keys
  // nothing: a file that cannot be read ends the start.
  if (!source.Readable()) {
    status_.Say(source.Problem);
    return 1;
  }
  const std::string& iniFileName = source.Path;
  station_.SetCaptureReport([this](const std::string& text) { status_.Say(text); });
  station_.ReadSettings(source, logFileName, [this](const std::string& text) { status_.Say(text); });
  const TVoxSettings& vox = station_.Settings().Vox;
  status_.Say("settings read from " + iniFileName + ": threshold " + std::to_string(vox.Threshold) + ", hang time " +
              std::to_string(HangTimeOfDelay(vox.Delay)) + " ms, trace " + (vox.TraceEnabled ? "on" : "off"));
  // The level meter keys as the line above says; the speech detector by its margin.
  if (station_.DetectsSpeech()) {
    const TDetectorSettings& detector = station_.Settings().Detector;
    status_.Say("keyed by the speech detector: margin " + std::to_string(detector.MarginDb) + " dB, anti-VOX " +
                AudioOutputValue(detector.AntiVox));
  }
  status_.Say("audio to the radio: " + station_.PassThroughText());
  OpenOutput();
  const int status = StartCapture();
  // A sound output that did not start has said so already, and is looked for.
  if (status == 0 && station_.PassingAudio() && !station_.SoundOutputDown())
    status_.Say("sound output started: " + station_.PassThroughText());
  return status;
}

void TTalmoService::OpenOutput() {
  try {
    station_.OpenOutput();
    status_.Say("keying output open: " + station_.Output().Describe());
  } catch (const std::exception& error) {
    const std::string text = "keying output not available, retrying every second: " + std::string(error.what());
    status_.Say(text);
    station_.Log().Write(kLogLevel, text);
  }
}

int TTalmoService::StartCapture() {
  switch (station_.StartCapture()) {
    case TStation::TCaptureStart::kRecording: status_.Say("capture started"); return 0;
    case TStation::TCaptureStart::kWaiting:
      // The recovery says the device is missing and looks for it.
      status_.Say("capture waiting for " + AudioDeviceValue(station_.Settings().Device));
      return 0;
    case TStation::TCaptureStart::kNoSoundSystem: status_.Say("Can not initialize sound device"); return 1;
    case TStation::TCaptureStart::kCannotRecord: status_.Say("Can not start recording"); return 1;
  }
  return 1;
}

int TTalmoService::Stop() {
  if (stopped_) return 0;
  stopped_ = true;
  station_.StopKeying();
  int statusCode = 0;
  try {
    if (station_.Save()) status_.Say("settings written to " + station_.Settings().IniFileName);
  } catch (const std::exception& error) {
    status_.Say(error.what());
    statusCode = 1;
  }
  station_.Close();
  status_.Say("stopped");
  return statusCode;
}

void TTalmoService::VoxEvent(const TVoxEventRecord& record) {
  if (record.Event == TVoxEvent::kOutputChanged) return;
  status_.Say(VoxEventText(record.Event, record.Detail));
}

#include "station/Station.h"

#include <QSocketNotifier>
#include <algorithm>

#include "audio/CaptureRecovery.h"
#include "engine/Clock.h"
#include "ptt/KeyingOutputFactory.h"
#include "ptt/NoOutput.h"
#include "settings/Config.h"

namespace {
constexpr std::uint8_t kLogLevel = 1;
}  // namespace

TStation::TStation(std::unique_ptr<TAudioSource> source, TThreads threads)
    : threads_(threads), source_(std::move(source)), output_(std::make_unique<TNoOutput>()) {
  keying_ = std::make_unique<TKeyingDriver>(core_, *output_, &frontEndWakeup_);
  core_.SetWakeups(&frontEndWakeup_, &keying_->Wakeup(), nullptr);
  notifier_ = new QSocketNotifier(frontEndWakeup_.Descriptor(), QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, [this] {
    frontEndWakeup_.Clear();
    DeliverEvents();
  });
  recovery_ = std::make_unique<TCaptureRecovery>(
      TCaptureRecovery::TCapture{*source_, [this] { return core_.Steps(); }, [this] { return RestartCapture(); }},
      recoveryTimer_, [this](const std::string& line) {
        if (captureReport_) captureReport_(line);
      });
}

TStation::~TStation() {
  StopKeying();
  Close();
}

void TStation::ReadSettings(const TSettingsSource& source, const std::string& logFileName, const TReport& report) {
  const std::string& iniFileName = source.Path;
  settingsReadable_ = source.Readable();
  log_.FileName = logFileName;
  log_.Level = kLogLevel;
  settings_.IniFileName = iniFileName;
  settings_.Vox = ReadVoxSettings(iniFileName);
  log_.SetEnabled(settings_.Vox.TraceEnabled);
  core_.SetTracing(log_.Enabled());
  WriteParameterBlock(log_, {iniFileName, settings_.Vox.TraceEnabled, settings_.Vox.ComPort, settings_.Vox.BaudRate,
                             settings_.Vox.Gain, settings_.Vox.Delay});
  const TIniFile iniFile(iniFileName);
  settings_.Ptt = ReadPttSettings(iniFile, [this, &report](const std::string& text) {
    if (report) report(text);
    log_.Write(kLogLevel, text);
  });
  settings_.Device = ReadAudioDevice(iniFile);
  source_->SetDevice(settings_.Device);
  core_.SetThreshold(settings_.Vox.Gain);
  core_.SetHangTimeMs(HangTimeOfDelay(settings_.Vox.Delay));
  core_.SetTimeoutSeconds(static_cast<unsigned>(settings_.Ptt.Timeout));
}

void TStation::UseOutput(std::unique_ptr<TKeyingOutput> output) {
  keying_->Stop();
  output_->Close();
  keying_->SetOutput(*output);
  output_ = std::move(output);
}

void TStation::StartKeying() {
  if (threads_ == TThreads::kOwn) keying_->Start();
}

void TStation::OpenOutput() {
  std::unique_ptr<TKeyingOutput> made;
  try {
    made = MakeConfiguredOutput(settings_.Ptt, port_, settings_.Vox.ComPort, settings_.Vox.BaudRate,
                                CaptureCardOf(settings_.Device));
  } catch (...) {
    // No output to be had (CAT keying not installed): keying goes nowhere, and
    // the caller tells why. The keying thread still guards and tells.
    UseOutput(std::make_unique<TNoOutput>());
    StartKeying();
    throw;
  }
  OpenOutput(std::move(made));
}

void TStation::OpenOutput(std::unique_ptr<TKeyingOutput> output) {
  if (keyingStopped_) return;
  UseOutput(std::move(output));
  try {
    output_->Open();
  } catch (...) {
    keying_->FailureAlreadyTold();
    StartKeying();
    throw;
  }
  StartKeying();
}

void TStation::ApplyPttSettings(const TPttSettings& ptt) {
  settings_.Ptt = ptt;
  core_.SetTimeoutSeconds(static_cast<unsigned>(ptt.Timeout));
  OpenOutput();
}

TStation::TCaptureStart TStation::StartCapture() {
  if (threads_ == TThreads::kOwn) trace_.Start();
  if (!source_->Open()) return TCaptureStart::kNoSoundSystem;
  const bool named = !source_->Device().IsDefault();
  // The default input must be there at start-up; a device chosen by name may come later.
  if (!named && !source_->CanRecord()) return TCaptureStart::kNoSoundSystem;
  core_.StartRecording();
  const bool started = source_->Start(&TakeBlock, &core_);
  if (!started && !named) return TCaptureStart::kCannotRecord;
  recovery_->Start();
  return started ? TCaptureStart::kRecording : TCaptureStart::kWaiting;
}

void TStation::SetCaptureReport(TReport report) { captureReport_ = std::move(report); }

void TStation::TakeBlock(const float* samples, std::size_t count, void* core) {
  static_cast<TVoxCore*>(core)->TakeSamples(samples, count);
}

bool TStation::RestartCapture() {
  source_->Stop();
  core_.StartRecording();
  return source_->Start(&TakeBlock, &core_);
}

void TStation::SwitchDevice(const TAudioDevice& device) {
  settings_.Device = device;
  recovery_->SwitchDevice(device);
}

void TStation::SetGain(int position) {
  settings_.Vox.Gain = position;
  core_.SetThreshold(position);
}

void TStation::SetDelay(int position) {
  settings_.Vox.Delay = position;
  core_.SetHangTimeMs(HangTimeOfDelay(position));
}

void TStation::SetTraceEnabled(bool on) { settings_.Vox.TraceEnabled = on; }

void TStation::AddListener(TVoxListener& listener) { listeners_.push_back(&listener); }

void TStation::RemoveListener(TVoxListener& listener) {
  listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), &listener), listeners_.end());
}

void TStation::DeliverEvents() {
  TVoxCore::TStepEvent stepEvent;
  while (core_.NextEvent(stepEvent)) Tell({stepEvent.Event, stepEvent.Step, {}});
  TVoxEventRecord record;
  while (keying_->Take(record)) Tell(record);
}

void TStation::Service() {
  if (!keyingStopped_) keying_->Service(MonotonicNs());
  trace_.WriteWaiting();
  DeliverEvents();
}

void TStation::Tell(const TVoxEventRecord& record) {
  switch (record.Event) {
    case TVoxEvent::kKeyed:
    case TVoxEvent::kReleased:
    case TVoxEvent::kOutputChanged: break;  // the trace log has its step lines
    default: log_.Write(kLogLevel, VoxEventText(record.Event, record.Detail));
  }
  // A listener may remove itself (a window closing) while told.
  const std::vector<TVoxListener*> listeners = listeners_;
  for (TVoxListener* listener : listeners) listener->VoxEvent(record);
}

void TStation::StopKeying() {
  if (keyingStopped_) return;
  keyingStopped_ = true;
  core_.Shutdown();
  keying_->Stop();
}

bool TStation::Save() {
  // Never read (the start ended before), or said at start that it could not
  // be read: the user's file stays as it is.
  if (settings_.IniFileName.empty() || !settingsReadable_) return false;
  WriteSettings(settings_.IniFileName,
                {port_.Port(), port_.BaudRate(), settings_.Vox.TraceEnabled, settings_.Vox.Gain, settings_.Vox.Delay},
                MoreSettingsEntries(settings_));
  return true;
}

void TStation::Close() {
  if (closed_) return;
  closed_ = true;
  StopKeying();
  recovery_->Stop();
  source_->Stop();
  trace_.Stop();
  output_->Close();
  port_.Close();
  source_->Close();
}

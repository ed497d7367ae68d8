#include "station/Station.h"

#include <QSocketNotifier>
#include <algorithm>
#include <cmath>

#include "audio/CaptureRecovery.h"
#include "audio/OutputRecovery.h"
#include "audio/PortAudioSink.h"
#include "audio/SoundInput.h"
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
  // Always there: while the program only listens, no audio passes it and a
  // release has nothing to wait for.
  keying_->SetAudioGate(&gate_);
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
  toneTimer_.SetOnTimer([this] { WatchTestTone(); });
  antiVoxTimer_.SetOnTimer([this] { WatchAntiVox(); });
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
                             settings_.Vox.Threshold, settings_.Vox.Delay});
  const TIniFile iniFile(iniFileName);
  const auto tell = [this, &report](const std::string& text) {
    if (report) report(text);
    log_.Write(kLogLevel, text);
  };
  settings_.Ptt = ReadPttSettings(iniFile, tell);
  settings_.Device = ReadAudioDevice(iniFile);
  settings_.Web = ReadWebSettings(iniFile);
  settings_.PassThrough = ReadPassThroughSettings(iniFile, tell);
  settings_.Detector = ReadDetectorSettings(iniFile, tell);
  source_->SetDevice(settings_.Device);
  stats_.Open(StatsFilePath(iniFileName), [this](const std::string& text) { log_.Write(kLogLevel, text); });
  UsePassThrough();
  core_.SetThreshold(settings_.Vox.Threshold);
  core_.SetDetector(settings_.Detector.Detector);
  core_.SetMarginDb(settings_.Detector.MarginDb);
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
                                KeyingCardOf(settings_));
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
  // The way to the radio first: the capture's first samples may key it.
  if (PassingAudio()) StartSoundOutput();
  core_.StartRecording();
  const bool started = source_->Start(&TakeBlock, this);
  if (!started && !named) return TCaptureStart::kCannotRecord;
  recovery_->Start();
  captureStarted_ = true;
  StartAntiVox();
  return started ? TCaptureStart::kRecording : TCaptureStart::kWaiting;
}

void TStation::SetCaptureReport(TReport report) { captureReport_ = std::move(report); }

void TStation::SetAntiVoxSource(std::unique_ptr<TAudioSource> source) { antiVoxSource_ = std::move(source); }

// Only the speech detector takes the anti-VOX's level.
void TStation::StartAntiVox() {
  const TDetectorSettings& detector = settings_.Detector;
  if (!detector.AntiVox || detector.Detector != TDetector::kSpeech) return;
  if (!antiVoxSource_) antiVoxSource_ = std::make_unique<TSoundInput>();
  antiVoxSource_->SetDevice(*detector.AntiVox);
  antiVoxTimer_.SetEnabled(true);
  WatchAntiVox();
}

bool TStation::AntiVoxRecording() {
  return antiVoxSource_ && antiVoxSource_->State() == TAudioSource::TState::kRunning;
}

// A source that is not recording is silent to the meter, and tried again;
// that it cannot record is told once until it records.
void TStation::WatchAntiVox() {
  if (AntiVoxRecording() || keyingStopped_) return;
  antiVoxSource_->Stop();
  antiVox_.Restart();
  if (antiVoxSource_->Open() && antiVoxSource_->Start(&TAntiVoxMeter::TakeBlock, &antiVox_)) {
    antiVoxTold_ = false;
    return;
  }
  if (antiVoxTold_) return;
  antiVoxTold_ = true;
  const std::string line = "Anti-VOX: " + AudioDeviceValue(antiVoxSource_->Device()) +
                           " cannot be recorded; the speech detector keys without it";
  log_.Write(kLogLevel, line);
  if (captureReport_) captureReport_(line);
}

// The capture's thread: the core steps on the block, and the delay line
// learns how far the ring reaches and when that was.
void TStation::TakeBlock(const float* samples, std::size_t count, void* station) {
  auto* self = static_cast<TStation*>(station);
  const std::int64_t now = MonotonicNs();
  self->core_.TakeSamples(samples, count, now);
  // The source's latency as it stands now: a sound server tells it once the
  // stream has run a while, and may change it.
  self->line_.NoteCaptured(self->core_.Samples().Written(), now, self->source_->LatencyNs());
}

bool TStation::RestartCapture() {
  source_->Stop();
  core_.StartRecording();
  line_.CaptureRestarted();
  const bool started = source_->Start(&TakeBlock, this);
  captureRestarts_ += started;
  return started;
}

void TStation::SetSink(std::unique_ptr<TAudioSink> sink) { sink_ = std::move(sink); }

void TStation::UsePassThrough() {
  const TPassThroughSettings& pass = settings_.PassThrough;
  core_.SetPassThrough(pass.Output.has_value(), static_cast<unsigned>(pass.LeadMs));
  line_.SetLeadMs(static_cast<unsigned>(pass.LeadMs));
  line_.SetLevelDb(pass.LevelDb);
}

// The sound output is watched from here on: one that does not start is told
// once and looked for, and keying waits for it.
bool TStation::StartSoundOutput() {
  if (!sink_) sink_ = std::make_unique<TPortAudioSink>();
  sink_->SetDevice(*settings_.PassThrough.Output);
  if (!outputRecovery_) {
    outputRecovery_ = std::make_unique<TOutputRecovery>(
        TOutputRecovery::TOutput{*sink_, [this] { return line_.Blocks(); }, [this] { return RestartSoundOutput(); }},
        outputTimer_,
        [this](const std::string& line) {
          Tell({outputRecovery_->Down() ? TVoxEvent::kSinkLost : TVoxEvent::kSinkBack, 0, line});
        },
        [this](bool down, const std::string&) { core_.SetAudioOutputDown(down); });
  }
  line_.Restart();
  const bool started = sink_->Open() && sink_->Start(&TDelayLine::FillBlock, &line_);
  outputRecovery_->Start(started);
  return started;
}

bool TStation::RestartSoundOutput() {
  sink_->Stop();
  line_.Restart();
  return sink_->Open() && sink_->Start(&TDelayLine::FillBlock, &line_);
}

// A new lead or level is taken by the running output (the delay line pulls
// to the new lead); another output is opened afresh.
void TStation::ApplyPassThrough(const TPassThroughSettings& passThrough) {
  const bool sameOutput = passThrough.Output == settings_.PassThrough.Output;
  settings_.PassThrough = passThrough;
  UsePassThrough();
  if (sameOutput) return;
  StopTestTone();
  if (outputRecovery_) outputRecovery_->Stop();
  if (sink_) sink_->Stop();
  core_.SetAudioOutputDown(false);
  if (captureStarted_ && PassingAudio() && !keyingStopped_) StartSoundOutput();
}

bool TStation::SoundOutputDown() const { return PassingAudio() && outputRecovery_ && outputRecovery_->Down(); }

std::string TStation::SoundOutputWhy() const { return SoundOutputDown() ? outputRecovery_->Why() : std::string(); }

std::string TStation::PassThroughText() const {
  const TPassThroughSettings& pass = settings_.PassThrough;
  if (!pass.Output) return kNoAudioOutput;
  return AudioDeviceValue(*pass.Output) + ", lead " + std::to_string(pass.LeadMs) + " ms, level " +
         std::to_string(pass.LevelDb) + " dB";
}

bool TStation::StartTestTone(std::string* why) {
  const auto refuse = [why](const std::string& text) {
    if (why) *why = text;
    return false;
  };
  if (!PassingAudio()) return refuse("No sound output: the audio goes nowhere");
  if (SoundOutputDown()) return refuse(SoundOutputWhy());
  if (core_.AudioOutputDown()) return refuse("The sound output to the radio is not available");
  if (keyingStopped_ || core_.IsShutDown()) return refuse("Keying has stopped");
  if (core_.LockedOut()) return refuse("Transmit time-out: waiting for quiet");
  if (core_.ReleasingAtOnce()) return refuse(core_.Muted() ? "Muted" : "Keying is inhibited");
  // The tone counts its samples only while the radio is keyed and hears it.
  const unsigned timeoutMs = core_.TimeoutSeconds() * 1000;
  const unsigned toneMs = timeoutMs > 0 ? std::min(kTestToneMs, timeoutMs) : kTestToneMs;
  line_.PlayTone(std::size_t(toneMs) * TVoxCore::kSampleRate / 1000);
  keying_->Hold(true);
  tonePlaying_ = true;
  // Should the output never take the key, the tone gives up a second later.
  toneEndNs_ = MonotonicNs() + (std::int64_t(toneMs) + 1000) * 1'000'000;
  toneTimer_.SetEnabled(true);
  return true;
}

void TStation::StopTestTone() {
  if (!tonePlaying_) return;
  tonePlaying_ = false;
  toneTimer_.SetEnabled(false);
  line_.PlayTone(0);
  keying_->Hold(false);  // the keying thread releases once the tone already sent has been heard
}

// The tone ends when it has been played, or as soon as keying is held off.
void TStation::WatchTestTone() {
  if (!line_.TonePlaying() || core_.ReleasingAtOnce() || core_.LockedOut() || MonotonicNs() >= toneEndNs_)
    StopTestTone();
}

bool TStation::CaptureDown() const { return recovery_->CaptureDown(); }

void TStation::SwitchDevice(const TAudioDevice& device) {
  settings_.Device = device;
  recovery_->SwitchDevice(device);
}

void TStation::SetThreshold(int position) {
  settings_.Vox.Threshold = position;
  core_.SetThreshold(position);
}

void TStation::SetMargin(int marginDb) {
  settings_.Detector.MarginDb = marginDb;
  core_.SetMarginDb(marginDb);
}

void TStation::SetGainPosition(int position) {
  if (DetectsSpeech())
    SetMargin(position);
  else
    SetThreshold(position);
}

int TStation::GainPosition() const { return DetectsSpeech() ? core_.MarginDb() : core_.Threshold(); }

int TStation::GainBand() const {
  if (!DetectsSpeech()) return core_.Level();
  return std::max(0, int(std::lround(core_.BandDb() - core_.FloorDb())));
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
  // Counted before the listeners hear of it, so a release shows in the day's totals at once.
  stats_.Take(record, core_.Steps(), core_.HangTimeMs());
  // A listener may remove itself (a window closing) while told.
  const std::vector<TVoxListener*> listeners = listeners_;
  for (TVoxListener* listener : listeners) listener->VoxEvent(record);
}

void TStation::StopKeying() {
  if (keyingStopped_) return;
  keyingStopped_ = true;
  tonePlaying_ = false;
  toneTimer_.SetEnabled(false);
  core_.Shutdown();
  keying_->Stop();
  stats_.Finish(core_.Steps(), core_.HangTimeMs());  // a transmission cut short by the end counts
}

bool TStation::Save() {
  // Never read (the start ended before), or said at start that it could not
  // be read: the user's file stays as it is.
  if (settings_.IniFileName.empty() || !settingsReadable_) return false;
  WriteSettings(
      settings_.IniFileName,
      {port_.Port(), port_.BaudRate(), settings_.Vox.TraceEnabled, settings_.Vox.Threshold, settings_.Vox.Delay},
      MoreSettingsEntries(settings_));
  return true;
}

void TStation::Close() {
  if (closed_) return;
  closed_ = true;
  StopKeying();
  recovery_->Stop();
  source_->Stop();
  antiVoxTimer_.SetEnabled(false);
  if (antiVoxSource_) antiVoxSource_->Close();
  if (outputRecovery_) outputRecovery_->Stop();
  if (sink_) sink_->Close();
  trace_.Stop();
  output_->Close();
  port_.Close();
  source_->Close();
}

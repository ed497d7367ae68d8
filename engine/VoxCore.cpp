#include "engine/VoxCore.h"

#include <algorithm>

#include "settings/Log.h"

namespace {
constexpr std::uint8_t kTraceLevel = 1;
}  // namespace

TVoxCore::TVoxCore(TCaptureLibrary& bass, TKeyingOutput& output, TVoxListener& listener)
    : Timeout({[this] { Announce(TVoxEvent::kTimeoutWarning); }, [this] { TimeOut(); },
               [this] { Announce(TVoxEvent::kLockoutEnded); }}),
      bass_(bass),
      output_(&output),
      listener_(listener) {
  TimerSound.SetOnTimer([this] { TimerSoundTimer(); });
  TimerLED.SetOnTimer([this] { TimerLEDTimer(); });
  timerRetry_.SetOnTimer([this] {
    output_->Retry();
    WatchOutput();
  });
}

void TVoxCore::TimerSoundTimer() {
  if (bass_.BASS_ChannelIsActive(RecordChannel) != BASS_ACTIVE_PLAYING) return;

  TFFTBlock buffer{};  // a fetch that fails leaves silence, not stack garbage
  bass_.BASS_ChannelGetData(RecordChannel, buffer.data(), BASS_DATA_FFT1024);
  listener_.SpectrumFetched(buffer);
  if (Log) Log->Write(kTraceLevel, "-------");

  const std::int32_t level = LevelHistory.Smooth(TickLevel(buffer, BinStep));
  listener_.LevelMeasured(level);
  const bool loud = level >= Threshold;
  if (Timeout.LockedOut()) {
    Timeout.LevelWhileLockedOut(loud);
  } else if (!muted_ && loud && !shutDown_) {
    SquelchOn();
  }
  // A rig over CAT changes state on its own thread: look at it once a tick.
  WatchOutput();

  // The values it already holds: the tick schedule stays as it is.
  TimerSound.SetEnabled(true);
  TimerSound.SetInterval(kSoundTickMs);
}

void TVoxCore::SquelchOn() {
  if (shutDown_) return;
  // Disable, then enable: a full period from now even when the interval is unchanged.
  TimerLED.SetEnabled(false);
  TimerLED.SetInterval(HangTimeMs);
  TimerLED.SetEnabled(true);
  const bool wasActive = TxActive;
  TxActive = true;
  if (!wasActive) {
    Timeout.KeyStarted();
    Announce(TVoxEvent::kKeyed);
  }
  listener_.SquelchChanged(true);
  DriveOutput(true);
}

void TVoxCore::SquelchOff() {
  TimerLED.SetInterval(0);
  TimerLED.SetEnabled(false);
  const bool wasActive = TxActive;
  TxActive = false;
  if (wasActive) {
    Timeout.KeyEnded();
    Announce(TVoxEvent::kReleased);
  }
  listener_.SquelchChanged(false);
  DriveOutput(false);
}

void TVoxCore::TimeOut() {
  Announce(TVoxEvent::kTimedOut);
  SquelchOff();  // at once, without the hang time
}

void TVoxCore::SetMuted(bool muted) {
  muted_ = muted;
  if (muted) Timeout.ClearLockout();
}

void TVoxCore::Shutdown() {
  shutDown_ = true;
  TimerSound.SetEnabled(false);
  timerRetry_.SetEnabled(false);
  Timeout.Stop();
  TimerLED.SetInterval(0);
  TimerLED.SetEnabled(false);
  TxActive = false;
  listener_.SquelchChanged(false);
  DriveOutput(false);
}

void TVoxCore::SetOutput(TKeyingOutput& output) {
  output_ = &output;
  failed_ = false;
  timerRetry_.SetEnabled(false);
  DriveOutput(TxActive);
}

void TVoxCore::OutputFailureReported() {
  if (output_->State() != TKeyingOutput::TState::kUnavailable || output_->Failure().empty()) return;
  failed_ = true;
  timerRetry_.SetEnabled(true);
}

void TVoxCore::DriveOutput(bool keyed) {
  output_->SetKeyed(keyed);
  WatchOutput();
}

// A failure is reported once and retried in the background until the output
// works again, which is reported once too. A port that was never open has no
// failure to report: keying just has nowhere to go.
void TVoxCore::WatchOutput() {
  const TKeyingOutput::TState state = output_->State();
  if (state == TKeyingOutput::TState::kUnavailable) {
    if (!failed_) {
      const std::string reason = output_->Failure();
      if (!reason.empty()) {
        failed_ = true;
        timerRetry_.SetEnabled(true);
        Announce(TVoxEvent::kOutputFailed, reason);
      }
    }
  } else if (failed_) {
    failed_ = false;
    timerRetry_.SetEnabled(false);
    Announce(TVoxEvent::kOutputBack, output_->Describe());
  }
  if (state != lastState_) {
    lastState_ = state;
    listener_.OutputChanged();
  }
}

void TVoxCore::Announce(TVoxEvent event, const std::string& detail) {
  switch (event) {
    case TVoxEvent::kKeyed:
    case TVoxEvent::kReleased: break;  // the trace log has its tick lines
    default:
      if (Log) Log->Write(kTraceLevel, VoxEventText(event, detail));
  }
  listener_.Event(event, detail);
}

std::string VoxEventText(TVoxEvent event, const std::string& detail) {
  switch (event) {
    case TVoxEvent::kKeyed: return "keyed";
    case TVoxEvent::kReleased: return "released";
    case TVoxEvent::kTimeoutWarning: return "Transmit time-out in 15 s";
    case TVoxEvent::kTimedOut: return "Transmit time-out: output dropped, waiting for quiet";
    case TVoxEvent::kLockoutEnded: return "Transmit time-out over: keying again";
    case TVoxEvent::kOutputFailed: return "Keying output failed: " + detail;
    case TVoxEvent::kOutputBack: return "Keying output back: " + detail;
  }
  return {};
}

/*
 * Runs a state machine over the capture channel, driven by the timer. Recording checks the
 * channel's activity, Stalled waits for it to play or end, Down retries Reopen, and Idle does
 * nothing. Start, SwitchDevice and each check set state_ and then call Schedule, which picks the
 * interval and enables the timer unless Idle. Lose and Recover tell a line only when the capture
 * changes between up and down, so each fault is reported once.
 */
#include "engine/CaptureRecovery.h"

#include "engine/PortAudioCapture.h"
#include "platform/Timer.h"

namespace {
constexpr const char* kEnded = "the sound input ended";
constexpr const char* kSilent = "no sound arrives";
constexpr const char* kNotOpened = "the sound input can not be opened";
}  // namespace

TCaptureRecovery::TCaptureRecovery(TPortAudioCapture& capture, TTimer& timer, TReport report)
    : capture_(capture), timer_(timer), report_(std::move(report)) {
  timer_.SetEnabled(false);
  timer_.SetOnTimer([this] { OnTimer(); });
}

TCaptureRecovery::~TCaptureRecovery() {
  timer_.SetEnabled(false);
  timer_.SetOnTimer(nullptr);
}

std::string TCaptureRecovery::LostLine(const TAudioDevice& device, const std::string& reason) {
  if (device.IsDefault()) return "Capture stopped: " + reason;
  return "Sound device " + AudioDeviceValue(device) + " not available";
}

std::string TCaptureRecovery::BackLine(const TAudioDevice& device) {
  if (device.IsDefault()) return "Capture is back";
  return "Sound device " + AudioDeviceValue(device) + " is back";
}

void TCaptureRecovery::Start() {
  stalledChecks_ = 0;
  // Channel 0 means start-up opened no channel: the timer is disabled and nothing is watched.
  if (capture_.Channel() == 0) {
    Stop();
    return;
  }
  state_ = TState::Recording;
  // A channel already stopped at start never recorded, so Lose tells it at once and begins
  // retrying.
  if (capture_.BASS_ChannelIsActive(capture_.Channel()) == BASS_ACTIVE_STOPPED)
    Lose(kNotOpened);
  else
    Schedule();
}

void TCaptureRecovery::SwitchDevice(const TAudioDevice& device) {
  capture_.SelectDevice(device);
  // With no channel yet, only the selection changes.
  if (capture_.Channel() == 0) return;  // the next start records from it
  // A fault of the old device is forgotten: what counts now is the new one.
  state_ = TState::Recording;
  stalledChecks_ = 0;
  if (capture_.Reopen())
    Schedule();
  else
    Lose(kNotOpened);
}

void TCaptureRecovery::Stop() {
  state_ = TState::Idle;
  timer_.SetEnabled(false);
}

void TCaptureRecovery::OnTimer() {
  switch (state_) {
    case TState::Recording: CheckRecording(); break;
    case TState::Stalled: CheckStalled(); break;
    case TState::Down: TryReopen(); break;
    case TState::Idle: break;
  }
}

void TCaptureRecovery::CheckRecording() {
  switch (capture_.BASS_ChannelIsActive(capture_.Channel())) {
    case BASS_ACTIVE_PLAYING: stalledChecks_ = 0; return;
    case BASS_ACTIVE_STALLED:
      // PLAYING resets the count, so only three stalled checks in a row, about three seconds at
      // kCheckMs, move to Stalled.
      if (++stalledChecks_ < kStallChecks) return;
      state_ = TState::Stalled;
      Schedule();
      Tell(LostLine(capture_.SelectedDevice(), kSilent));
      return;
    default:
      // Any state other than playing or stalled means the stream ended; it is reopened at once,
      // without waiting for the next tick.
      if (!capture_.Reopen()) {
        Lose(kEnded);
        return;
      }
      // Back at once; still worth telling, as it broke the recording.
      stalledChecks_ = 0;
      Tell(LostLine(capture_.SelectedDevice(), kEnded));
      Tell(BackLine(capture_.SelectedDevice()));
  }
}

void TCaptureRecovery::CheckStalled() {
  switch (capture_.BASS_ChannelIsActive(capture_.Channel())) {
    case BASS_ACTIVE_PLAYING: Recover(); return;
    case BASS_ACTIVE_STALLED: return;
    default: TryReopen();  // it has ended: now it can be closed without waiting
  }
}

void TCaptureRecovery::TryReopen() {
  if (capture_.Reopen())
    Recover();
  else
    Lose(kNotOpened);
}

void TCaptureRecovery::Recover() {
  // CaptureDown is read before state_ changes, so it tells whether the capture was down until now.
  const bool told = CaptureDown();
  state_ = TState::Recording;
  stalledChecks_ = 0;
  Schedule();
  if (told) Tell(BackLine(capture_.SelectedDevice()));
}

void TCaptureRecovery::Lose(const std::string& reason) {
  const bool told = CaptureDown();
  state_ = TState::Down;
  Schedule();
  // Each failed retry while Down calls Lose again, but silently, because the fault was already
  // told.
  if (!told) Tell(LostLine(capture_.SelectedDevice(), reason));
}

// The state is settled before anything is told: a report may show a modal
// box, inside which the timer goes on ticking.
void TCaptureRecovery::Schedule() {
  // For example, Down with a PULSE: device waits 2000 ms; Down with the default device, or any
  // other state, waits 1000 ms.
  const bool lookingForNamedDevice = state_ == TState::Down && !capture_.SelectedDevice().IsDefault();
  timer_.SetInterval(lookingForNamedDevice ? kMissingDeviceMs : kCheckMs);
  timer_.SetEnabled(state_ != TState::Idle);
}

void TCaptureRecovery::Tell(const std::string& line) {
  // With an empty report, lines are dropped.
  if (report_) report_(line);
}

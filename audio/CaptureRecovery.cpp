/*
 * Watches a capture with one timer whose ticks dispatch on the state: Recording checks that steps
 * keep arriving, Stalled waits for the stream to end or flow again, Down keeps reopening, and Idle
 * does nothing. Whether a line is told rests on CaptureDown, read before the state changes, so a
 * fault is told on leaving Recording and the return on coming back. Schedule reads the new state
 * to set the interval and enable the timer, so it follows each change.
 */
#include "audio/CaptureRecovery.h"

#include "platform/Timer.h"

namespace {
constexpr const char* kEnded = "the sound input ended";
constexpr const char* kSilent = "no sound arrives";
constexpr const char* kNotOpened = "the sound input can not be opened";
}  // namespace

TCaptureRecovery::TCaptureRecovery(TCapture capture, TTimer& timer, TReport report)
    : capture_(std::move(capture)), timer_(timer), report_(std::move(report)) {
  timer_.SetEnabled(false);
  timer_.SetOnTimer([this] { OnTimer(); });
}

TCaptureRecovery::~TCaptureRecovery() {
  timer_.SetEnabled(false);
  // The callback captures this; clearing it leaves the timer no call into a destroyed recovery.
  timer_.SetOnTimer(nullptr);
}

std::string TCaptureRecovery::LostLine(const TAudioDevice& device, const std::string& reason) {
  // With reason kSilent, the default device gives "Capture stopped: no sound arrives"; a named
  // device gives the same line whatever the reason.
  if (device.IsDefault()) return "Capture stopped: " + reason;
  return "Sound device " + AudioDeviceValue(device) + " not available";
}

std::string TCaptureRecovery::BackLine(const TAudioDevice& device) {
  if (device.IsDefault()) return "Capture is back";
  return "Sound device " + AudioDeviceValue(device) + " is back";
}

void TCaptureRecovery::Start() {
  stalledChecks_ = 0;
  stepsSeen_ = capture_.Steps();
  state_ = TState::Recording;
  if (capture_.Source.State() != TAudioSource::TState::kRunning)
    Lose(kNotOpened);
  else
    Schedule();
}

void TCaptureRecovery::SwitchDevice(const TAudioDevice& device) {
  capture_.Source.SetDevice(device);
  if (state_ == TState::Idle) return;  // the next start records from it
  // A fault of the old device is forgotten: what counts now is the new one.
  state_ = TState::Recording;
  stalledChecks_ = 0;
  stepsSeen_ = capture_.Steps();
  // The state is already Recording here, so a failure is told for the new device even when the old
  // device's fault was told.
  if (capture_.Restart())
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

bool TCaptureRecovery::StepsCame() {
  const std::uint64_t steps = capture_.Steps();
  // The baseline moves on every call, so each check sees only the steps of its own interval.
  const bool came = steps != stepsSeen_;
  stepsSeen_ = steps;
  return came;
}

void TCaptureRecovery::CheckRecording() {
  if (capture_.Source.State() == TAudioSource::TState::kRunning) {
    if (StepsCame()) {
      stalledChecks_ = 0;
      return;
    }
    // With kStallChecks at 3 and ticks of 1000 ms, the counter goes 1, 2, 3, so the third silent
    // check in a row (about three seconds) turns it Stalled.
    if (++stalledChecks_ < kStallChecks) return;
    state_ = TState::Stalled;
    Schedule();
    Tell(LostLine(capture_.Source.Device(), kSilent));
    return;
  }
  if (!capture_.Restart()) {
    Lose(kEnded);
    return;
  }
  // Back at once; still worth telling, as it broke the recording.
  stalledChecks_ = 0;
  // The state stays Recording and the timer keeps its interval, so no Schedule is needed; the new
  // baseline keeps the old stream's steps from counting.
  stepsSeen_ = capture_.Steps();
  Tell(LostLine(capture_.Source.Device(), kEnded));
  Tell(BackLine(capture_.Source.Device()));
}

void TCaptureRecovery::CheckStalled() {
  if (capture_.Source.State() != TAudioSource::TState::kRunning)
    TryReopen();  // it has ended: now it can be closed without waiting
  else if (StepsCame())
    Recover();
}

void TCaptureRecovery::TryReopen() {
  stepsSeen_ = capture_.Steps();
  if (capture_.Restart())
    Recover();
  else
    Lose(kNotOpened);
}

void TCaptureRecovery::Recover() {
  // Read before the state changes: true only when coming back from Down or Stalled.
  const bool told = CaptureDown();
  state_ = TState::Recording;
  stalledChecks_ = 0;
  Schedule();
  if (told) Tell(BackLine(capture_.Source.Device()));
}

void TCaptureRecovery::Lose(const std::string& reason) {
  // A reopen that fails again while Down finds told true, so the fault is not told twice.
  const bool told = CaptureDown();
  state_ = TState::Down;
  Schedule();
  if (!told) Tell(LostLine(capture_.Source.Device(), reason));
}

// The state is settled before anything is told: a report may show a modal
// box, inside which the timer goes on ticking.
void TCaptureRecovery::Schedule() {
  // A named device that is Down is looked for every 2000 ms; the default device, or a Stalled one,
  // is checked every 1000 ms.
  const bool lookingForNamedDevice = state_ == TState::Down && !capture_.Source.Device().IsDefault();
  timer_.SetInterval(lookingForNamedDevice ? kMissingDeviceMs : kCheckMs);
  timer_.SetEnabled(state_ != TState::Idle);
}

void TCaptureRecovery::Tell(const std::string& line) {
  if (report_) report_(line);
}

/*
 * Follows the capture's recovery with two changes. Lose takes the state to enter, so both Stalled
 * and Down go through it, and the first entry from Playing stores why_, holds the VOX and reports.
 * Recover undoes both, but only when the output had been down.
 */
#include "audio/OutputRecovery.h"

#include "platform/Timer.h"

namespace {
constexpr const char* kEnded = "the sound output ended";
constexpr const char* kSilent = "the sound output asks for no audio";
constexpr const char* kNotOpened = "the sound output can not be opened";
}  // namespace

TOutputRecovery::TOutputRecovery(TOutput output, TTimer& timer, TReport report, THold hold)
    : output_(std::move(output)), timer_(timer), report_(std::move(report)), hold_(std::move(hold)) {
  timer_.SetEnabled(false);
  timer_.SetOnTimer([this] { OnTimer(); });
}

TOutputRecovery::~TOutputRecovery() {
  timer_.SetEnabled(false);
  timer_.SetOnTimer(nullptr);
}

std::string TOutputRecovery::LostLine(const TAudioDevice& device, const std::string& reason) {
  if (device.IsDefault()) return "Sound output stopped: " + reason;
  return "Sound output " + AudioDeviceValue(device) + " not available";
}

std::string TOutputRecovery::BackLine(const TAudioDevice& device) {
  if (device.IsDefault()) return "Sound output is back";
  return "Sound output " + AudioDeviceValue(device) + " is back";
}

void TOutputRecovery::Start(bool started) {
  stalledChecks_ = 0;
  blocksSeen_ = output_.Blocks();
  state_ = TState::Playing;
  // Start(false) sets Playing first, so Lose finds the output not down and tells it.
  if (started)
    Schedule();
  else
    Lose(TState::Down, kNotOpened);
}

void TOutputRecovery::Stop() {
  state_ = TState::Idle;
  timer_.SetEnabled(false);
}

void TOutputRecovery::OnTimer() {
  switch (state_) {
    case TState::Playing: CheckPlaying(); break;
    case TState::Stalled:
      if (output_.Sink.State() != TAudioSink::TState::kRunning)
        TryReopen();  // it has ended: now it can be closed without waiting
      else if (BlocksCame())
        Recover();
      break;
    case TState::Down: TryReopen(); break;
    case TState::Idle: break;
  }
}

bool TOutputRecovery::BlocksCame() {
  const std::uint64_t blocks = output_.Blocks();
  const bool came = blocks != blocksSeen_;
  blocksSeen_ = blocks;
  return came;
}

void TOutputRecovery::CheckPlaying() {
  if (output_.Sink.State() == TAudioSink::TState::kRunning) {
    if (BlocksCame()) {
      stalledChecks_ = 0;
      return;
    }
    // The third check in a row with no blocks, about three seconds, enters Stalled.
    if (++stalledChecks_ >= kStallChecks) Lose(TState::Stalled, kSilent);
    return;
  }
  // Ended: reopened at once if it can be; told either way, as it broke the audio.
  Lose(TState::Down, kEnded);
  // Lose has told and held already, so a reopen that works tells the return at once, and one that
  // fails adds no line.
  TryReopen();
}

void TOutputRecovery::TryReopen() {
  // The baseline is taken before the restart, so only the reopened stream's blocks count.
  blocksSeen_ = output_.Blocks();
  if (output_.Restart())
    Recover();
  else
    Lose(TState::Down, kNotOpened);
}

void TOutputRecovery::Recover() {
  const bool told = Down();
  state_ = TState::Playing;
  stalledChecks_ = 0;
  why_.clear();
  Schedule();
  if (!told) return;
  // Released only when it had been down, with an empty why.
  if (hold_) hold_(false, {});
  if (report_) report_(BackLine(output_.Sink.Device()));
}

// The state is settled before anything is told: a report may show a box,
// inside which the timer goes on ticking.
void TOutputRecovery::Lose(TState state, const std::string& reason) {
  const bool told = Down();
  state_ = state;
  Schedule();
  // A Stalled output that ends and fails to reopen moves to Down here, but it keeps the silent
  // line in why_ and adds no hold.
  if (told) return;
  // Set before the hold and the report, so Why gives the new line while either runs.
  why_ = LostLine(output_.Sink.Device(), reason);
  if (hold_) hold_(true, why_);
  if (report_) report_(why_);
}

void TOutputRecovery::Schedule() {
  const bool lookingForNamedDevice = state_ == TState::Down && !output_.Sink.Device().IsDefault();
  timer_.SetInterval(lookingForNamedDevice ? kMissingDeviceMs : kCheckMs);
  timer_.SetEnabled(state_ != TState::Idle);
}

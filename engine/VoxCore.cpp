#include "engine/VoxCore.h"

#include <algorithm>

#include "engine/Clock.h"
#include "engine/Wakeup.h"

TVoxCore::TVoxCore() = default;

void TVoxCore::SetWakeups(TWakeup* frontEnd, TWakeup* keying, TWakeup* trace) noexcept {
  wakeFrontEnd_ = frontEnd;
  wakeKeying_ = keying;
  wakeTrace_ = trace;
}

void TVoxCore::StartRecording() noexcept {
  recordingStart_ = ring_.Written();
  nextStepEnd_ = recordingStart_ + kStepSamples;
  speech_.Reset();
}

void TVoxCore::TakeSamples(const float* samples, std::size_t count) noexcept {
  TakeSamples(samples, count, MonotonicNs());
}

void TVoxCore::TakeSamples(const float* samples, std::size_t count, std::int64_t nowNs) noexcept {
  ring_.Write(samples, count);
  const std::uint64_t written = ring_.Written();
  while (written >= nextStepEnd_) {
    // The newest 1024 samples of this step; before the recording began, silence.
    const std::uint64_t frameStart =
        nextStepEnd_ >= TSpectrumAnalyzer::kFrameSize ? nextStepEnd_ - TSpectrumAnalyzer::kFrameSize : 0;
    const std::uint64_t firstHeard = std::max(frameStart, recordingStart_);
    const std::size_t silent = static_cast<std::size_t>(firstHeard - frameStart) +
                               (TSpectrumAnalyzer::kFrameSize - static_cast<std::size_t>(nextStepEnd_ - frameStart));
    std::fill_n(frame_.begin(), silent, 0.0f);
    if (!ring_.Read(firstHeard, frame_.data() + silent, TSpectrumAnalyzer::kFrameSize - silent))
      frame_.fill(0.0f);  // a block larger than the ring: what it pushed out is gone
    analyzer_.Analyze(frame_.data(), spectrum_);
    Step(spectrum_, nowNs);
    nextStepEnd_ += kStepSamples;
  }
}

void TVoxCore::Step(const TFFTBlock& spectrum) noexcept { Step(spectrum, MonotonicNs()); }

void TVoxCore::Step(const TFFTBlock& spectrum, std::int64_t now) noexcept {
  steps_.fetch_add(1, std::memory_order_relaxed);
  demand_.LastStepNs.store(now, std::memory_order_relaxed);
  if (tracing_.load(std::memory_order_relaxed)) traceStamps_.Push(WallClockNs());

  // The keying thread released for want of audio: start from released.
  if (demand_.DroppedForNoAudio.exchange(false, std::memory_order_relaxed) && keyed_) {
    keyed_ = false;
    demand_.Keyed.store(false, std::memory_order_relaxed);
    warning_.store(false, std::memory_order_relaxed);
  }

  latestSpectrum_.Back() = spectrum;
  latestSpectrum_.Publish();
  const std::int32_t level = history_.Smooth(TickLevel(spectrum, binStep_.load(std::memory_order_relaxed)));
  level_.store(level, std::memory_order_relaxed);
  const double neededDb = marginDb_.load(std::memory_order_relaxed) + antiVoxDb_.load(std::memory_order_relaxed);
  const bool speech = speech_.Step(spectrum, neededDb);
  bandDb_.store(float(speech_.BandDb()), std::memory_order_relaxed);
  floorDb_.store(float(speech_.FloorDb()), std::memory_order_relaxed);

  const bool loud = detector_.load(std::memory_order_relaxed) == TDetector::kSpeech
                        ? speech
                        : level >= threshold_.load(std::memory_order_relaxed);
  const bool muted = muted_.load(std::memory_order_relaxed);
  mutedSteps_ = muted ? mutedSteps_ + 1 : 0;
  // An inhibit, an output down or a mute that silences the radio: released now.
  const bool releasing = ReleasingAtOnce();
  if (releasing && keyed_) Release();
  const bool wasKeyed = keyed_;
  bool triggered = false;
  if (lockedOut_.load(std::memory_order_relaxed)) {
    CountLockout(loud);
  } else if (!muted && !releasing && loud) {
    Key(now);
    triggered = true;
  }
  if (!keyed_ || !wasKeyed) return;  // the time-out counts from the step after the key
  CountTimeout();
  if (!keyed_ || triggered) return;
  ++stepsSinceTrigger_;
  if (hangSteps_ > 0 && stepsSinceTrigger_ >= hangSteps_) Release();
}

void TVoxCore::Key(std::int64_t nowNs) noexcept {
  const unsigned hangMs = hangMs_.load(std::memory_order_relaxed);
  // The hang counts from when the triggering audio has reached the radio,
  // one lead later; a hang time of 0 still never releases by itself.
  const unsigned leadMs = leadMs_.load(std::memory_order_relaxed);
  hangSteps_ = hangMs == 0 ? 0 : (hangMs + leadMs + kStepMs - 1) / kStepMs;
  stepsSinceTrigger_ = 0;
  demand_.HangMs.store(hangMs, std::memory_order_relaxed);
  demand_.LeadMs.store(leadMs, std::memory_order_relaxed);
  demand_.LastTriggerNs.store(nowNs, std::memory_order_relaxed);
  if (!keyed_) {
    keyed_ = true;
    keyedSteps_ = 0;
    const unsigned limit = limitSeconds_.load(std::memory_order_relaxed);
    limitSteps_ = std::uint64_t(limit) * kStepsPerSecond;
    demand_.KeyedSinceNs.store(nowNs, std::memory_order_relaxed);
    demand_.LimitSeconds.store(limit, std::memory_order_relaxed);
    demand_.Keyed.store(true, std::memory_order_release);
    Tell(TVoxEvent::kKeyed);
  }
  demand_.Triggers.fetch_add(1, std::memory_order_release);
  WakeKeying();
}

void TVoxCore::Release() noexcept {
  keyed_ = false;
  warning_.store(false, std::memory_order_relaxed);
  demand_.Keyed.store(false, std::memory_order_release);
  WakeKeying();
  Tell(TVoxEvent::kReleased);
}

// Counted from the key, hang time included: a warning 15 s before the
// limit, and at the limit the output drops at once and keying stays locked
// out until a second of quiet.
void TVoxCore::CountTimeout() noexcept {
  if (limitSteps_ == 0) return;
  ++keyedSteps_;
  const std::uint64_t warnSteps = std::uint64_t(kWarningSeconds) * kStepsPerSecond;
  // A limit of 15 s or less has no room for a warning before it.
  if (limitSteps_ > warnSteps && keyedSteps_ == limitSteps_ - warnSteps) {
    warning_.store(true, std::memory_order_relaxed);
    Tell(TVoxEvent::kTimeoutWarning);
  }
  if (keyedSteps_ < limitSteps_) return;
  lockedOut_.store(true, std::memory_order_relaxed);
  quietSteps_ = 0;
  Tell(TVoxEvent::kTimedOut);
  Release();
}

void TVoxCore::CountLockout(bool loud) noexcept {
  quietSteps_ = loud ? 0 : quietSteps_ + 1;
  if (quietSteps_ < kQuietSteps && mutedSteps_ < kMuteStepsToUnlock) return;
  lockedOut_.store(false, std::memory_order_relaxed);
  quietSteps_ = 0;
  Tell(TVoxEvent::kLockoutEnded);
}

void TVoxCore::SetInhibited(bool inhibited) noexcept {
  inhibited_.store(inhibited, std::memory_order_relaxed);
  WakeKeying();  // the keying thread drops at once; the next step releases
}

void TVoxCore::SetAudioOutputDown(bool down) noexcept {
  outputDown_.store(down, std::memory_order_relaxed);
  WakeKeying();  // as an inhibit: the keying thread drops at once
}

void TVoxCore::SetPassThrough(bool on, unsigned leadMs) noexcept {
  leadMs_.store(on ? leadMs : 0, std::memory_order_relaxed);
  passThrough_.store(on, std::memory_order_relaxed);
  WakeKeying();  // a mute held now releases at once from here on
}

void TVoxCore::SetMuted(bool muted) noexcept {
  muted_.store(muted, std::memory_order_relaxed);
  if (passThrough_.load(std::memory_order_relaxed)) WakeKeying();  // it releases at once
}

bool TVoxCore::ReleasingAtOnce() const noexcept {
  return shutDown_.load(std::memory_order_relaxed) || inhibited_.load(std::memory_order_relaxed) ||
         outputDown_.load(std::memory_order_relaxed) ||
         (muted_.load(std::memory_order_relaxed) && passThrough_.load(std::memory_order_relaxed));
}

void TVoxCore::Shutdown() noexcept {
  shutDown_.store(true, std::memory_order_relaxed);
  demand_.Keyed.store(false, std::memory_order_release);
  WakeKeying();
}

bool TVoxCore::TakeSpectrum(TFFTBlock& out) noexcept {
  const bool fresh = latestSpectrum_.Update();
  out = latestSpectrum_.Front();
  return fresh;
}

void TVoxCore::Tell(TVoxEvent event) noexcept {
  events_.Push({event, steps_.load(std::memory_order_relaxed)});
  if (wakeFrontEnd_) wakeFrontEnd_->Wake();
}

void TVoxCore::WakeKeying() noexcept {
  if (wakeKeying_) wakeKeying_->Wake();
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
    case TVoxEvent::kOutputChanged: return "keying output " + detail;
    case TVoxEvent::kAudioStalled: return "No audio: released";
    case TVoxEvent::kSinkLost:
    case TVoxEvent::kSinkBack: return detail;
  }
  return {};
}

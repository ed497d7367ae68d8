#include "engine/KeyingDriver.h"

#include <pthread.h>

#include <algorithm>
#include <thread>

#include "engine/Clock.h"

namespace {
constexpr std::int64_t kNsPerMs = 1'000'000;

std::chrono::milliseconds MsUntil(std::int64_t nowNs, std::int64_t atNs) {
  return std::chrono::milliseconds(std::max<std::int64_t>(1, (atNs - nowNs + kNsPerMs - 1) / kNsPerMs));
}
}  // namespace

TKeyingDriver::TKeyingDriver(TVoxCore& core, TKeyingOutput& output, TWakeup* frontEnd)
    : core_(core), output_(&output), frontEnd_(frontEnd) {}

TKeyingDriver::~TKeyingDriver() { Stop(); }

void TKeyingDriver::Start() {
  if (thread_.joinable()) return;
  stop_ = false;
  thread_ = std::thread([this] { Run(); });
  pthread_setname_np(thread_.native_handle(), "talmo keying");
}

void TKeyingDriver::Stop() {
  if (thread_.joinable()) {
    stop_ = true;
    wakeup_.Wake();
    thread_.join();
  }
  // Whatever the demand says now: the run is over or the output is about to
  // change. Audio already sent to the radio is played out first, briefly.
  if (gate_ && driven_) {
    const std::int64_t until = std::min(gate_->Close(), MonotonicNs() + kPlayOutLimit.count() * kNsPerMs);
    for (std::int64_t now = MonotonicNs(); now < until; now = MonotonicNs())
      std::this_thread::sleep_for(std::chrono::nanoseconds(until - now));
  }
  output_->SetKeyed(false);
  driven_ = false;
  dropAtNs_ = 0;
}

void TKeyingDriver::SetOutput(TKeyingOutput& output) {
  output_ = &output;
  std::lock_guard lock(mutex_);
  failed_ = false;
  failureTold_ = false;
  lastState_ = output.State();
}

void TKeyingDriver::FailureAlreadyTold() {
  std::lock_guard lock(mutex_);
  failureTold_ = true;
}

bool TKeyingDriver::OutputFailed() const {
  std::lock_guard lock(mutex_);
  return failed_;
}

void TKeyingDriver::Hold(bool keyed) {
  held_.store(keyed);
  if (Running())
    wakeup_.Wake();
  else
    Service(0);  // no thread (a test, or before start-up): drive it here
}

bool TKeyingDriver::Take(TVoxEventRecord& record) {
  std::lock_guard lock(mutex_);
  if (told_.empty()) return false;
  record = std::move(told_.front());
  told_.pop_front();
  return true;
}

void TKeyingDriver::Run() {
  std::chrono::milliseconds sleep{0};
  while (!stop_.load()) {
    wakeup_.Wait(sleep);
    if (stop_.load()) break;
    sleep = Service(MonotonicNs());
  }
}

std::chrono::milliseconds TKeyingDriver::Service(std::int64_t nowNs) {
  TVoxCore::TDemand& demand = core_.Demand();
  const std::uint64_t triggers = demand.Triggers.load(std::memory_order_acquire);
  bool keyed = demand.Keyed.load(std::memory_order_acquire) && !core_.ReleasingAtOnce();
  if (keyed && GuardAgainstNoAudio(nowNs)) keyed = false;
  Drive(keyed || held_.load(), triggers, nowNs);
  Watch(nowNs);

  // How long until something needs a look without a wake-up.
  std::chrono::milliseconds sleep{-1};
  auto sooner = [&sleep](std::chrono::milliseconds ms) {
    if (sleep.count() < 0 || ms < sleep) sleep = ms;
  };
  if (driven_) sooner(kNoAudio);
  if (driven_ != (output_->State() == TKeyingOutput::TState::kKeyed) &&
      output_->State() != TKeyingOutput::TState::kUnavailable)
    sooner(kPendingLook);
  if (OutputFailed()) sooner(MsUntil(nowNs, nextRetryNs_));
  if (dropAtNs_ != 0) sooner(MsUntil(nowNs, dropAtNs_));
  return sleep;
}

// Releases when the steps have stopped: one hang time after the last step
// (at least the 100 ms that tell a stall), or at the time-out. With the
// audio passed to the radio, lead + hang time after the last trigger: the
// audio of the last trigger has been played out by then.
bool TKeyingDriver::GuardAgainstNoAudio(std::int64_t nowNs) {
  TVoxCore::TDemand& demand = core_.Demand();
  if (demand.DroppedForNoAudio.load(std::memory_order_relaxed)) return true;
  const std::int64_t lastStep = demand.LastStepNs.load(std::memory_order_relaxed);
  const std::int64_t hangNs = std::int64_t(demand.HangMs.load(std::memory_order_relaxed)) * kNsPerMs;
  const std::int64_t leadNs = std::int64_t(demand.LeadMs.load(std::memory_order_relaxed)) * kNsPerMs;
  const std::int64_t stallNs = kNoAudio.count() * kNsPerMs;
  const bool stalled = leadNs == 0
                           ? nowNs - lastStep >= std::max(stallNs, hangNs)
                           : nowNs - lastStep >= stallNs &&
                                 nowNs - demand.LastTriggerNs.load(std::memory_order_relaxed) >= leadNs + hangNs;
  const unsigned limit = demand.LimitSeconds.load(std::memory_order_relaxed);
  const bool overTime =
      limit != 0 &&
      nowNs - demand.KeyedSinceNs.load(std::memory_order_relaxed) >= std::int64_t(limit) * 1000 * kNsPerMs &&
      nowNs - lastStep >= stallNs;
  if (!stalled && !overTime) return false;
  demand.DroppedForNoAudio.store(true, std::memory_order_relaxed);
  Tell(TVoxEvent::kAudioStalled);
  return true;
}

void TKeyingDriver::Drive(bool keyed, std::uint64_t triggers, std::int64_t nowNs) {
  // A trigger asserts the output again, as a line may have been changed behind our back.
  if (keyed && (!driven_ || triggers != triggersSeen_)) {
    output_->SetKeyed(true);
  } else if (!keyed && driven_) {
    if (PlayingOut(nowNs)) {
      triggersSeen_ = triggers;
      return;
    }
    output_->SetKeyed(false);
  }
  driven_ = keyed;
  triggersSeen_ = triggers;
  if (keyed) {
    dropAtNs_ = 0;  // keyed again before the audio had played out
    // The audio may pass while the transmitter is keyed, as far as the output
    // knows: not before a rig has confirmed, nor after the output failed.
    if (gate_ && output_->State() == TKeyingOutput::TState::kKeyed)
      gate_->Open();
    else if (gate_ && gate_->IsOpen())
      gate_->Close();
  }
}

// The first look after the demand to release closes the gate; the output
// drops once the audio sent before has been heard, or kPlayOutLimit later.
bool TKeyingDriver::PlayingOut(std::int64_t nowNs) {
  if (!gate_) return false;
  if (dropAtNs_ == 0) {
    const std::int64_t heardUntil = gate_->Close();
    if (heardUntil <= nowNs) return false;
    dropAtNs_ = std::min(heardUntil, nowNs + kPlayOutLimit.count() * kNsPerMs);
  }
  if (nowNs < dropAtNs_) return true;
  dropAtNs_ = 0;
  return false;
}

// A failure is told once and retried every second until the output works
// again, which is told once too. A port that was never open has no failure
// to tell: keying just has nowhere to go.
void TKeyingDriver::Watch(std::int64_t nowNs) {
  TKeyingOutput::TState state = output_->State();
  bool failed;
  {
    std::lock_guard lock(mutex_);
    failed = failed_;
  }
  if (failed && state == TKeyingOutput::TState::kUnavailable && nowNs >= nextRetryNs_) {
    output_->Retry();
    if (output_->State() != TKeyingOutput::TState::kUnavailable) output_->SetKeyed(driven_);
    nextRetryNs_ = nowNs + kRetry.count() * kNsPerMs;
    state = output_->State();
  }
  if (state == TKeyingOutput::TState::kUnavailable) {
    if (!failed) {
      const std::string reason = output_->Failure();
      if (!reason.empty()) {
        bool tell;
        {
          std::lock_guard lock(mutex_);
          failed_ = true;
          tell = !failureTold_;
          failureTold_ = false;
        }
        nextRetryNs_ = nowNs + kRetry.count() * kNsPerMs;
        if (tell) Tell(TVoxEvent::kOutputFailed, reason);
      }
    }
  } else if (failed) {
    {
      std::lock_guard lock(mutex_);
      failed_ = false;
    }
    Tell(TVoxEvent::kOutputBack, output_->Describe());
  }
  if (state != lastState_) {
    lastState_ = state;
    Tell(TVoxEvent::kOutputChanged);
  }
}

void TKeyingDriver::Tell(TVoxEvent event, std::string detail) {
  {
    std::lock_guard lock(mutex_);
    told_.push_back({event, 0, std::move(detail)});
  }
  if (frontEnd_) frontEnd_->Wake();
}

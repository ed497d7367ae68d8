#include "ptt/CatOutput.h"

#include "ptt/CatLink.h"

namespace {

// Enough for a rig that answers to take PTT off (Hamlib then waits another
// 50 ms) and close. A frozen rig can hold the worker inside Hamlib for its
// own time-out and retries, tens of seconds; it is not waited for: the worker
// owns its share of the link and finishes, PTT off included, by itself.
constexpr std::chrono::milliseconds kCloseWait{3000};

}  // namespace

TCatOutput::TCatOutput(int model, std::string port, int rate)
    : link_(std::make_shared<TCatLink>(model, port, rate)), port_(std::move(port)), rate_(rate) {}

TCatOutput::~TCatOutput() { Close(); }

void TCatOutput::Open() {
  link_->Start();
  if (link_->WaitForConnection(TCatLink::kPatience) == TCatLink::TOutcome::kFailed)
    throw EKeyingOutput(link_->Failure());
}

void TCatOutput::Close() noexcept {
  link_->Stop();
  link_->WaitUntilStopped(kCloseWait);
}

void TCatOutput::SetKeyed(bool keyed) noexcept { link_->Want(keyed); }

TKeyingOutput::TState TCatOutput::State() const { return link_->State(); }

std::string TCatOutput::Failure() const { return link_->Failure(); }

void TCatOutput::Retry() noexcept { link_->Nudge(); }

std::string TCatOutput::Describe() const {
  return "CAT: " + link_->RigName() + " on " + port_ + (rate_ > 0 ? ", " + std::to_string(rate_) + " Bd" : "");
}

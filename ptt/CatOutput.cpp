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
    : FLink(std::make_shared<TCatLink>(model, port, rate)), FPort(std::move(port)), FRate(rate) {}

TCatOutput::~TCatOutput() { Close(); }

void TCatOutput::Open() {
  FLink->Start();
  if (FLink->WaitForConnection(TCatLink::kPatience) == TCatLink::TOutcome::kFailed)
    throw EKeyingOutput(FLink->Failure());
}

void TCatOutput::Close() noexcept {
  FLink->Stop();
  FLink->WaitUntilStopped(kCloseWait);
}

void TCatOutput::SetKeyed(bool keyed) noexcept { FLink->Want(keyed); }

TKeyingOutput::TState TCatOutput::State() const { return FLink->State(); }

std::string TCatOutput::Failure() const { return FLink->Failure(); }

void TCatOutput::Retry() noexcept { FLink->Nudge(); }

std::string TCatOutput::Describe() const {
  return "CAT: " + FLink->RigName() + " on " + FPort + (FRate > 0 ? ", " + std::to_string(FRate) + " Bd" : "");
}

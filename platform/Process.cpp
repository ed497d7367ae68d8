#include "platform/Process.h"

#include <cstdio>
#include <cstdlib>

namespace {

struct ProcessState {
  std::function<void()> Teardown;
  bool Started = false;
  std::function<void(int)> ExitFunction;
};

ProcessState& State() {
  static ProcessState state;
  return state;
}

}  // namespace

void TProcess::SetTeardown(std::function<void()> teardown) { State().Teardown = std::move(teardown); }

void TProcess::RunTeardown() {
  ProcessState& state = State();
  if (state.Started || !state.Teardown) return;
  state.Started = true;
  state.Teardown();
}

bool TProcess::TeardownDone() { return State().Started; }

void TProcess::End(int status) {
  RunTeardown();
  if (State().ExitFunction) {
    State().ExitFunction(status);
    throw TProcessEnded{status};  // an exit function that returned still must not return here
  }
  std::fflush(nullptr);
  // The teardown has released what matters (settings written, sound closed, serial
  // port closed); skip static destructors that would run under a live event loop.
  std::_Exit(status);
}

void TProcess::SetExitFunction(std::function<void(int)> exitFunction) {
  State().ExitFunction = std::move(exitFunction);
}

void TProcess::Reset() {
  State().Teardown = nullptr;
  State().Started = false;
}

#include "platform/ExitGuard.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <thread>

#include "platform/Process.h"

namespace {

struct GuardState {
  std::atomic<bool> Armed{false};
  std::atomic<bool> Running{false};
  std::thread::id Owner;
  bool Hooked = false;
};

GuardState& State() {
  static GuardState state;
  return state;
}

void RunTeardownOnExit() {
  GuardState& state = State();
  // Another thread's exit() cannot safely touch the window's objects: the
  // program's own thread may be using them right now.
  if (!state.Armed.load() || std::this_thread::get_id() != state.Owner) return;
  state.Running = true;
  try {
    TProcess::RunTeardown();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
  } catch (...) {
    std::fprintf(stderr, "Unknown error while ending\n");
  }
  state.Running = false;
}

}  // namespace

TExitGuard::TExitGuard() {
  GuardState& state = State();
  if (state.Armed.load()) throw std::logic_error("only one exit guard may exist at a time");
  state.Owner = std::this_thread::get_id();
  // The process state must outlive the hook: statics are destroyed in the reverse
  // order of their creation, interleaved with the hooks, so create it first.
  TProcess::TeardownDone();
  // Hooks cannot be removed again, so they are added once and disarmed instead.
  if (!state.Hooked) {
    std::atexit(RunTeardownOnExit);
    std::at_quick_exit(RunTeardownOnExit);
    state.Hooked = true;
  }
  state.Armed = true;
}

TExitGuard::~TExitGuard() { State().Armed = false; }

bool TExitGuard::Running() { return State().Running.load(); }

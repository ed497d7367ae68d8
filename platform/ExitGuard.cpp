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
  std::atomic<bool> armed{false};
  std::atomic<bool> running{false};
  std::thread::id owner;
  bool hooked = false;
};

GuardState& State() {
  static GuardState state;
  return state;
}

void RunTeardownOnExit() {
  GuardState& state = State();
  // Another thread's exit() cannot safely touch the window's objects: the
  // program's own thread may be using them right now.
  if (!state.armed.load() || std::this_thread::get_id() != state.owner) return;
  state.running = true;
  try {
    TProcess::RunTeardown();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
  } catch (...) {
    std::fprintf(stderr, "Unknown error while ending\n");
  }
  state.running = false;
}

}  // namespace

TExitGuard::TExitGuard() {
  GuardState& state = State();
  if (state.armed.load()) throw std::logic_error("only one exit guard may exist at a time");
  state.owner = std::this_thread::get_id();
  // The process state must outlive the hook: statics are destroyed in the reverse
  // order of their creation, interleaved with the hooks, so create it first.
  TProcess::TeardownDone();
  // Hooks cannot be removed again, so they are added once and disarmed instead.
  if (!state.hooked) {
    std::atexit(RunTeardownOnExit);
    std::at_quick_exit(RunTeardownOnExit);
    state.hooked = true;
  }
  state.armed = true;
}

TExitGuard::~TExitGuard() { State().armed = false; }

bool TExitGuard::Running() { return State().running.load(); }

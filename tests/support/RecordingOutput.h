#pragma once
// A keying output for tests: records what it is asked to do, and fails while
// the test says so, as a port that refuses its line changes would.

#include <string>
#include <vector>

#include "engine/KeyingOutput.h"

class TRecordingOutput final : public TKeyingOutput {
 public:
  void Open() override {}
  void Close() noexcept override { SetKeyed(false); }
  void SetKeyed(bool keyed) noexcept override {
    wanted = keyed;
    calls.push_back(keyed);
    if (failing) return;
    keyedNow = keyed;
  }
  TState State() const override {
    if (failing) return TState::kUnavailable;
    return keyedNow ? TState::kKeyed : TState::kIdle;
  }
  std::string Failure() const override { return failing ? reason : std::string(); }
  void Retry() noexcept override {
    ++retries;
    if (!failing) keyedNow = wanted;
  }
  std::string Describe() const override { return "test output"; }

  bool failing = false;
  std::string reason = "line change refused";
  bool wanted = false;
  bool keyedNow = false;
  int retries = 0;
  std::vector<bool> calls;  // every SetKeyed, in order
};

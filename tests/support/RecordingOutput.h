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
    Wanted = keyed;
    Calls.push_back(keyed);
    if (Failing) return;
    KeyedNow = keyed;
  }
  TState State() const override {
    if (Failing) return TState::kUnavailable;
    return KeyedNow ? TState::kKeyed : TState::kIdle;
  }
  std::string Failure() const override { return Failing ? Reason : std::string(); }
  void Retry() noexcept override {
    ++Retries;
    if (!Failing) KeyedNow = Wanted;
  }
  std::string Describe() const override { return "test output"; }

  bool Failing = false;
  std::string Reason = "line change refused";
  bool Wanted = false;
  bool KeyedNow = false;
  int Retries = 0;
  std::vector<bool> Calls;  // every SetKeyed, in order
};

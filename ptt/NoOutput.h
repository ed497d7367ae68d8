#pragma once
// Watch only: the VOX decides as usual, and nothing is ever keyed.

#include "engine/KeyingOutput.h"

class TNoOutput final : public TKeyingOutput {
 public:
  void Open() override {}
  void Close() noexcept override {}
  void SetKeyed(bool) noexcept override {}
  TState State() const override { return TState::kIdle; }
  std::string Failure() const override { return {}; }
  void Retry() noexcept override {}
  std::string Describe() const override { return "no keying output"; }
};

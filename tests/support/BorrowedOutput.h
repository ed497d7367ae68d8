#pragma once
// A keying output that hands every call to one the test keeps, so that a
// station can own "its" output while the test looks at the real one.

#include <string>

#include "engine/KeyingOutput.h"

class TBorrowedOutput final : public TKeyingOutput {
 public:
  explicit TBorrowedOutput(TKeyingOutput& output) : output_(output) {}
  void Open() override { output_.Open(); }
  void Close() noexcept override { output_.Close(); }
  void SetKeyed(bool keyed) noexcept override { output_.SetKeyed(keyed); }
  TState State() const override { return output_.State(); }
  std::string Failure() const override { return output_.Failure(); }
  void Retry() noexcept override { output_.Retry(); }
  std::string Describe() const override { return output_.Describe(); }

 private:
  TKeyingOutput& output_;
};

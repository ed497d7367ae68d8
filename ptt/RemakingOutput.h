#pragma once
// An output whose device has to be found before it can be made, as a CM108
// interface is: when finding it fails, the output is unavailable with the
// reason, and every Retry looks for it again, so an interface plugged in
// later, or back under another hidraw number, is found by itself.

#include <functional>
#include <memory>

#include "engine/KeyingOutput.h"

class TRemakingOutput final : public TKeyingOutput {
 public:
  // make finds the device and answers the output for it, closed; throws
  // EKeyingOutput when there is none.
  using TMaker = std::function<std::unique_ptr<TKeyingOutput>()>;
  TRemakingOutput(TMaker make, std::string name);

  void Open() override;
  void Close() noexcept override;
  void SetKeyed(bool keyed) noexcept override;
  TState State() const override;
  std::string Failure() const override;
  void Retry() noexcept override;
  std::string Describe() const override;

 private:
  void Make();

  TMaker make_;
  std::string name_;
  std::unique_ptr<TKeyingOutput> inner_;
  std::string failure_;
  bool wanted_ = false;
  bool opened_ = false;
};

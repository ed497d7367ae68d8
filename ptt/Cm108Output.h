#pragma once
// Keying through a GPIO pin of a CM108/CM119-family USB sound interface (or an
// AIOC, which imitates one). The chip's HID side takes a 5-byte output report
// on its hidraw node:
//
//   byte  0     1     2      3      4
//         0x00  0x00  data   mask   0x00
//
// GPIO n is bit n-1 of data and mask. The mask bit makes the pin an output;
// the data bit drives it:
//
//   state   data bit   mask bit   the pin
//   idle    0          1          low: transmitter not keyed
//   keyed   1          1          high: transmitter keyed
//
// Other pins are left out of the mask, so whatever they do is not touched.
//
// A report is one short write to a local USB device, done on the caller's
// thread. One thread drives the output; State() and Failure() may be read
// from any.

#include <atomic>
#include <mutex>
#include <string>

#include "engine/KeyingOutput.h"

class TCm108Output : public TKeyingOutput {
 public:
  // gpio is 1 to 8; anything else throws std::invalid_argument.
  TCm108Output(std::string hidrawPath, int gpio);
  ~TCm108Output() override;
  TCm108Output(const TCm108Output&) = delete;
  TCm108Output& operator=(const TCm108Output&) = delete;

  void Open() override;
  void Close() noexcept override;
  void SetKeyed(bool keyed) noexcept override;
  TState State() const override { return state_.load(); }
  std::string Failure() const override;
  void Retry() noexcept override;
  std::string Describe() const override;

 private:
  int WriteReport(bool keyed) noexcept;
  void Fail(std::string reason) noexcept;
  void CloseDevice() noexcept;

  const std::string path_;
  const int gpio_;
  int fd_ = -1;
  bool wanted_ = false;
  std::atomic<TState> state_{TState::kUnavailable};
  // Written only when a failure starts or ends, never on the way of a normal
  // key or release, so SetKeyed takes no lock while the device works.
  mutable std::mutex failureLock_;
  std::string failure_;
};

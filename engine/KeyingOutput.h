#pragma once
// What keys the transmitter: serial lines, a CM108 GPIO pin, a rig over CAT, or
// nothing. The VOX core decides when to key; an output only drives its hardware.
//
// Safety rules every output keeps:
//  - Open() puts the hardware in its idle state right after it opens, before
//    anything else, and it stays open for the whole run;
//  - Close() and the destructor put it back to idle first;
//  - the keyed pattern never appears in passing on the way between states.
//
// SetKeyed() never throws and never blocks the caller for long: a slow device
// (a rig over CAT) is driven from a thread of its own. A failure shows as
// State() == kUnavailable with its reason in Failure(); the caller reports it
// once and calls Retry() now and then until the output comes back.

#include <stdexcept>
#include <string>

class EKeyingOutput : public std::runtime_error {
 public:
  EKeyingOutput(const std::string& message, int error = 0) : runtime_error(message), Error(error) {}
  int Error;  // the system's error number, 0 when there is none
};

class TKeyingOutput {
 public:
  enum class TState {
    kIdle,         // open, not keying
    kKeyed,        // open, and the hardware accepted the keyed state
    kUnavailable,  // closed, failed or not answering: nothing is keyed
  };

  virtual ~TKeyingOutput() = default;

  // Opens the device and puts it in its idle state at once. Throws
  // EKeyingOutput (or the port component's EComPort) when it cannot; the
  // output is then kUnavailable.
  virtual void Open() = 0;
  // Idle first, then closed. Never throws; repeated calls are harmless.
  virtual void Close() noexcept = 0;
  // Drives the keyed (true) or idle (false) state. Never throws.
  virtual void SetKeyed(bool keyed) noexcept = 0;
  // What the hardware does now, as far as the output knows. Safe from any thread.
  virtual TState State() const = 0;
  // The reason of the present failure, in words; empty while none.
  virtual std::string Failure() const = 0;
  // While kUnavailable after a failure: closes, opens again by the same name
  // and drives the state last asked for. The output leaves kUnavailable only
  // once the hardware has taken that state, so a device that opens but still
  // refuses is not taken for back. Never throws.
  virtual void Retry() noexcept = 0;
  // For hints and status lines, e.g. "ttyUSB0: DTR keys, RTS low".
  virtual std::string Describe() const = 0;
};

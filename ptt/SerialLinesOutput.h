#pragma once
// Keying through DTR and RTS of the program's serial port, each line in its
// role (keys high, keys low, held high, held low).
//
// The window owns the port and its setup dialog changes it; this output only
// tells the port which levels the lines take when it opens, opens it, drives
// the keying lines and, after a failure, closes and opens it again by the same
// name. Destroy the output before the port.
//
// Line changes, and why they cannot show the keyed pattern on the way:
//  - opening: Linux raises DTR and RTS on every open of a port whose rate is
//    not 0, before any program can act. The port sets both lines to their idle
//    levels in one call (one TIOCMSET) right after that, so a line held high or
//    keying low stays high throughout, and from both-high the idle pattern is
//    reached without any state between. For a line that keys high the raise is
//    a pulse of a few microseconds that nothing in a program can prevent; a
//    cable that must not see it should use a preset whose keyed pattern is not
//    both-high (the AIOC keys only on DTR high with RTS low).
//  - keying and release: only keying lines move, DTR first and RTS second, in
//    separate calls as the program always made them. Each keying line flips
//    between its two levels, so the one state between differs from the idle
//    and the keyed pattern in one line each: it is neither.
//  - closing: both lines go to idle in one call first. Hang-up-on-close then
//    drops both lines unless that would key (every keying line keys low); the
//    port is then told to leave them as they are. Such a cable still keys when
//    the program dies while keyed or the adapter resets.

#include <atomic>
#include <mutex>
#include <string>

#include "engine/KeyingOutput.h"
#include "platform/ComPort.h"
#include "ptt/LineRole.h"

class TSerialLinesOutput final : public TKeyingOutput {
 public:
  // Tells the port at once which levels the lines take on opening, so an
  // opening by the window before Open() goes straight to idle too. The
  // default roles key both lines, as the program always did.
  explicit TSerialLinesOutput(TComPort& port, TLineRole dtr = TLineRole::kPtt, TLineRole rts = TLineRole::kPtt);
  ~TSerialLinesOutput() override;
  TSerialLinesOutput(const TSerialLinesOutput&) = delete;
  TSerialLinesOutput& operator=(const TSerialLinesOutput&) = delete;

  // Opens the port with both lines at idle; a port the window opened already
  // keeps its descriptor and gets the idle levels. Throws the port's EComPort
  // when it cannot. A device without modem lines opens: its first line change
  // fails.
  void Open() override;
  void Close() noexcept override;
  // The lines change on every call, not only on a change, as the tick expects.
  // A port the window opened keys too; a closed port keys nothing and is no
  // failure. After a failure nothing is tried until Retry().
  void SetKeyed(bool keyed) noexcept override;
  TState State() const override { return state_; }
  std::string Failure() const override;
  // Closes the port, opens it again and sets the keying lines to the state
  // last asked for: it is back only once that line change has gone through.
  void Retry() noexcept override;
  // E.g. "ttyUSB0: DTR keys, RTS low — open".
  std::string Describe() const override;

  TModemLines IdleLines() const { return LinePattern(dTR_, rTS_, false); }
  TModemLines KeyedLines() const { return LinePattern(dTR_, rTS_, true); }

 private:
  // Opens the port, or sets the idle levels on the one the window opened;
  // leaves the state and the failure as they are.
  void OpenPort();
  void DriveKeyingLines(bool keyed);
  void SetKeyingLines(bool keyed);
  TState KeyedState(bool keyed) const;
  void Fail(const std::string& reason) noexcept;
  void ClearFailure();

  TComPort& port_;
  const TLineRole dTR_;
  const TLineRole rTS_;
  std::atomic<TState> state_{TState::kUnavailable};
  bool wantKeyed_ = false;
  bool failed_ = false;
  std::string deviceName_;  // of the last opening, for Describe while closed
  mutable std::mutex failureLock_;
  std::string failure_;
};

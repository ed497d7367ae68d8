#pragma once
// Termination signals delivered as ordinary events. A signal handler may do next
// to nothing safely, so the one installed here only writes the signal's number
// into a pipe; the pipe's read end is watched by the event loop, which calls the
// program back on its own thread, where ending the program the normal way (lines
// dropped, settings written, tray icon removed) is allowed. SIGPIPE is ignored
// while the pipe exists, so a write to a closed connection fails with EPIPE
// instead of killing the process.
//
// Qt Core only: the window program and the headless service both use it.

#include <signal.h>

#include <functional>
#include <memory>
#include <vector>

#include "platform/EndingSignals.h"

class QSocketNotifier;

class TSignalPipe {
 public:
  // onSignal receives the signal's number, once per delivered signal, on the
  // thread whose event loop created the object; it must not throw. Only one
  // object may exist at a time (std::logic_error otherwise); a failing system
  // call throws std::system_error.
  explicit TSignalPipe(std::function<void(int)> onSignal,
                       std::vector<int> caught = {kEndingSignals.begin(), kEndingSignals.end()});
  // Puts back the handlers that were there before.
  ~TSignalPipe();
  TSignalPipe(const TSignalPipe&) = delete;
  TSignalPipe& operator=(const TSignalPipe&) = delete;

  const std::vector<int>& Signals() const { return signals_; }

 private:
  struct TSaved {
    int Signal;
    struct sigaction Action;
  };
  void Drain();

  std::function<void(int)> onSignal_;
  std::vector<int> signals_;
  std::vector<TSaved> saved_;
  int readEnd_ = -1;
  int writeEnd_ = -1;
  std::unique_ptr<QSocketNotifier> notifier_;
};

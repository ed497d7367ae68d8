#pragma once
// The ending signals (see EndingSignals.h) held back for a command that runs
// without an event loop, such as a keying test: none of them can end the
// process between keying and release; the command asks for them at the
// points where it can stop safely, and waits for them instead of sleeping.
// SIGPIPE is ignored meanwhile, so a closed standard output or error makes a
// write fail instead of ending the process.
//
// The signals are blocked in the creating thread and in every thread it starts
// afterwards, so create the object before any other thread exists. A signal
// sent to the process while they are held stays pending until Wait() takes it.

#include <signal.h>

#include <chrono>

class THeldSignals {
 public:
  THeldSignals();
  // Takes what is still pending, then puts back the signal mask and SIGPIPE's
  // handler.
  ~THeldSignals();
  THeldSignals(const THeldSignals&) = delete;
  THeldSignals& operator=(const THeldSignals&) = delete;

  // Waits at most `limit` (0: only looks) for an ending signal; answers its
  // number, or 0 when none came.
  int Wait(std::chrono::milliseconds limit);
  // The first ending signal taken so far, 0 while none.
  int First() const { return first_; }

 private:
  sigset_t held_;
  sigset_t oldMask_;
  struct sigaction oldPipe_ = {};
  int first_ = 0;
};

#pragma once
// Runs a piece of a test in a forked child, for behaviour that ends or must
// outlive a process (exit hooks, locks released by the kernel).

#include <sys/types.h>

#include <functional>
#include <string>

struct TChildEnd {
  bool Exited = false;  // ended through exit/_exit (status below)
  int Status = -1;      // exit status, or the signal that ended it
  std::string Describe() const;
};

// A forked child running body; should body return, the child ends with status 99
// without running any exit hook. A child still running when the object goes is killed.
class TChild {
 public:
  explicit TChild(const std::function<void()>& body);
  ~TChild();
  TChild(const TChild&) = delete;
  TChild& operator=(const TChild&) = delete;

  void Kill(int signal);
  // Waits for the end (bounded; a child still running after the bound is killed
  // and reported as ended by SIGKILL).
  TChildEnd Wait(int boundMs = 20000);

 private:
  pid_t pid_ = -1;
};

// Runs body in a child and waits for its end.
TChildEnd RunInChild(const std::function<void()>& body, int boundMs = 20000);

// A pipe for a child to tell the test it has reached a point.
class TReadyPipe {
 public:
  TReadyPipe();
  ~TReadyPipe();
  TReadyPipe(const TReadyPipe&) = delete;
  TReadyPipe& operator=(const TReadyPipe&) = delete;

  // In the child: one byte, true or false.
  void Tell(bool ready);
  // In the test: what the child told, false when it ended or the bound ran out first.
  bool Await(int boundMs = 20000);

 private:
  int ends_[2] = {-1, -1};
};

/*
 * Forks test bodies into child processes and reaps them with a bounded, polling wait, and gives
 * the child a pipe on which to send the test one ready-or-not byte. TChild owns the child's pid
 * until Wait reaps it. Wait then sets the pid to -1, so the destructor kills and reaps only a
 * child nobody waited for. A TReadyPipe made before the TChild is inherited by the fork, so the
 * child writes the same pipe the test reads.
 */
#include "support/ChildProcess.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <stdexcept>
#include <thread>

std::string TChildEnd::Describe() const {
  return Exited ? "exited with status " + std::to_string(Status) : "ended by signal " + std::to_string(Status);
}

TChild::TChild(const std::function<void()>& body) {
  std::fflush(nullptr);  // nothing buffered is written twice
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    body();
    // _exit skips exit hooks and stdio flushing, so a body that returns does not run the parent's
    // atexit work a second time.
    _exit(99);
  }
}

TChild::~TChild() {
  if (pid_ > 0) {
    Kill(SIGKILL);
    Wait();
  }
}

void TChild::Kill(int signal) {
  if (pid_ > 0) kill(pid_, signal);
}

TChildEnd TChild::Wait(int boundMs) {
  int raw = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
  // With WNOHANG, waitpid answers 0 while the child still runs, so this polls every 5 ms until it
  // ends.
  while (waitpid(pid_, &raw, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid_, SIGKILL);
      // After SIGKILL the blocking waitpid reaps the child, so raw reports it as ended by signal
      // 9.
      waitpid(pid_, &raw, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  pid_ = -1;
  TChildEnd end;
  end.Exited = WIFEXITED(raw);
  // A child calling exit(3) gives Exited true, Status 3; one ended by SIGKILL gives Exited false,
  // Status 9.
  end.Status = end.Exited ? WEXITSTATUS(raw) : WTERMSIG(raw);
  return end;
}

TChildEnd RunInChild(const std::function<void()>& body, int boundMs) { return TChild(body).Wait(boundMs); }

TReadyPipe::TReadyPipe() {
  if (pipe(ends_) != 0) throw std::runtime_error("pipe failed");
}

TReadyPipe::~TReadyPipe() {
  close(ends_[0]);
  close(ends_[1]);
}

void TReadyPipe::Tell(bool ready) {
  const char byte = ready ? '1' : '0';
  [[maybe_unused]] const ssize_t written = write(ends_[1], &byte, 1);
}

bool TReadyPipe::Await(int boundMs) {
  pollfd readable{ends_[0], POLLIN, 0};
  // poll answering 0 (bound out) or -1 (error) reports not ready without reading.
  if (poll(&readable, 1, boundMs) != 1) return false;
  char byte = 0;
  // Only '1' counts as ready, so Tell(false) reads as false here.
  return read(ends_[0], &byte, 1) == 1 && byte == '1';
}

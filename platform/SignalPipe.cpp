#include "platform/SignalPipe.h"

#include <fcntl.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <atomic>
#include <cerrno>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace {

// The write end the handler uses; -1 while no pipe exists. A handler may run on
// any thread, so it reads this once, atomically.
std::atomic<int> handlerPipe{-1};

void WriteSignalNumber(int signal) {
  const int savedErrno = errno;  // the interrupted code may be looking at errno
  const int fd = handlerPipe.load(std::memory_order_relaxed);
  if (fd >= 0) {
    const unsigned char number = static_cast<unsigned char>(signal);
    // A full pipe means hundreds of signals are already waiting: dropping one loses nothing.
    [[maybe_unused]] const ssize_t written = write(fd, &number, 1);
  }
  errno = savedErrno;
}

[[noreturn]] void ThrowSystemError(const char* what) { throw std::system_error(errno, std::generic_category(), what); }

}  // namespace

TSignalPipe::TSignalPipe(std::function<void(int)> onSignal, std::vector<int> caught)
    : onSignal_(std::move(onSignal)), signals_(std::move(caught)) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) ThrowSystemError("signal pipe");
  readEnd_ = ends[0];
  writeEnd_ = ends[1];
  int expected = -1;
  if (!handlerPipe.compare_exchange_strong(expected, writeEnd_)) {
    close(readEnd_);
    close(writeEnd_);
    throw std::logic_error("only one signal pipe may exist at a time");
  }

  notifier_ = std::make_unique<QSocketNotifier>(readEnd_, QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { Drain(); });

  struct sigaction action = {};
  action.sa_handler = WriteSignalNumber;
  sigemptyset(&action.sa_mask);
  // Restart interrupted system calls: the rest of the program need not expect EINTR.
  action.sa_flags = SA_RESTART;
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  for (int signal : signals_) {
    TSaved saved{signal, {}};
    sigaction(signal, &action, &saved.Action);
    saved_.push_back(saved);
  }
  TSaved pipeSaved{SIGPIPE, {}};
  sigaction(SIGPIPE, &ignore, &pipeSaved.Action);
  saved_.push_back(pipeSaved);
}

TSignalPipe::~TSignalPipe() {
  for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) sigaction(it->Signal, &it->Action, nullptr);
  handlerPipe.store(-1);
  // The callback may be what ends this object, from inside the notifier's own
  // signal: the notifier goes later, silenced, once its signal has returned.
  notifier_->setEnabled(false);
  QObject::disconnect(notifier_.get(), nullptr, nullptr, nullptr);
  notifier_.release()->deleteLater();
  close(readEnd_);
  close(writeEnd_);
}

void TSignalPipe::Drain() {
  // Read everything first: the callback may end the process or destroy this object.
  std::vector<unsigned char> delivered;
  unsigned char numbers[64];
  for (;;) {
    const ssize_t count = read(readEnd_, numbers, sizeof numbers);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) break;  // EAGAIN: everything delivered so far has been read
    delivered.insert(delivered.end(), numbers, numbers + count);
  }
  const std::function<void(int)> onSignal = onSignal_;
  for (unsigned char number : delivered) onSignal(number);
}

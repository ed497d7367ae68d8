#pragma once
// Wakes a thread that waits for work: an eventfd. Wake() is one write(2),
// the only system call the audio thread makes; it never blocks (the counter
// of an eventfd only overflows after 2^64 − 2 wake-ups). The waiting side
// polls the descriptor, alone or among others (Qt's socket notifier watches
// it on the main thread).

#include <chrono>

class TWakeup {
 public:
  TWakeup();
  ~TWakeup();
  TWakeup(const TWakeup&) = delete;
  TWakeup& operator=(const TWakeup&) = delete;

  void Wake() noexcept;
  // Waits until woken or the limit has passed (a negative limit: no limit);
  // true when woken. Takes the wake-ups that came meanwhile.
  bool Wait(std::chrono::milliseconds limit) noexcept;
  // Takes the wake-ups that came, without waiting.
  void Clear() noexcept;
  int Descriptor() const { return fd_; }

 private:
  int fd_;
};

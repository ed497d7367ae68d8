#include "engine/AudioGate.h"

#include <thread>

std::int64_t TAudioGate::Close() noexcept {
  open_.store(false, std::memory_order_seq_cst);
  // A block that saw the gate open finishes within its callback; filling one
  // takes microseconds.
  while (busy_.load(std::memory_order_seq_cst)) std::this_thread::yield();
  return heardUntil_.load(std::memory_order_seq_cst);
}

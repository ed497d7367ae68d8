#pragma once
// A bounded single-producer, single-consumer queue over storage allocated
// once, for handing small records from the audio thread to another thread
// without a lock. Both indices only grow; a slot is an index masked with the
// power-of-two capacity.
//
// Memory ordering: the producer writes the slot, then stores tail_ with
// release; the consumer loads tail_ with acquire, so it sees the slot. The
// consumer reads the slot, then stores head_ with release; the producer loads
// head_ with acquire before it reuses a slot. Each side loads its own index
// relaxed, since only it writes that index.
//
// A full queue refuses the record and counts it: the audio thread never
// waits. Queues are sized so that this does not happen in a run.

#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>

template <typename T>
class TSpscQueue {
 public:
  explicit TSpscQueue(std::size_t capacity) : slots_(std::make_unique<T[]>(capacity)), mask_(capacity - 1) {
    if (!std::has_single_bit(capacity)) throw std::invalid_argument("queue capacity must be a power of two");
  }
  TSpscQueue(const TSpscQueue&) = delete;
  TSpscQueue& operator=(const TSpscQueue&) = delete;

  // Producer side. False (and counted) when the queue is full.
  bool Push(const T& value) noexcept {
    const std::size_t tail = tail_.load(std::memory_order_relaxed);
    if (tail - head_.load(std::memory_order_acquire) > mask_) {
      refused_.fetch_add(1, std::memory_order_relaxed);
      return false;
    }
    slots_[tail & mask_] = value;
    tail_.store(tail + 1, std::memory_order_release);
    return true;
  }

  // Consumer side. False when nothing is waiting.
  bool Pop(T& value) noexcept {
    const std::size_t head = head_.load(std::memory_order_relaxed);
    if (head == tail_.load(std::memory_order_acquire)) return false;
    value = slots_[head & mask_];
    head_.store(head + 1, std::memory_order_release);
    return true;
  }

  std::uint64_t Refused() const noexcept { return refused_.load(std::memory_order_relaxed); }

 private:
  std::unique_ptr<T[]> slots_;
  const std::size_t mask_;
  alignas(64) std::atomic<std::size_t> tail_{0};
  alignas(64) std::atomic<std::size_t> head_{0};
  std::atomic<std::uint64_t> refused_{0};
};

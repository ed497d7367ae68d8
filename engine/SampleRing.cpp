/*
 * Implements the ring's writer and reader over one power-of-two array of slots. Write claims a
 * range, copies it in at most two pieces around the wrap, then publishes it. Read checks the range
 * against the published count, copies the same way, then checks the claim. Reset zeroes both
 * counters.
 */
#include "engine/SampleRing.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <stdexcept>

// mask_ is capacity - 1, so with capacity 1024 sample 1030 lands in slot 1030 & 1023 = 6.
TSampleRing::TSampleRing(std::size_t capacity) : slots_(std::make_unique<float[]>(capacity)), mask_(capacity - 1) {
  if (!std::has_single_bit(capacity)) throw std::invalid_argument("ring capacity must be a power of two");
}

void TSampleRing::Write(const float* samples, std::size_t count) noexcept {
  std::uint64_t at = written_.load(std::memory_order_relaxed);
  // A block larger than the ring: only its newest samples can stay.
  if (count > Capacity()) {
    // With 1500 samples for 1024 slots, the first 476 are skipped and at moves past them, so the
    // kept 1024 keep the numbers they would have had.
    at += count - Capacity();
    samples += count - Capacity();
    count = Capacity();
    written_.store(at, std::memory_order_release);
  }
  claimed_.store(at + count, std::memory_order_release);
  std::atomic_thread_fence(std::memory_order_seq_cst);
  const std::size_t slot = at & mask_;
  // first is the run up to the array's end and the rest wraps to slot 0: slot 1000 with count 100
  // puts 24 at the end and 76 from slot 0.
  const std::size_t first = std::min(count, Capacity() - slot);
  std::memcpy(&slots_[slot], samples, first * sizeof(float));
  std::memcpy(&slots_[0], samples + first, (count - first) * sizeof(float));
  written_.store(at + count, std::memory_order_release);
}

bool TSampleRing::Read(std::uint64_t first, float* out, std::size_t count) const noexcept {
  if (count > Capacity()) return false;
  const std::uint64_t written = written_.load(std::memory_order_acquire);
  // With written 5000 and capacity 1024, 3976 is the oldest first accepted, since 5000 - 3975 =
  // 1025 exceeds the capacity.
  if (first + count > written || written - first > Capacity()) return false;
  const std::size_t slot = first & mask_;
  const std::size_t head = std::min(count, Capacity() - slot);
  std::memcpy(out, &slots_[slot], head * sizeof(float));
  std::memcpy(out + head, &slots_[0], (count - head) * sizeof(float));
  // This fence pairs with the writer's, so a claim made before or during the copy is seen by the
  // load below.
  std::atomic_thread_fence(std::memory_order_seq_cst);
  // The slots copied stay ours while the writer has not claimed past first + capacity.
  return claimed_.load(std::memory_order_relaxed) <= first + Capacity();
}

void TSampleRing::Reset() noexcept {
  claimed_.store(0, std::memory_order_relaxed);
  written_.store(0, std::memory_order_relaxed);
}

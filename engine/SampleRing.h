#pragma once
// The captured samples, addressed by their absolute number since the start of
// the run: sample n stays readable until the ring has taken Capacity() newer
// ones. One thread writes (the capture); any thread may read a stretch by its
// numbers, and learns whether it got it whole.
//
// Memory ordering: before overwriting slots the writer announces how far it
// is about to write (claimed_, release, then a fence); after copying them it
// publishes how far it has written (written_, release). A reader loads
// written_ with acquire, so the samples below it are visible; after its copy
// it fences and loads claimed_: if the writer has claimed a slot the reader
// copied from, the copy may be torn and is refused. The writer never waits.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

class TSampleRing {
 public:
  // capacity: a power of two.
  explicit TSampleRing(std::size_t capacity);
  TSampleRing(const TSampleRing&) = delete;
  TSampleRing& operator=(const TSampleRing&) = delete;

  std::size_t Capacity() const { return mask_ + 1; }

  // Writer side: appends, overwriting the oldest samples.
  void Write(const float* samples, std::size_t count) noexcept;
  // The number of the next sample to be written: every sample below it has been written.
  std::uint64_t Written() const noexcept { return written_.load(std::memory_order_acquire); }

  // Copies samples [first, first + count) to out. False when some are not
  // written yet or already overwritten; out is then not to be used.
  bool Read(std::uint64_t first, float* out, std::size_t count) const noexcept;

  // Back to sample 0. Only while no thread writes or reads.
  void Reset() noexcept;

 private:
  std::unique_ptr<float[]> slots_;
  const std::size_t mask_;
  alignas(64) std::atomic<std::uint64_t> claimed_{0};
  alignas(64) std::atomic<std::uint64_t> written_{0};
};

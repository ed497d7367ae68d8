#pragma once
// The newest value of something one thread produces and another shows: a
// triple buffer. The writer fills its own buffer and swaps it into the middle;
// the reader, when the middle holds something newer, swaps it out. Neither
// waits, nothing is allocated, and a slow reader sees the newest value, never
// a backlog.
//
// Memory ordering: the writer publishes its buffer with an acq_rel exchange
// of middle_ (the fresh bit set); the reader takes it with an acq_rel
// exchange, so the writer's stores are visible to it, and its own reads of
// the old buffer finish before the writer can get that buffer back.

#include <array>
#include <atomic>
#include <cstdint>

template <typename T>
class TLatestValue {
 public:
  // Writer side.
  T& Back() noexcept { return buffers_[back_]; }
  void Publish() noexcept { back_ = middle_.exchange(back_ | kFresh, std::memory_order_acq_rel) & kIndex; }

  // Reader side: true when a newer value was published since the last call;
  // Front() holds the newest value either way.
  bool Update() noexcept {
    if ((middle_.load(std::memory_order_relaxed) & kFresh) == 0) return false;
    front_ = middle_.exchange(front_, std::memory_order_acq_rel) & kIndex;
    return true;
  }
  const T& Front() const noexcept { return buffers_[front_]; }

 private:
  static constexpr std::uint8_t kIndex = 3;
  static constexpr std::uint8_t kFresh = 4;
  std::array<T, 3> buffers_{};
  std::uint8_t back_ = 0;
  std::uint8_t front_ = 1;
  std::atomic<std::uint8_t> middle_{2};
};

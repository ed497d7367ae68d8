#pragma once
// Whether the radio may be sent audio now, between the keying thread, which
// opens the gate once the output has confirmed the transmitter keyed and
// closes it before it drops the output, and the sound output's thread, which
// sends audio only while the gate is open. The radio never gets audio
// unkeyed: audio already handed to the sound output is still heard a little
// later (the output's latency), so closing answers until when, and the
// keying thread keeps the transmitter keyed that long.
//
// Memory ordering: the output thread announces that it is filling a block
// (busy_) before it looks at the gate, and the keying thread closes the gate
// before it looks whether a block is being filled, all sequentially
// consistent: either the block saw the gate closed, or Close waits for it
// and then reads the time it has published.

#include <atomic>
#include <cstdint>

class TAudioGate {
 public:
  // ---- The keying thread.
  void Open() noexcept { open_.store(true, std::memory_order_seq_cst); }
  // Closes the gate and answers the monotonic time (ns) until which audio
  // already sent is heard; 0 when none was sent. Waits for a block being
  // filled now, which takes a moment and never blocks.
  std::int64_t Close() noexcept;
  bool IsOpen() const noexcept { return open_.load(std::memory_order_seq_cst); }

  // ---- The sound output's thread, around each block.
  // Answers whether the block may carry audio.
  bool Enter() noexcept {
    busy_.store(true, std::memory_order_seq_cst);
    return open_.load(std::memory_order_seq_cst);
  }
  // heardUntilNs: when the last sample of the block is heard, if it carried
  // audio; 0 for a silent block.
  void Leave(std::int64_t heardUntilNs) noexcept {
    if (heardUntilNs != 0) heardUntil_.store(heardUntilNs, std::memory_order_seq_cst);
    busy_.store(false, std::memory_order_seq_cst);
  }

 private:
  std::atomic<bool> open_{false};
  std::atomic<bool> busy_{false};
  std::atomic<std::int64_t> heardUntil_{0};
};

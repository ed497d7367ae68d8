// The hand-over structures between the audio thread and the others: the
// sample ring addressed by sample number, the event queue, the latest value.
#include <gtest/gtest.h>

#include <atomic>
#include <numeric>
#include <thread>
#include <vector>

#include "engine/LatestValue.h"
#include "engine/SampleRing.h"
#include "engine/SpscQueue.h"

namespace {

// Each sample holds its own number, so any read can be checked against where it came from; the
// numbers stay below 2^24 in these tests, where a float is still exact.
std::vector<float> Counting(std::uint64_t first, std::size_t n) {
  std::vector<float> v(n);
  for (std::size_t i = 0; i < n; ++i) v[i] = float(first + i);
  return v;
}

// Reads across the wrap and at the edges of what the ring still holds.
TEST(SampleRing, ReadsByNumberWhatItStillHolds) {
  struct Case {
    std::uint64_t First;
    std::size_t Count;
    bool Whole;
  };
  // With 16 slots and 40 samples written, the ring holds samples 24 to 39: a read is whole only
  // inside that range, so 23 (overwritten), 40 (not yet written) and 17 samples from 24 all fail.
  TSampleRing ring(16);
  for (std::uint64_t at = 0; at < 40; at += 5) ring.Write(Counting(at, 5).data(), 5);  // 0..39 written
  ASSERT_EQ(ring.Written(), 40u);
  for (const Case c : {Case{24, 16, true}, Case{30, 10, true}, Case{23, 4, false}, Case{35, 6, false},
                       Case{39, 1, true}, Case{40, 1, false}, Case{0, 1, false}, Case{24, 17, false}}) {
    std::vector<float> out(c.Count, -1.0f);
    EXPECT_EQ(ring.Read(c.First, out.data(), c.Count), c.Whole) << c.First << "+" << c.Count;
    if (c.Whole) {
      EXPECT_EQ(out, Counting(c.First, c.Count)) << c.First;
    }
  }
}

TEST(SampleRing, ABlockLargerThanTheRingKeepsItsNewestSamples) {
  TSampleRing ring(8);
  // Twenty samples into eight slots leave 12 to 19.
  ring.Write(Counting(0, 20).data(), 20);
  EXPECT_EQ(ring.Written(), 20u);
  std::vector<float> out(8);
  ASSERT_TRUE(ring.Read(12, out.data(), 8));
  EXPECT_EQ(out, Counting(12, 8));
  // A capacity of 12 is refused, while the 8, 16 and 1024 used here are accepted.
  EXPECT_THROW(TSampleRing(12), std::invalid_argument);
}

// A reader on another thread never gets a torn copy: what it accepts is
// exactly the samples of those numbers.
TEST(SampleRing, AReaderOnAnotherThreadGetsWholeStretchesOrNone) {
  TSampleRing ring(1024);
  std::atomic<bool> done{false};
  std::atomic<bool> enough{false};
  std::thread writer([&] {
    std::vector<float> block(64);
    // The writer stops once the reader has seen enough; its values wrap at 1,000,000 to stay exact
    // as floats.
    for (std::uint64_t at = 0; at < 64ull * 10'000'000 && !enough; at += 64) {
      std::iota(block.begin(), block.end(), float(at % 1'000'000));
      ring.Write(block.data(), block.size());
    }
    done = true;
  });
  int accepted = 0;
  std::vector<float> out(256);
  while (!done && accepted < 2000) {
    const std::uint64_t written = ring.Written();
    if (written < 512) continue;
    // Reading 512 behind the newest keeps the stretch inside the 1024 slots, yet the writer may
    // overwrite it mid-copy, and the read must then return false.
    const std::uint64_t first = written - 512;
    if (!ring.Read(first, out.data(), out.size())) continue;
    ++accepted;
    for (std::size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], float((first + i) % 1'000'000));
  }
  enough = true;
  writer.join();
  EXPECT_GT(accepted, 0);
}

TEST(SpscQueue, KeepsOrderAcrossTheWrapAndRefusesWhenFull) {
  TSpscQueue<int> queue(4);
  int next = 0, expected = 0, value = 0;
  // Three in and three out per round move the indices around the four slots several times.
  for (int round = 0; round < 10; ++round) {
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(queue.Push(next++));
    for (int i = 0; i < 3; ++i) {
      ASSERT_TRUE(queue.Pop(value));
      EXPECT_EQ(value, expected++);
    }
  }
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(queue.Push(i));
  // The fifth push finds all four slots full and is counted as refused.
  EXPECT_FALSE(queue.Push(99));
  EXPECT_EQ(queue.Refused(), 1u);
  EXPECT_FALSE(TSpscQueue<int>(4).Pop(value));
}

TEST(LatestValue, TheReaderSeesTheNewestAndOnlyOnce) {
  TLatestValue<int> latest;
  EXPECT_FALSE(latest.Update());
  // Three publishes before one update: the reader gets only the newest, and a second update
  // reports nothing new.
  for (int v : {1, 2, 3}) {
    latest.Back() = v;
    latest.Publish();
  }
  EXPECT_TRUE(latest.Update());
  EXPECT_EQ(latest.Front(), 3);
  EXPECT_FALSE(latest.Update());
  EXPECT_EQ(latest.Front(), 3);
  latest.Back() = 4;
  latest.Publish();
  EXPECT_TRUE(latest.Update());
  EXPECT_EQ(latest.Front(), 4);
}

}  // namespace

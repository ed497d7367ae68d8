#pragma once
// The two clocks the program reads, in nanoseconds: the monotonic one for
// intervals (steps, guards, wake-ups) and the wall clock for stamps. Both are
// read through the vDSO, without a system call, so the audio thread may.

#include <time.h>

#include <cstdint>

inline std::int64_t ClockNs(clockid_t clock) noexcept {
  timespec now{};
  clock_gettime(clock, &now);
  return std::int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}
inline std::int64_t MonotonicNs() noexcept { return ClockNs(CLOCK_MONOTONIC); }
inline std::int64_t WallClockNs() noexcept { return ClockNs(CLOCK_REALTIME); }

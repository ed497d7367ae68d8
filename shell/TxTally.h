#pragma once
// How long the transmitter was keyed today, counted in the VOX's steps from
// the key and release events: it starts again from 0 on a new day.

#include <cstdint>
#include <string>

class TTxTally {
 public:
  // day: any number that changes once a day (the local date's Julian day).
  void Keyed(std::uint64_t step, std::int64_t day);
  void Released(std::uint64_t step, std::int64_t day);
  // Keyed time today up to nowStep (a transmission going on counts so far).
  std::uint64_t TodayMs(std::uint64_t nowStep, std::int64_t day) const;

 private:
  void NewDay(std::int64_t day);

  std::int64_t day_ = 0;
  std::uint64_t doneMs_ = 0;
  bool keyed_ = false;
  std::uint64_t keyedStep_ = 0;
};

// "2 min 5 s", "0 s", "1 h 3 min".
std::string DurationWords(std::uint64_t ms);

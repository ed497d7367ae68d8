/*
 * Totals the milliseconds keyed on the current day from key and release steps. A day number
 * differing from the stored one resets the total. TodayMs adds a transmission still in progress.
 * DurationWords turns milliseconds into words.
 */
#include "shell/TxTally.h"

#include "engine/VoxCore.h"

void TTxTally::NewDay(std::int64_t day) {
  // The same day keeps its total. Any other day number starts again from 0.
  if (day == day_) return;
  day_ = day;
  doneMs_ = 0;
}

void TTxTally::Keyed(std::uint64_t step, std::int64_t day) {
  NewDay(day);
  keyed_ = true;
  keyedStep_ = step;
}

void TTxTally::Released(std::uint64_t step, std::int64_t day) {
  if (!keyed_) return;
  keyed_ = false;
  // A transmission over midnight counts on the day it ended.
  const std::uint64_t ms = step > keyedStep_ ? (step - keyedStep_) * TVoxCore::kStepMs : 0;
  NewDay(day);
  doneMs_ += ms;
}

std::uint64_t TTxTally::TodayMs(std::uint64_t nowStep, std::int64_t day) const {
  // Asked on a day other than the stored one, the finished total is 0.
  const std::uint64_t done = day == day_ ? doneMs_ : 0;
  // A transmission in progress counts up to nowStep. A nowStep not after the key step adds
  // nothing.
  if (!keyed_ || nowStep <= keyedStep_) return done;
  return done + (nowStep - keyedStep_) * TVoxCore::kStepMs;
}

std::string DurationWords(std::uint64_t ms) {
  // For example, 125000 ms is 125 s, which is 0 h and 2 min, so the result is "2 min 5 s". Seconds
  // are dropped once hours appear.
  const std::uint64_t seconds = ms / 1000;
  const std::uint64_t hours = seconds / 3600;
  const std::uint64_t minutes = seconds / 60 % 60;
  if (hours > 0) return std::to_string(hours) + " h " + std::to_string(minutes) + " min";
  if (minutes > 0) return std::to_string(minutes) + " min " + std::to_string(seconds % 60) + " s";
  return std::to_string(seconds) + " s";
}

#pragma once
// What a replay is asked for: the recording, the values that stand in for the
// settings file's GAIN and DELAY (threshold and hang-time position, 0..100),
// and where the table and the plot go.

#include <optional>
#include <string>

struct TReplayOptions {
  std::string recording{};
  std::optional<int> gain{};
  std::optional<int> delay{};
  std::string csvPath{};   // empty: no CSV
  std::string plotPath{};  // empty: no plot
};

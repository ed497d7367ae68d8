#pragma once
// What a replay is asked for: the recording, the values that stand in for the
// settings file's GAIN and DELAY (threshold and hang-time position, 0..100),
// the lead and the radio's switching time the lost speech is reckoned with,
// and where the table and the plot go.

#include <optional>
#include <string>

struct TReplayOptions {
  std::string recording{};
  std::optional<int> gain{};
  std::optional<int> delay{};
  std::optional<int> leadMs{};  // what the lead would be; the settings' when not given
  std::optional<int> txUpMs{};  // the radio's switching time; 150 ms when not given
  std::string csvPath{};        // empty: no CSV
  std::string plotPath{};       // empty: no plot
};

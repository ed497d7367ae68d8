#pragma once
// What a replay is asked for: the recording, the values that stand in for the
// settings file's GAIN and DELAY (threshold and hang-time position, 0..100),
// the lead and the radio's switching time the lost speech is reckoned with,
// and where the table and the plot go.

#include <optional>
#include <string>

struct TReplayOptions {
  std::string Recording{};
  std::optional<int> Threshold{};
  std::optional<int> Delay{};
  std::optional<int> LeadMs{};  // what the lead would be; the settings' when not given
  std::optional<int> TxUpMs{};  // the radio's switching time; 150 ms when not given
  std::string CsvPath{};        // empty: no CSV
  std::string PlotPath{};       // empty: no plot
};

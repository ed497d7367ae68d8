#pragma once
// One day's transmit totals and the file that keeps them: TALMO.STATS, CSV
// with the header "date,tx_seconds,keyups,kerchunks,timeouts" and one line
// per local date (ISO, 2024-05-31), oldest first. A line that does not read
// as one day's totals (cut short by a crash of the disk, edited by hand) is
// passed over and the rest of the file still counts.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

struct TDayTotals {
  double TxSeconds = 0;
  std::uint64_t Keyups = 0;
  std::uint64_t Kerchunks = 0;
  std::uint64_t Timeouts = 0;

  TDayTotals& operator+=(const TDayTotals& more);
  bool operator==(const TDayTotals&) const = default;
};

// The days by ISO date; ordered, so the oldest comes first.
using TDayTable = std::map<std::string, TDayTotals>;

inline constexpr const char* kStatsFileName = "TALMO.STATS";
inline constexpr const char* kStatsHeader = "date,tx_seconds,keyups,kerchunks,timeouts";

// TALMO.STATS in the settings file's folder.
std::string StatsFilePath(const std::string& iniFileName);

// The days of a file's text; two lines of one date add up. damaged, when
// given, counts the lines passed over.
TDayTable ParseDayTable(std::string_view text, int* damaged = nullptr);
// The file's text: the header, then one line per day; seconds to the hundredth.
std::string FormatDayTable(const TDayTable& days);

// The local date of a moment (seconds since the epoch) as "YYYY-MM-DD".
std::string LocalDate(double epochSeconds);
// The ISO date so many days before (or, negative, after) another one.
std::string DaysBefore(const std::string& isoDate, int days);
// Seconds as "H:MM:SS".
std::string TxTimeText(double seconds);

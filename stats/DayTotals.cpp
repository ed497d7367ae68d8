/*
 * Reads and writes the CSV text of the per-day transmit totals and does the date arithmetic behind
 * them. ParseDayTable checks every field strictly and counts the lines it cannot read instead of
 * failing, and FormatDayTable writes the header and one line per date. ISO date strings are used
 * as the map keys, so the map's text order is also date order. The local-date, day-shift and
 * H:MM:SS helpers serve the report and the recorder.
 */
#include "stats/DayTotals.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <optional>
#include <vector>

namespace {

// Splits on every comma: "a,,b" gives three fields, a trailing comma gives an empty last field,
// and an empty line gives one empty field.
std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  for (;;) {
    const std::size_t comma = line.find(',');
    fields.push_back(line.substr(0, comma));
    if (comma == std::string_view::npos) return fields;
    line.remove_prefix(comma + 1);
  }
}

std::optional<std::chrono::year_month_day> IsoDate(std::string_view text) {
  // Exactly YYYY-MM-DD, and a day the calendar has.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  int year = 0;
  unsigned month = 0;
  unsigned day = 0;
  const auto number = [](std::string_view digits, auto& value) {
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // from_chars takes a minus sign for the int year, so the digit check is what turns down
    // "-999".
    return error == std::errc() && end == digits.data() + digits.size() &&
           digits.find_first_not_of("0123456789") == std::string_view::npos;
  };
  if (!number(text.substr(0, 4), year) || !number(text.substr(5, 2), month) || !number(text.substr(8, 2), day))
    return std::nullopt;
  const std::chrono::year_month_day date{std::chrono::year(year), std::chrono::month(month), std::chrono::day(day)};
  // Turns down dates the calendar lacks, such as 2023-02-30.
  if (!date.ok()) return std::nullopt;
  return date;
}

std::string IsoText(const std::chrono::year_month_day& date) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", int(date.year()), unsigned(date.month()), unsigned(date.day()));
  return text;
}

bool Count(std::string_view text, std::uint64_t& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Signs are turned down by the unsigned parse, and a count too large for 64 bits fails as out of
  // range.
  return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

bool Seconds(std::string_view text, double& value) {
  // Digits and one point only: no signs, exponents, "inf" or "nan".
  if (text.empty() || text.find_first_not_of("0123456789.") != std::string_view::npos) return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // "1.2.3" stops parsing at the second point, so end misses the text's end and the field fails.
  return error == std::errc() && end == text.data() + text.size() && std::isfinite(value);
}

}  // namespace

TDayTotals& TDayTotals::operator+=(const TDayTotals& more) {
  TxSeconds += more.TxSeconds;
  Keyups += more.Keyups;
  Kerchunks += more.Kerchunks;
  Timeouts += more.Timeouts;
  return *this;
}

std::string StatsFilePath(const std::string& iniFileName) {
  const std::size_t slash = iniFileName.rfind('/');
  // "/etc/talmo/talmo.ini" gives "/etc/talmo/TALMO.STATS"; a name with no slash gives the bare
  // file name.
  return slash == std::string::npos ? kStatsFileName : iniFileName.substr(0, slash + 1) + kStatsFileName;
}

TDayTable ParseDayTable(std::string_view text, int* damaged) {
  TDayTable days;
  int passedOver = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A last line with no newline is taken whole, and nothing is left over.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    // Lines ending in CRLF read like LF lines.
    if (line.ends_with('\r')) line.remove_suffix(1);
    // Blank lines and header lines are skipped wherever they stand and are not counted as damaged.
    if (line.empty() || line == kStatsHeader) continue;
    const std::vector<std::string_view> fields = Fields(line);
    TDayTotals day;
    if (fields.size() != 5 || !IsoDate(fields[0]) || !Seconds(fields[1], day.TxSeconds) ||
        !Count(fields[2], day.Keyups) || !Count(fields[3], day.Kerchunks) || !Count(fields[4], day.Timeouts)) {
      ++passedOver;
      continue;
    }
    // The key is the date exactly as written, which passed IsoDate, so two lines with one date add
    // into one day.
    days[std::string(fields[0])] += day;
  }
  if (damaged) *damaged = passedOver;
  return days;
}

std::string FormatDayTable(const TDayTable& days) {
  std::string text = std::string(kStatsHeader) + "\n";
  for (const auto& [date, day] : days) {
    char line[160];
    // Seconds are rounded to the hundredth, so 12.5 is written "12.50"; the map gives the lines in
    // date order.
    std::snprintf(line, sizeof line, "%s,%.2f,%llu,%llu,%llu\n", date.c_str(), day.TxSeconds,
                  static_cast<unsigned long long>(day.Keyups), static_cast<unsigned long long>(day.Kerchunks),
                  static_cast<unsigned long long>(day.Timeouts));
    text += line;
  }
  return text;
}

std::string LocalDate(double epochSeconds) {
  // Flooring moves a moment before the epoch with a fraction to the earlier second; the date is
  // taken in the local time zone.
  const std::time_t seconds = static_cast<std::time_t>(std::floor(epochSeconds));
  std::tm local{};
  localtime_r(&seconds, &local);
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &local);
  return text;
}

std::string DaysBefore(const std::string& isoDate, int days) {
  const std::optional<std::chrono::year_month_day> date = IsoDate(isoDate);
  if (!date) return isoDate;
  // Counting in sys_days crosses month and year ends: one day before 2024-03-01 is 2024-02-29. A
  // date that does not read comes back unchanged.
  return IsoText(std::chrono::year_month_day(std::chrono::sys_days(*date) - std::chrono::days(days)));
}

std::string TxTimeText(double seconds) {
  // Negative seconds count as 0, and rounding comes before splitting: 3725.6 gives "1:02:06".
  // Hours have no limit, so 90000 gives "25:00:00".
  const long long whole = std::llround(std::max(seconds, 0.0));
  char text[32];
  std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", whole / 3600, whole / 60 % 60, whole % 60);
  return text;
}

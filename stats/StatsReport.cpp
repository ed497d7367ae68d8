/*
 * Builds the fixed-width text table that "talmo --stats" prints and prints it. StatsReport walks
 * the days back from today through DaysBefore and looks each one up in the table. PrintStats reads
 * the file, parses it, reports on today's local date and adds a count of the damaged lines it
 * skipped.
 */
#include "stats/StatsReport.h"

#include <cstdio>

#include "engine/Clock.h"
#include "platform/FileContents.h"

namespace {

std::string Line(const std::string& label, const TDayTotals& day) {
  char text[160];
  std::snprintf(text, sizeof text, "%-10s  %9s  %8llu  %9llu  %9llu\n", label.c_str(),
                TxTimeText(day.TxSeconds).c_str(), static_cast<unsigned long long>(day.Keyups),
                static_cast<unsigned long long>(day.Kerchunks), static_cast<unsigned long long>(day.Timeouts));
  return text;
}

}  // namespace

std::string StatsReport(const TDayTable& days, const std::string& today, int dayCount) {
  std::string text = "date          TX time   key-ups  kerchunks  time-outs\n";
  TDayTotals sum;
  // Counting back from dayCount - 1 to 0 puts the oldest day first: with 7 and 2024-05-31, the
  // rows run from 2024-05-25 to 2024-05-31.
  for (int back = dayCount - 1; back >= 0; --back) {
    const std::string date = DaysBefore(today, back);
    const auto day = days.find(date);
    // A day missing from the table shows zeros and still adds nothing to the sum.
    const TDayTotals totals = day == days.end() ? TDayTotals{} : day->second;
    sum += totals;
    text += Line(date, totals);
  }
  return text + Line(std::to_string(dayCount) + " days", sum);
}

int PrintStats(const std::string& iniFileName) {
  const std::string path = StatsFilePath(iniFileName);
  std::string text;
  const TReadResult read = ReadFileContents(path, text);
  // Only Failed stops here; a Missing file goes on with empty text and prints a table of zeros.
  if (read == TReadResult::Failed) {
    std::fprintf(stderr, "talmo: cannot read %s\n", path.c_str());
    return 1;
  }
  int damaged = 0;
  const TDayTable days = ParseDayTable(text, &damaged);
  std::printf("Transmit totals in %s\n%s", path.c_str(),
              StatsReport(days, LocalDate(double(WallClockNs()) / 1e9)).c_str());
  if (damaged > 0) std::printf("(%d damaged line%s passed over)\n", damaged, damaged == 1 ? "" : "s");
  return 0;
}

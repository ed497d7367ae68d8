/*
 * Tests how a tick trace turns per-tick samples into keyed spans, a summary line, a span report
 * and a CSV file, and how its number formatting rounds. Each sample carries a time, a level, a
 * threshold, a keyed flag and a time-out flag, added in time order with Add. KeyedSpans groups
 * consecutive keyed ticks into spans. SpanLine and SummaryLine turn the spans and the trace's end
 * time into text. WriteSpanReport and WriteCsv put the same data on a stream, and SaveCsv writes
 * the CSV to a file or throws EReplayInput with the path and the system's reason.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "replay/ReplayError.h"
#include "replay/TickTrace.h"
#include "support/ScratchFolder.h"

namespace {

// One tick per character, 10 ms apart, the first at 0.010 s: '.' idle,
// 'K' keyed, 'T' released by the time-out (or locked out after it).
TTickTrace TraceOf(const std::string& ticks) {
  // Tick i sits at (i + 1) / 100 s, so the string ".K" yields samples at 0.010 s and 0.020 s.
  TTickTrace trace;
  // Fields in the order the CSV prints them (time, level 20 when keyed else 3, threshold 10,
  // keyed), followed by the time-out flag, which the CSV does not show.
  for (std::size_t i = 0; i < ticks.size(); ++i)
    trace.Add({double(i + 1) / 100, ticks[i] == 'K' ? 20 : 3, 10, ticks[i] == 'K', ticks[i] == 'T'});
  return trace;
}

// Expected output of a trace: one SpanLine per span, then the SummaryLine built from the same
// spans and the trace's last tick time.
std::vector<std::string> Lines(const TTickTrace& trace) {
  std::vector<std::string> lines;
  for (const TKeyedSpan& span : trace.KeyedSpans()) lines.push_back(SpanLine(span));
  lines.push_back(SummaryLine(trace.KeyedSpans(), trace.EndS()));
  return lines;
}

struct TSpanCase {
  const char* What;
  std::string Ticks;
  std::vector<std::string> Lines;
};

TEST(TickTraceTest, KeyedSpansAndSummary) {
  const TSpanCase cases[] = {
      {"no ticks", "", {"0 keyed spans, 0.000 s keyed of 0.000 s (0.0 %)"}},
      {"never keyed", "....", {"0 keyed spans, 0.000 s keyed of 0.040 s (0.0 %)"}},
      {"one span inside",
       "..KKK...",
       {"keyed 0.030 s to 0.060 s (0.030 s)", "1 keyed span, 0.030 s keyed of 0.080 s (37.5 %)"}},
      {"keyed from the first tick, two spans",
       "KK..KKK.",
       {"keyed 0.010 s to 0.030 s (0.020 s)", "keyed 0.050 s to 0.080 s (0.030 s)",
        "2 keyed spans, 0.050 s keyed of 0.080 s (62.5 %)"}},
      {"still keyed at the end closes at the last tick",
       "..KKKK",
       {"keyed 0.030 s to 0.060 s (0.030 s)", "1 keyed span, 0.030 s keyed of 0.060 s (50.0 %)"}},
      {"keyed only at the last tick spent no time keyed", "....K", {"0 keyed spans, 0.000 s keyed of 0.050 s (0.0 %)"}},
      {"ended by the time-out, then locked out",
       ".KKKTTT..KK.",
       {"keyed 0.020 s to 0.050 s (0.030 s) — time-out", "keyed 0.100 s to 0.120 s (0.020 s)",
        "2 keyed spans, 0.050 s keyed of 0.120 s (41.7 %), 1 time-out"}},
      {"two time-outs",
       "KKT.KKT.",
       {"keyed 0.010 s to 0.030 s (0.020 s) — time-out", "keyed 0.050 s to 0.070 s (0.020 s) — time-out",
        "2 keyed spans, 0.040 s keyed of 0.080 s (50.0 %), 2 time-outs"}},
      {"a time-out mark away from a span's end does not touch it",
       "KK.T.",
       {"keyed 0.010 s to 0.030 s (0.020 s)", "1 keyed span, 0.020 s keyed of 0.050 s (40.0 %)"}},
  };
  // c.What names the failing case in the message.
  for (const TSpanCase& c : cases) EXPECT_EQ(Lines(TraceOf(c.Ticks)), c.Lines) << c.What;
}

// 120000 ticks of 10 ms end at 1200 s. Ticks 123 to 344 give 1.230 to 3.450, and ticks 70001 to
// 99999 give 700.010 to 1000.000. Together that is 302.210 s of 1200 s, which rounds to 25.2 %.
TEST(TickTraceTest, LongRecordingTimesStayExactToTheMillisecond) {
  // 20 minutes of ticks, summed up as doubles: 1.23 or 3.45 must not read 1.229.
  TTickTrace trace;
  for (int tick = 1; tick <= 120000; ++tick) {
    // Each time is a product tick * 0.01, which need not be the double closest to the decimal, yet
    // the report must still print the exact three places.
    const double timeS = tick * 0.01;
    trace.Add({timeS, 0, 10, (tick >= 123 && tick < 345) || (tick >= 70001 && tick < 100000), false});
  }
  // The report holds the same lines that Lines collects, each ended by a newline.
  std::ostringstream report;
  WriteSpanReport(report, trace);
  EXPECT_EQ(report.str(),
            "keyed 1.230 s to 3.450 s (2.220 s)\n"
            "keyed 700.010 s to 1000.000 s (299.990 s)\n"
            "2 keyed spans, 302.210 s keyed of 1200.000 s (25.2 %)\n");
}

// Times print with three decimals and keyed as 0 or 1. The last row shows keyed 0 even though its
// time-out flag is set, because the CSV has no time-out column.
TEST(TickTraceTest, CsvHasOneRowPerTick) {
  TTickTrace trace;
  trace.Add({0.01, 0, 10, false, false});
  trace.Add({0.02, 12, 10, true, false});
  trace.Add({1.5, 130, 100, true, false});
  trace.Add({1.51, 7, 100, false, true});
  std::ostringstream csv;
  trace.WriteCsv(csv);
  EXPECT_EQ(csv.str(),
            "time_s,level,threshold,keyed\n"
            "0.010,0,10,0\n"
            "0.020,12,10,1\n"
            "1.500,130,100,1\n"
            "1.510,7,100,0\n");
}

// FixedText rounds to the given number of places. A value that rounds to zero prints without a
// minus sign, and a carry may add a digit: 99.95 at one place becomes "100.0".
TEST(TickTraceTest, NumbersRoundToTheirPlacesWithoutMinusZero) {
  EXPECT_EQ(FixedText(1.2345, 3), "1.234");  // the double just below 1.2345
  EXPECT_EQ(FixedText(2.0, 3), "2.000");
  EXPECT_EQ(FixedText(-0.0001, 3), "0.000");
  EXPECT_EQ(FixedText(99.95, 1), "100.0");
}

// SaveCsv writes to the file exactly what WriteCsv would put on a stream.
TEST(TickTraceTest, SavesTheCsvOrSaysWhyNot) {
  TScratchFolder folder;
  const TTickTrace trace = TraceOf(".K");
  SaveCsv(trace, folder / "ticks.csv");
  EXPECT_EQ(FileText(folder / "ticks.csv"), "time_s,level,threshold,keyed\n0.010,3,10,0\n0.020,20,10,1\n");

  // Creating a file there fails because the parent folders do not exist.
  const std::string nowhere = folder / "no/such/folder/ticks.csv";
  try {
    SaveCsv(trace, nowhere);
    // Reached only when SaveCsv returned instead of throwing.
    ADD_FAILURE() << "wrote into a missing folder";
  } catch (const EReplayInput& error) {
    EXPECT_EQ(std::string(error.what()), "Cannot write " + nowhere + ": No such file or directory");
  }
}

}  // namespace

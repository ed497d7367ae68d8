/*
 * Turns a replay's tick records into the reports the user reads: keyed spans, a summary line and a
 * CSV. Numbers are written by FixedText, so the point and places do not depend on the locale.
 * KeyedSpans groups consecutive keyed ticks into spans. WriteSpanReport prints them with a summary
 * over the trace's end time, and SaveCsv writes WriteCsv's table into a file.
 */
#include "replay/TickTrace.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fstream>
#include <ostream>

#include "replay/ReplayError.h"

std::string FixedText(double value, int decimals) {
  char text[64];
  const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
  std::string fixed(text, result.ptr);
  // A value that rounds to zero from below would read "-0.000".
  if (fixed.find_first_not_of("-0.") == std::string::npos && fixed.front() == '-') fixed.erase(0, 1);
  return fixed;
}

std::vector<TKeyedSpan> TTickTrace::KeyedSpans() const {
  std::vector<TKeyedSpan> spans;
  bool inSpan = false;
  for (const TTickRecord& record : records_) {
    if (record.Keyed && !inSpan) {
      spans.push_back({record.TimeS, record.TimeS, false});
      inSpan = true;
    } else if (!record.Keyed && inSpan) {
      spans.back().EndS = record.TimeS;
      // The time-out flag comes from the first unkeyed tick, the one on which the forced release
      // is recorded.
      spans.back().EndedByTimeOut = record.TimedOut;
      inSpan = false;
    }
  }
  // Example: ticks at 0.00, 0.01 and 0.02 with only the last keyed. The open span starts and ends
  // at 0.02, lasts 0 s, and is dropped below.
  if (inSpan) spans.back().EndS = EndS();
  // Keyed only at the very last tick: no time was spent keyed.
  if (!spans.empty() && spans.back().DurationS() <= 0) spans.pop_back();
  return spans;
}

void TTickTrace::WriteCsv(std::ostream& out) const {
  // With a speech margin, band and floor columns replace level and threshold. Those fields then
  // hold the band's distance above the floor and the margin, so they are not written again.
  if (speechMarginDb_) {
    out << "time_s,band_db,floor_db,margin_db,keyed\n";
    for (const TTickRecord& record : records_)
      out << FixedText(record.TimeS, 3) << ',' << FixedText(record.BandDb, 1) << ',' << FixedText(record.FloorDb, 1)
          << ',' << *speechMarginDb_ << ',' << (record.Keyed ? 1 : 0) << '\n';
    return;
  }
  out << "time_s,level,threshold,keyed\n";
  for (const TTickRecord& record : records_)
    out << FixedText(record.TimeS, 3) << ',' << record.Level << ',' << record.Threshold << ',' << (record.Keyed ? 1 : 0)
        << '\n';
}

std::string SpanLine(const TKeyedSpan& span) {
  std::string line = "keyed " + FixedText(span.StartS, 3) + " s to " + FixedText(span.EndS, 3) + " s (" +
                     FixedText(span.DurationS(), 3) + " s)";
  if (span.EndedByTimeOut) line += " — time-out";
  return line;
}

std::string SummaryLine(const std::vector<TKeyedSpan>& spans, double totalS) {
  double keyedS = 0;
  int timeOuts = 0;
  for (const TKeyedSpan& span : spans) {
    keyedS += span.DurationS();
    if (span.EndedByTimeOut) ++timeOuts;
  }
  // An empty trace has a total of 0 and reports 0.0 % rather than dividing by zero.
  const double percent = totalS > 0 ? 100.0 * keyedS / totalS : 0.0;
  std::string line = std::to_string(spans.size()) + (spans.size() == 1 ? " keyed span, " : " keyed spans, ") +
                     FixedText(keyedS, 3) + " s keyed of " + FixedText(totalS, 3) + " s (" + FixedText(percent, 1) +
                     " %)";
  if (timeOuts > 0) line += ", " + std::to_string(timeOuts) + (timeOuts == 1 ? " time-out" : " time-outs");
  return line;
}

void WriteSpanReport(std::ostream& out, const TTickTrace& trace) {
  const std::vector<TKeyedSpan> spans = trace.KeyedSpans();
  for (const TKeyedSpan& span : spans) out << SpanLine(span) << '\n';
  out << SummaryLine(spans, trace.EndS()) << '\n';
}

void SaveCsv(const TTickTrace& trace, const std::string& path) {
  // Binary mode keeps each '\n' as written, so rows end the same on every platform; trunc replaces
  // an existing file.
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file) throw EReplayInput("Cannot write " + path + ": " + std::strerror(errno));
  trace.WriteCsv(file);
  file.close();
  // Checked again after close, since buffered rows are written out there and a failed write sets
  // the stream's failbit.
  if (!file) throw EReplayInput("Cannot write " + path + ": " + std::strerror(errno));
}

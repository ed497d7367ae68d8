#pragma once
// What a replay saw, tick by tick, and the keyed spans a user tunes by:
// "keyed 1.230 s to 3.450 s (2.220 s)" per span, one summary line, and a CSV
// of every tick for a spreadsheet.

#include <cstddef>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

struct TTickRecord {
  double TimeS = 0;  // the simulated clock at the tick
  int Level = 0;     // the smoothed level the trigger compared
  int Threshold = 0;
  bool Keyed = false;  // the transmitter's state after the tick
  // The transmit time-out forced a release since the previous tick, or keeps
  // keying locked out after one.
  bool TimedOut = false;
  int StepLevel = 0;  // the tick's own level, before smoothing
  // The speech detector's band level and the floor under it (dBFS). When it
  // keyed the replay, level and stepLevel are how far the band stood above
  // the floor (whole dB) and threshold is the margin.
  double BandDb = 0;
  double FloorDb = 0;
};

// The transmitter keyed from startS up to, not including, endS.
struct TKeyedSpan {
  double StartS = 0;
  double EndS = 0;
  bool EndedByTimeOut = false;
  double DurationS() const { return EndS - StartS; }
};

class TTickTrace {
 public:
  void Reserve(std::size_t ticks) { records_.reserve(ticks); }
  // Ticks come in time order.
  void Add(const TTickRecord& record) { records_.push_back(record); }
  const std::vector<TTickRecord>& Records() const { return records_; }
  // Keyed by the speech detector at this margin; nothing: by the level meter.
  void SetSpeechMargin(int marginDb) { speechMarginDb_ = marginDb; }
  std::optional<int> SpeechMarginDb() const { return speechMarginDb_; }
  // The time of the last tick, where the recording ran out; 0 without ticks.
  double EndS() const { return records_.empty() ? 0.0 : records_.back().TimeS; }

  // Each keyed state lasts until the next tick; a span still keyed at the
  // last tick ends there. A span ended by the time-out is the one whose next
  // tick carries timedOut.
  std::vector<TKeyedSpan> KeyedSpans() const;
  // Header "time_s,level,threshold,keyed", then one row per tick; keyed by
  // the speech detector, "time_s,band_db,floor_db,margin_db,keyed".
  void WriteCsv(std::ostream& out) const;

 private:
  std::vector<TTickRecord> records_;
  std::optional<int> speechMarginDb_;
};

// "keyed 1.230 s to 3.450 s (2.220 s)", with " — time-out" when the time-out ended it.
std::string SpanLine(const TKeyedSpan& span);
// "3 keyed spans, 6.120 s keyed of 20.000 s (30.6 %)", plus ", 1 time-out" when there were any.
std::string SummaryLine(const std::vector<TKeyedSpan>& spans, double totalS);
// One line per span, then the summary.
void WriteSpanReport(std::ostream& out, const TTickTrace& trace);
// The CSV into a file; throws EReplayInput when it cannot be written.
void SaveCsv(const TTickTrace& trace, const std::string& path);
// value with exactly `decimals` places and a point, whatever the locale.
std::string FixedText(double value, int decimals);

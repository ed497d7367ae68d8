/*
 * Counts each transmission from the VOX events and keeps the day totals both in memory and in the
 * stats file. Take follows key-up, time-out and release events; End turns one finished
 * transmission into TDayTotals, adds it to the session, keeps its span for the last-hour view and
 * hands it to Write, which merges it into the file. Open sets the path and loads the days before
 * events arrive. Times come from the injected clock, moved back by the steps between the event and
 * now.
 */
#include "stats/TransmitStats.h"

#include "engine/Clock.h"
#include "platform/FileContents.h"

TTransmitStats::TTransmitStats(TClock clock) : clock_(std::move(clock)) {}

double TTransmitStats::SystemClock() { return double(WallClockNs()) / 1e9; }

void TTransmitStats::Open(const std::string& path, TReport report) {
  path_ = path;
  report_ = std::move(report);
  std::string text;
  // A file that is missing or cannot be read starts with no days.
  days_ = ReadFileContents(path_, text) == TReadResult::Read ? ParseDayTable(text) : TDayTable{};
}

void TTransmitStats::Take(const TVoxEventRecord& record, std::uint64_t stepsNow, unsigned hangMs) {
  switch (record.Event) {
    case TVoxEvent::kKeyed:
      // A further key-up while already on air is ignored, so the first key step is kept.
      if (onAir_) break;
      onAir_ = true;
      keyStep_ = record.Step;
      timedOut_ = false;
      // The step's own time: the event may reach the main thread a little later.
      startTime_ = clock_() - double(stepsNow - record.Step) / kStepsPerSecond;
      break;
    case TVoxEvent::kTimedOut: timedOut_ = true; break;
    case TVoxEvent::kReleased:
      if (onAir_) End(record.Step, stepsNow, hangMs);
      break;
    case TVoxEvent::kAudioStalled:
      // Released by the keying thread for want of audio: no step comes to tell it.
      if (onAir_) End(stepsNow, stepsNow, hangMs);
      break;
    default: break;
  }
}

void TTransmitStats::Finish(std::uint64_t stepsNow, unsigned hangMs) {
  if (onAir_) End(stepsNow, stepsNow, hangMs);
}

void TTransmitStats::End(std::uint64_t endStep, std::uint64_t stepsNow, unsigned hangMs) {
  onAir_ = false;
  const double now = clock_();
  // The keyed time comes from audio steps, not from the clock.
  const double keyedSeconds = double(endStep - keyStep_) / kStepsPerSecond;
  TDayTotals transmission;
  transmission.TxSeconds = keyedSeconds;
  transmission.Keyups = 1;
  // Hang time is taken off because release follows only after it; a key-up with less than
  // kKerchunkSeconds left counts as a kerchunk.
  transmission.Kerchunks = keyedSeconds - double(hangMs) / 1000 < kKerchunkSeconds ? 1 : 0;
  transmission.Timeouts = timedOut_ ? 1 : 0;
  timedOut_ = false;
  session_ += transmission;

  const double endTime = now - double(stepsNow - endStep) / kStepsPerSecond;
  lastHour_.push_back({startTime_, endTime});
  while (!lastHour_.empty() && lastHour_.front().End < now - kHistorySeconds) lastHour_.pop_front();
  // The transmission counts on the local date of its end, so one that crosses midnight goes whole
  // to the new day.
  Write(LocalDate(endTime), transmission);
}

void TTransmitStats::Write(const std::string& date, const TDayTotals& transmission) {
  // With no path, the totals are kept in memory only.
  if (path_.empty()) {
    days_[date] += transmission;
    return;
  }
  // The file as it is now, which another writer may have changed, plus this transmission.
  std::string text;
  const TReadResult read = ReadFileContents(path_, text);
  // A file that is gone starts afresh; one that cannot be read leaves what was known.
  TDayTable days = read == TReadResult::Read ? ParseDayTable(text) : read == TReadResult::Missing ? TDayTable{} : days_;
  days[date] += transmission;
  const std::string oldest = DaysBefore(LocalDate(clock_()), kDaysKept - 1);
  // ISO strings compare like dates, so this keeps the kDaysKept days up to today and erases the
  // older ones.
  days.erase(days.begin(), days.lower_bound(oldest));
  days_ = days;
  // A file that could not be read is not replaced, so its lines are not overwritten.
  const bool written = read != TReadResult::Failed && ReplaceFileAtomically(path_, FormatDayTable(days));
  if (!written && !writeFailed_ && report_) report_("Cannot write the transmit totals to " + path_);
  // Only the first failure in a row is reported, and a successful write re-arms the report.
  writeFailed_ = !written;
}

TDayTotals TTransmitStats::Today() const {
  const auto day = days_.find(LocalDate(clock_()));
  return day == days_.end() ? TDayTotals{} : day->second;
}

std::vector<TTransmitStats::TSpan> TTransmitStats::LastHour() const {
  const double now = clock_();
  std::vector<TSpan> spans;
  for (const TSpan& span : lastHour_)
    if (span.End >= now - kHistorySeconds) spans.push_back(span);
  // A transmission still on air is shown as a span that runs up to now.
  if (onAir_) spans.push_back({startTime_, now});
  return spans;
}

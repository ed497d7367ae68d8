#pragma once
// Counts the station's transmissions from the events it hands out on the main
// thread. Every key-up counts; a kerchunk is a transmission whose keyed time
// less the hang time is under a second (a tap on the microphone, a noise);
// a time-out counts as one more. The keyed time is counted in steps, so it is
// the audio's own time.
//
// Each finished transmission goes into the day's totals in TALMO.STATS at
// once: the file is read, today's line added to, days older than 400 dropped,
// and the whole file replaced in one atomic step. A kill loses at most the
// transmission on the air; another program that writes the file in between
// (a second station beside the first) keeps its counts. A transmission is
// counted on the local date it ends.
//
// The last hour of transmissions is kept in memory for the web page's strip.

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "engine/VoxEvents.h"
#include "stats/DayTotals.h"

class TTransmitStats {
 public:
  static constexpr double kKerchunkSeconds = 1.0;
  static constexpr int kDaysKept = 400;
  static constexpr double kHistorySeconds = 3600;
  static constexpr double kStepsPerSecond = 100;

  using TClock = std::function<double()>;  // the wall clock, seconds since the epoch
  using TReport = std::function<void(const std::string& line)>;

  // A transmission of the last hour, in seconds since the epoch.
  struct TSpan {
    double Start = 0;
    double End = 0;
  };

  explicit TTransmitStats(TClock clock = SystemClock);

  // Keeps the totals in path from now on (empty: in memory only). A file that
  // cannot be written is told once through report, and again only after a
  // write has worked in between.
  void Open(const std::string& path, TReport report = {});

  // An event of the station, in the order told; stepsNow: the steps run so far.
  void Take(const TVoxEventRecord& record, std::uint64_t stepsNow, unsigned hangMs);
  // The end of the run: a transmission still on the air counts up to now.
  void Finish(std::uint64_t stepsNow, unsigned hangMs);

  // Today's totals (the local date now), as the file held them at the last count.
  TDayTotals Today() const;
  // Everything counted since the program started.
  const TDayTotals& Session() const { return session_; }
  // The transmissions of the last hour, oldest first; one on the air ends now.
  std::vector<TSpan> LastHour() const;
  bool OnTheAir() const { return onAir_; }
  const std::string& Path() const { return path_; }

  static double SystemClock();

 private:
  void End(std::uint64_t endStep, std::uint64_t stepsNow, unsigned hangMs);
  void Write(const std::string& date, const TDayTotals& transmission);

  TClock clock_;
  std::string path_;
  TReport report_;
  bool writeFailed_ = false;
  TDayTable days_;  // as last read or written
  TDayTotals session_;
  bool onAir_ = false;
  std::uint64_t keyStep_ = 0;
  double startTime_ = 0;
  bool timedOut_ = false;
  std::deque<TSpan> lastHour_;
};

#pragma once
// Writes the trace log's step lines off the audio thread: the steps leave a
// time stamp each in a queue, and this thread turns them into lines, one per
// step, stamped with the step's own time, a few times a second.

#include <atomic>
#include <thread>

#include "engine/Wakeup.h"

class TLog;
class TVoxCore;

class TTraceWriter {
 public:
  static constexpr int kPeriodMs = 100;

  TTraceWriter(TVoxCore& core, TLog& log);
  ~TTraceWriter();
  TTraceWriter(const TTraceWriter&) = delete;
  TTraceWriter& operator=(const TTraceWriter&) = delete;

  void Start();
  // Writes what is waiting, then stops.
  void Stop();
  // Writes the lines waiting now (the thread does this every period).
  void WriteWaiting();

 private:
  TVoxCore& core_;
  TLog& log_;
  TWakeup stop_;
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

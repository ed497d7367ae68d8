/*
 * Drains the time stamps queued in TVoxCore into the log as step lines on a thread of its own,
 * waking every kPeriodMs or as soon as Stop wakes it. Each line is written at the stamp's whole
 * second, with nanoseconds cut off.
 */
#include "station/TraceWriter.h"

#include <pthread.h>

#include "engine/VoxCore.h"
#include "settings/Log.h"

namespace {
constexpr std::uint8_t kTraceLevel = 1;
constexpr const char* kStepLine = "-------";
}  // namespace

TTraceWriter::TTraceWriter(TVoxCore& core, TLog& log) : core_(core), log_(log) {}

TTraceWriter::~TTraceWriter() { Stop(); }

void TTraceWriter::Start() {
  // A second Start while running does nothing.
  if (thread_.joinable()) return;
  stopping_ = false;
  thread_ = std::thread([this] {
    while (!stopping_.load()) {
      stop_.Wait(std::chrono::milliseconds(kPeriodMs));
      WriteWaiting();
    }
  });
  pthread_setname_np(thread_.native_handle(), "talmo trace");
}

void TTraceWriter::Stop() {
  if (!thread_.joinable()) return;
  stopping_ = true;
  stop_.Wake();
  thread_.join();
  // Runs after the join, so stamps queued after the thread's last pass are still written.
  WriteWaiting();
}

void TTraceWriter::WriteWaiting() {
  std::int64_t stampNs;
  while (core_.NextTraceStamp(stampNs))
    log_.WriteAt(static_cast<std::time_t>(stampNs / 1'000'000'000), kTraceLevel, kStepLine);
}

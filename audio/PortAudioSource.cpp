#include "audio/PortAudioSource.h"

#include <pa_linux_alsa.h>
#include <pthread.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>
#include <system_error>

#include "audio/AudioDeviceWatch.h"
#include "audio/PortAudioDevice.h"
#include "engine/Clock.h"

namespace {
// The stream's blocks are as long as the capture thread's period, so that a
// sound server hands on its audio at least as often.
constexpr double kPeriodsPerSecond = 1e9 / TPortAudioSource::kPeriodNs;
// The stream's buffer: room for the capture thread to be late by a few
// periods on a busy machine without losing audio. A larger buffer delays
// nothing, since every wake-up takes all there is.
constexpr PaTime kBufferLatency = 0.05;
// The most the capture thread takes in one read; more is taken in turns.
constexpr unsigned long kFramesPerRead = 4096;
// How long looking for a sound server source may hold up the window.
constexpr std::chrono::milliseconds kSourceLookLimit{500};

constexpr std::int64_t kNsPerSecond = 1'000'000'000;
}  // namespace

TPortAudioSource::TPortAudioSource() = default;
TPortAudioSource::~TPortAudioSource() { Close(); }

bool TPortAudioSource::Open() {
  if (!initialized_) {
    QuietenSoundLibraries();
    initialized_ = Pa_Initialize() == paNoError;
  }
  return initialized_;
}

void TPortAudioSource::Close() {
  Stop();
  if (initialized_) Pa_Terminate();
  initialized_ = false;
}

bool TPortAudioSource::CanRecord() {
  if (!initialized_) return false;
  TPortAudioTarget target(Device(), TPortAudioTarget::TDirection::kCapture, kBufferLatency, kSourceLookLimit);
  if (!target.Reachable()) return false;
  const auto source = target.PulseScope();
  return Pa_IsFormatSupported(target.Parameters(), nullptr, kSampleRate) == paFormatIsSupported;
}

bool TPortAudioSource::Start(TBlockHandler handler, void* context) {
  if (!initialized_ || stream_ || !handler) return false;
  TPortAudioTarget target(Device(), TPortAudioTarget::TDirection::kCapture, kBufferLatency, kSourceLookLimit);
  if (!target.Reachable()) return false;
  watch_ = target.TakeWatch();
  handler_ = handler;
  context_ = context;
  {
    const auto source = target.PulseScope();
    const auto framesPerPeriod = static_cast<unsigned long>(kSampleRate / kPeriodsPerSecond);
    if (Pa_OpenStream(&stream_, target.Parameters(), nullptr, kSampleRate, framesPerPeriod, paNoFlag, nullptr,
                      nullptr) != paNoError) {
      stream_ = nullptr;
      watch_.reset();
      return false;
    }
  }
  block_.resize(kFramesPerRead);
  stopRequested_ = false;
  ended_ = false;
  if (Pa_StartStream(stream_) != paNoError) {
    Stop();
    return false;
  }
  try {
    thread_ = std::thread([this] { Capture(); });
  } catch (const std::system_error&) {
    Stop();
    return false;
  }
  pthread_setname_np(thread_.native_handle(), "talmo capture");
  return true;
}

// A stream ends by itself when its device or sound server goes away; one
// from a sound server source ends when the source goes.
TAudioSource::TState TPortAudioSource::State() {
  if (!stream_) return TState::kStopped;
  if (ended_.load(std::memory_order_acquire) || (watch_ && watch_->Gone())) return TState::kEnded;
  return TState::kRunning;
}

void TPortAudioSource::Stop() {
  if (!stream_) return;
  stopRequested_ = true;
  if (thread_.joinable()) thread_.join();
  // Nothing to drain on an input: abort at once rather than wait for a device
  // that may have gone away.
  if (Pa_IsStreamStopped(stream_) == 0) Pa_AbortStream(stream_);
  Pa_CloseStream(stream_);
  stream_ = nullptr;
  watch_.reset();
}

// The capture thread: sleeps to its next wake-up, takes what has come.
void TPortAudioSource::Capture() {
  std::int64_t wake = MonotonicNs();
  while (!stopRequested_.load(std::memory_order_relaxed)) {
    wake = NextWake(MonotonicNs(), wake);
    const timespec at{time_t(wake / kNsPerSecond), long(wake % kNsPerSecond)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
    }
    if (stopRequested_.load(std::memory_order_relaxed)) return;
    if (!TakeAvailable()) {
      ended_.store(true, std::memory_order_release);
      return;
    }
  }
}

// One period after the last wake-up, never sooner than half a period from
// now, and never in the past after a long delay (a busy machine): then the
// periods start afresh rather than catch up in a burst.
std::int64_t TPortAudioSource::NextWake(std::int64_t now, std::int64_t previous) {
  std::int64_t next = previous + kPeriodNs;
  while (next < now + kPeriodNs / 2) next += kPeriodNs;
  return next;
}

// Capture thread: reads only what the stream already holds, so no read
// waits. An overflow (the thread was late beyond the buffer) loses audio but
// not the recording; any other error ends it. Once a sound server source has
// gone, what comes is another source's audio: none of it is handed on.
bool TPortAudioSource::TakeAvailable() {
  if (watch_ && watch_->Gone()) return false;
  signed long available = Pa_GetStreamReadAvailable(stream_);
  if (available == paInputOverflowed) return true;
  if (available < 0) return false;
  while (available > 0) {
    const unsigned long frames = std::min<unsigned long>(static_cast<unsigned long>(available), block_.size());
    const PaError read = Pa_ReadStream(stream_, block_.data(), frames);
    if (read != paNoError && read != paInputOverflowed) return false;
    if (watch_ && watch_->Gone()) return false;
    handler_(block_.data(), frames, context_);
    available -= static_cast<signed long>(frames);
  }
  return true;
}

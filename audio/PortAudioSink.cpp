#include "audio/PortAudioSink.h"

#include <pa_linux_alsa.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>

#include "audio/AudioDeviceWatch.h"
#include "audio/PortAudioDevice.h"
#include "engine/Clock.h"

namespace {
// How long looking for a sound server sink may hold up the window.
constexpr std::chrono::milliseconds kSinkLookLimit{500};

constexpr double kNsPerSecond = 1e9;
}  // namespace

TPortAudioSink::TPortAudioSink() = default;
TPortAudioSink::~TPortAudioSink() { Close(); }

bool TPortAudioSink::Open() {
  if (!initialized_) {
    QuietenSoundLibraries();
    initialized_ = Pa_Initialize() == paNoError;
  }
  return initialized_;
}

void TPortAudioSink::Close() {
  Stop();
  if (initialized_) Pa_Terminate();
  initialized_ = false;
}

bool TPortAudioSink::Start(TFillHandler handler, void* context) {
  if (!initialized_ || stream_ || !handler) return false;
  TPortAudioTarget target(Device(), TPortAudioTarget::TDirection::kPlayback, TPortAudioSink::kBufferLatency,
                          kSinkLookLimit);
  if (!target.Reachable()) return false;
  watch_ = target.TakeWatch();
  handler_ = handler;
  context_ = context;
  ended_ = false;
  {
    const auto sink = target.PulseScope();
    if (Pa_OpenStream(&stream_, nullptr, target.Parameters(), kSampleRate, kFramesPerBlock, paNoFlag, &Callback,
                      this) != paNoError) {
      stream_ = nullptr;
      watch_.reset();
      return false;
    }
  }
  const PaStreamInfo* info = Pa_GetStreamInfo(stream_);
  reportedLatency_ = info ? info->outputLatency : kBufferLatency;
  Pa_SetStreamFinishedCallback(stream_, &Finished);
  if (Pa_StartStream(stream_) != paNoError) {
    Stop();
    return false;
  }
  return true;
}

void TPortAudioSink::Stop() {
  if (!stream_) return;
  // What is queued for the device is not waited for: the keying has dropped
  // the radio already, and a device that has gone would never drain.
  if (Pa_IsStreamStopped(stream_) == 0) Pa_AbortStream(stream_);
  Pa_CloseStream(stream_);
  stream_ = nullptr;
  watch_.reset();
}

TAudioSink::TState TPortAudioSink::State() {
  if (!stream_) return TState::kStopped;
  if (ended_.load(std::memory_order_acquire) || (watch_ && watch_->Gone()) || Pa_IsStreamActive(stream_) != 1)
    return TState::kEnded;
  return TState::kRunning;
}

// PortAudio's thread: the time the block is heard is now plus the stream's
// own account of how far its output lags (the sound card's and the sound
// server's buffers), as its time stamps give it for this very block.
int TPortAudioSink::Callback(const void*, void* output, unsigned long frames, const PaStreamCallbackTimeInfo* time,
                             PaStreamCallbackFlags flags, void* context) {
  auto* sink = static_cast<TPortAudioSink*>(context);
  auto* out = static_cast<float*>(output);
  if (flags & paOutputUnderflow) sink->underruns_.fetch_add(1, std::memory_order_relaxed);
  // A sink that has gone: the server moved the stream elsewhere, which is not the radio.
  if (sink->watch_ && sink->watch_->Gone()) {
    std::fill_n(out, frames, 0.0f);
    return paContinue;
  }
  const std::int64_t now = MonotonicNs();
  PaTime lag = time ? time->outputBufferDacTime - time->currentTime : 0;
  if (lag <= 0 || lag > 1.0) lag = sink->reportedLatency_;  // no usable time stamps
  sink->handler_(out, frames, now, now + std::int64_t(lag * kNsPerSecond), sink->context_);
  return paContinue;
}

void TPortAudioSink::Finished(void* context) {
  static_cast<TPortAudioSink*>(context)->ended_.store(true, std::memory_order_release);
}

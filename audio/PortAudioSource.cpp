#include "audio/PortAudioSource.h"

#include <alsa/asoundlib.h>
#include <dlfcn.h>
#include <jack/jack.h>
#include <pa_linux_alsa.h>
#include <pthread.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <initializer_list>
#include <string>
#include <system_error>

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

// ALSA and JACK report every device or server they probe and fail to reach on
// standard error; PortAudio's probing at start-up would fill the terminal.
void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}
void IgnoreJackMessage(const char*) {}

// JACK is PortAudio's dependency, not ours: look its setters up at run time
// rather than link against it, and skip them when it is not there.
void QuietenJack() {
  for (const char* setter : {"jack_set_error_function", "jack_set_info_function"}) {
    if (auto* set = reinterpret_cast<decltype(&jack_set_error_function)>(dlsym(RTLD_DEFAULT, setter)))
      set(&IgnoreJackMessage);
  }
}

// Whether ALSA can open the device string for capture now. Asked before
// PortAudio opens it, since PortAudio reports each failure on standard error
// and a missing device is tried again every few seconds.
bool AlsaDeviceOpens(const std::string& device) {
  snd_pcm_t* pcm = nullptr;
  if (snd_pcm_open(&pcm, device.c_str(), SND_PCM_STREAM_CAPTURE, SND_PCM_NONBLOCK) < 0) return false;
  snd_pcm_close(pcm);
  return true;
}

// The stream parameters for a device, with what they point to.
class TInputTarget {
 public:
  explicit TInputTarget(const TAudioDevice& device) {
    parameters_.channelCount = 1;
    parameters_.sampleFormat = paFloat32;
    parameters_.device = paNoDevice;
    switch (device.Kind) {
      case TAudioDevice::TKind::Default: UseDefaultInput(); break;
      case TAudioDevice::TKind::Alsa:
        if (AlsaDeviceOpens(device.Name)) UseAlsaDevice(device.Name);
        break;
      case TAudioDevice::TKind::Pulse:
      case TAudioDevice::TKind::Unknown: break;
    }
  }
  TInputTarget(const TInputTarget&) = delete;
  TInputTarget& operator=(const TInputTarget&) = delete;

  // False when the device is not there now.
  bool Reachable() const { return parameters_.device != paNoDevice; }
  const PaStreamParameters* Parameters() const { return &parameters_; }

 private:
  void UseDefaultInput() {
    const PaDeviceIndex device = Pa_GetDefaultInputDevice();
    if (device == paNoDevice) return;
    if (const PaDeviceInfo* info = Pa_GetDeviceInfo(device)) {
      parameters_.device = device;
      parameters_.suggestedLatency = std::max(info->defaultLowInputLatency, kBufferLatency);
    }
  }

  void UseAlsaDevice(const std::string& deviceString) {
    deviceString_ = deviceString;
    PaAlsa_InitializeStreamInfo(&alsaInfo_);
    alsaInfo_.deviceString = deviceString_.c_str();
    parameters_.device = paUseHostApiSpecificDeviceSpecification;
    parameters_.hostApiSpecificStreamInfo = &alsaInfo_;
    parameters_.suggestedLatency = kBufferLatency;
  }

  PaStreamParameters parameters_{};
  PaAlsaStreamInfo alsaInfo_{};
  std::string deviceString_;
};

constexpr std::int64_t kNsPerSecond = 1'000'000'000;
}  // namespace

TPortAudioSource::TPortAudioSource() = default;
TPortAudioSource::~TPortAudioSource() { Close(); }

bool TPortAudioSource::Open() {
  if (!initialized_) {
    snd_lib_error_set_handler(&IgnoreAlsaError);
    QuietenJack();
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
  const TInputTarget target(Device());
  if (!target.Reachable()) return false;
  return Pa_IsFormatSupported(target.Parameters(), nullptr, kSampleRate) == paFormatIsSupported;
}

bool TPortAudioSource::Start(TBlockHandler handler, void* context) {
  if (!initialized_ || stream_ || !handler) return false;
  const TInputTarget target(Device());
  if (!target.Reachable()) return false;
  handler_ = handler;
  context_ = context;
  const auto framesPerPeriod = static_cast<unsigned long>(kSampleRate / kPeriodsPerSecond);
  if (Pa_OpenStream(&stream_, target.Parameters(), nullptr, kSampleRate, framesPerPeriod, paNoFlag, nullptr, nullptr) !=
      paNoError) {
    stream_ = nullptr;
    return false;
  }
  if (const PaStreamInfo* info = Pa_GetStreamInfo(stream_))
    latencyUs_.store(static_cast<std::int64_t>(info->inputLatency * 1e6), std::memory_order_relaxed);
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

// A stream ends by itself when its device or sound server goes away.
TAudioSource::TState TPortAudioSource::State() {
  if (!stream_) return TState::kStopped;
  if (ended_.load(std::memory_order_acquire)) return TState::kEnded;
  return TState::kRunning;
}

// What PortAudio made of the stream's buffer when it opened it.
std::chrono::microseconds TPortAudioSource::Latency() const {
  return std::chrono::microseconds{latencyUs_.load(std::memory_order_relaxed)};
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
  latencyUs_.store(0, std::memory_order_relaxed);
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
// not the recording; any other error ends it.
bool TPortAudioSource::TakeAvailable() {
  signed long available = Pa_GetStreamReadAvailable(stream_);
  if (available == paInputOverflowed) return true;
  if (available < 0) return false;
  while (available > 0) {
    const unsigned long frames = std::min<unsigned long>(static_cast<unsigned long>(available), block_.size());
    const PaError read = Pa_ReadStream(stream_, block_.data(), frames);
    if (read != paNoError && read != paInputOverflowed) return false;
    handler_(block_.data(), frames, context_);
    available -= static_cast<signed long>(frames);
  }
  return true;
}

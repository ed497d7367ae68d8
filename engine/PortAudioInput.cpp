#include "engine/PortAudioInput.h"

#include <alsa/asoundlib.h>
#include <dlfcn.h>
#include <jack/jack.h>
#include <pa_linux_alsa.h>

#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <string>

#include "engine/AudioDeviceWatch.h"

namespace {
// Small blocks, so each 10 ms tick finds fresh samples.
constexpr unsigned long kFramesPerBlock = 256;
// A named device has no PortAudio device entry to suggest a latency; this one
// keeps ALSA's pulse device and hardware alike from overrunning.
constexpr PaTime kNamedDeviceLatency = 0.02;
// How long looking for a sound server source may hold up the window.
constexpr std::chrono::milliseconds kSourceLookLimit{500};
// ALSA's device that records from the sound server's source named by PULSE_SOURCE.
constexpr const char* kPulseAlsaDevice = "pulse";
// Its client reads the source name from the environment when it connects.
constexpr const char* kPulseSourceVariable = "PULSE_SOURCE";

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
        watch_ = std::make_unique<TAudioDeviceWatch>();
        if (watch_->Start(device.Name, kSourceLookLimit)) {
          pulseSource_ = device.Name;
          UseAlsaDevice(kPulseAlsaDevice);
        }
        break;
      case TAudioDevice::TKind::Unknown: break;
    }
  }
  TInputTarget(const TInputTarget&) = delete;
  TInputTarget& operator=(const TInputTarget&) = delete;

  // False when the device is not there now.
  bool Reachable() const { return parameters_.device != paNoDevice; }
  const PaStreamParameters* Parameters() const { return &parameters_; }
  const std::optional<std::string>& PulseSource() const { return pulseSource_; }
  // The watch on the sound server source, for the recording to keep.
  std::unique_ptr<TAudioDeviceWatch> TakeWatch() { return std::move(watch_); }

 private:
  void UseDefaultInput() {
    const PaDeviceIndex device = Pa_GetDefaultInputDevice();
    if (device == paNoDevice) return;
    if (const PaDeviceInfo* info = Pa_GetDeviceInfo(device)) {
      parameters_.device = device;
      parameters_.suggestedLatency = info->defaultLowInputLatency;
    }
  }

  void UseAlsaDevice(const std::string& deviceString) {
    deviceString_ = deviceString;
    PaAlsa_InitializeStreamInfo(&alsaInfo_);
    alsaInfo_.deviceString = deviceString_.c_str();
    parameters_.device = paUseHostApiSpecificDeviceSpecification;
    parameters_.hostApiSpecificStreamInfo = &alsaInfo_;
    parameters_.suggestedLatency = kNamedDeviceLatency;
  }

  PaStreamParameters parameters_{};
  PaAlsaStreamInfo alsaInfo_{};
  std::string deviceString_;
  std::optional<std::string> pulseSource_;
  std::unique_ptr<TAudioDeviceWatch> watch_;
};

// Names the source in PULSE_SOURCE while ALSA's pulse device connects, and
// puts the variable back as it was afterwards. Everything that opens streams
// runs on the one window thread, so no other opening sees it.
class TPulseSourceScope {
 public:
  explicit TPulseSourceScope(const std::optional<std::string>& source) : active_(source.has_value()) {
    if (!active_) return;
    if (const char* old = std::getenv(kPulseSourceVariable)) old_ = old;
    setenv(kPulseSourceVariable, source->c_str(), 1);
  }
  ~TPulseSourceScope() {
    if (!active_) return;
    if (old_)
      setenv(kPulseSourceVariable, old_->c_str(), 1);
    else
      unsetenv(kPulseSourceVariable);
  }
  TPulseSourceScope(const TPulseSourceScope&) = delete;
  TPulseSourceScope& operator=(const TPulseSourceScope&) = delete;

 private:
  bool active_;
  std::optional<std::string> old_;
};
}  // namespace

TPortAudioInput::TPortAudioInput() = default;
TPortAudioInput::~TPortAudioInput() { Terminate(); }

bool TPortAudioInput::Initialize() {
  if (!initialized_) {
    snd_lib_error_set_handler(&IgnoreAlsaError);
    QuietenJack();
    initialized_ = Pa_Initialize() == paNoError;
  }
  return initialized_;
}

void TPortAudioInput::Terminate() {
  Stop();
  if (initialized_) Pa_Terminate();
  initialized_ = false;
}

bool TPortAudioInput::CanRecord(double sampleRate) {
  if (!initialized_) return false;
  const TInputTarget target(SelectedDevice());
  if (!target.Reachable()) return false;
  const TPulseSourceScope source(target.PulseSource());
  return Pa_IsFormatSupported(target.Parameters(), nullptr, sampleRate) == paFormatIsSupported;
}

bool TPortAudioInput::Start(double sampleRate, TBlockHandler handler, void* context) {
  if (!initialized_ || stream_ || !handler) return false;
  TInputTarget target(SelectedDevice());
  if (!target.Reachable()) return false;
  watch_ = target.TakeWatch();
  handler_ = handler;
  context_ = context;
  {
    const TPulseSourceScope source(target.PulseSource());
    if (Pa_OpenStream(&stream_, target.Parameters(), nullptr, sampleRate, kFramesPerBlock, paNoFlag,
                      &OnStreamBlock, this) != paNoError) {
      stream_ = nullptr;
      watch_.reset();
      return false;
    }
  }
  if (Pa_StartStream(stream_) != paNoError) {
    Stop();
    return false;
  }
  return true;
}

// A stream ends by itself when its device or sound server goes away; one
// from a sound server source ends when the source goes.
bool TPortAudioInput::IsRunning() {
  return stream_ && Pa_IsStreamActive(stream_) == 1 && !(watch_ && watch_->Gone());
}

void TPortAudioInput::Stop() {
  if (!stream_) return;
  // Nothing to drain on an input: abort at once rather than wait for a device
  // that may have gone away.
  if (Pa_IsStreamStopped(stream_) == 0) Pa_AbortStream(stream_);
  Pa_CloseStream(stream_);
  stream_ = nullptr;
  watch_.reset();
}

// Runs on PortAudio's audio thread: hand the block on, nothing else. Once the
// source has gone, what comes is another source's audio: none of it is handed on.
int TPortAudioInput::OnStreamBlock(const void* input, void*, unsigned long frames,
                                   const PaStreamCallbackTimeInfo*, PaStreamCallbackFlags, void* self) {
  auto* owner = static_cast<TPortAudioInput*>(self);
  if (owner->watch_ && owner->watch_->Gone()) return paAbort;
  if (!input) return paContinue;
  return owner->handler_(static_cast<const float*>(input), frames, owner->context_) ? paContinue
                                                                                    : paComplete;
}

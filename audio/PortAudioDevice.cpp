/*
 * Gives the sound input and output shared PortAudio help on Linux. TPortAudioTarget turns a device
 * into stream parameters by its kind: PortAudio's default device, an ALSA string checked first
 * with AlsaDeviceOpens, or a sound server device reached through ALSA's pulse device. For a sound
 * server device, the watch goes to the stream, and PulseScope sets the device's name in the
 * environment only while the stream opens. When no route is found the device stays paNoDevice.
 */
#include "audio/PortAudioDevice.h"

#include <algorithm>

#include <alsa/asoundlib.h>
#include <dlfcn.h>
#include <jack/jack.h>

#include <cstdlib>
#include <initializer_list>

namespace {
void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}
void IgnoreJackMessage(const char*) {}
}  // namespace

void QuietenSoundLibraries() {
  snd_lib_error_set_handler(&IgnoreAlsaError);
  // JACK is PortAudio's dependency, not ours: look its setters up at run time
  // rather than link against it, and skip them when it is not there.
  for (const char* setter : {"jack_set_error_function", "jack_set_info_function"}) {
    // dlsym gives null when no loaded object has the setter, and that setter is skipped.
    if (auto* set = reinterpret_cast<decltype(&jack_set_error_function)>(dlsym(RTLD_DEFAULT, setter)))
      set(&IgnoreJackMessage);
  }
}

bool AlsaDeviceOpens(const std::string& device, bool playback) {
  snd_pcm_t* pcm = nullptr;
  // Non-blocking, so a busy device fails at once rather than hold up the caller; it is closed
  // again straight away.
  if (snd_pcm_open(&pcm, device.c_str(), playback ? SND_PCM_STREAM_PLAYBACK : SND_PCM_STREAM_CAPTURE,
                   SND_PCM_NONBLOCK) < 0)
    return false;
  snd_pcm_close(pcm);
  return true;
}

TPulseDeviceScope::TPulseDeviceScope(const char* variable, const std::optional<std::string>& name)
    : variable_(variable), active_(name.has_value()) {
  if (!active_) return;
  // Copied before setenv, which may replace the string getenv pointed to; a variable that was
  // unset is unset again afterwards.
  if (const char* old = std::getenv(variable_)) old_ = old;
  setenv(variable_, name->c_str(), 1);
}

TPulseDeviceScope::~TPulseDeviceScope() {
  if (!active_) return;
  if (old_)
    setenv(variable_, old_->c_str(), 1);
  else
    unsetenv(variable_);
}

TPortAudioTarget::TPortAudioTarget(const TAudioDevice& device, TDirection direction, PaTime bufferLatency,
                                   std::chrono::milliseconds lookLimit)
    : direction_(direction) {
  const bool playback = direction == TDirection::kPlayback;
  parameters_.channelCount = 1;
  parameters_.sampleFormat = paFloat32;
  parameters_.device = paNoDevice;
  parameters_.suggestedLatency = bufferLatency;
  switch (device.Kind) {
    case TAudioDevice::TKind::Default: UseDefaultDevice(bufferLatency); break;
    case TAudioDevice::TKind::Alsa:
      if (AlsaDeviceOpens(device.Name, playback)) UseAlsaDevice(device.Name);
      break;
    case TAudioDevice::TKind::Pulse:
      watch_ = std::make_unique<TAudioDeviceWatch>();
      if (watch_->Start(device.Name, lookLimit,
                        playback ? TAudioDeviceWatch::TKind::kSink : TAudioDeviceWatch::TKind::kSource)) {
        pulseDevice_ = device.Name;
        UseAlsaDevice(kPulseAlsaDevice);
      }
      break;
    case TAudioDevice::TKind::Unknown: break;
  }
}

std::unique_ptr<TPulseDeviceScope> TPortAudioTarget::PulseScope() const {
  // With no sound server device the scope is inactive and changes nothing.
  return std::make_unique<TPulseDeviceScope>(
      direction_ == TDirection::kPlayback ? kPulseSinkVariable : kPulseSourceVariable, pulseDevice_);
}

void TPortAudioTarget::UseDefaultDevice(PaTime bufferLatency) {
  const bool playback = direction_ == TDirection::kPlayback;
  const PaDeviceIndex device = playback ? Pa_GetDefaultOutputDevice() : Pa_GetDefaultInputDevice();
  if (device == paNoDevice) return;
  if (const PaDeviceInfo* info = Pa_GetDeviceInfo(device)) {
    parameters_.device = device;
    // With a low latency of 0.0087 s and a buffer of 0.04 s, 0.04 s is asked for; the other routes
    // keep bufferLatency.
    parameters_.suggestedLatency =
        std::max(playback ? info->defaultLowOutputLatency : info->defaultLowInputLatency, bufferLatency);
  }
}

void TPortAudioTarget::UseAlsaDevice(const std::string& deviceString) {
  deviceString_ = deviceString;
  PaAlsa_InitializeStreamInfo(&alsaInfo_);
  // alsaInfo_ points into deviceString_ and parameters_ into alsaInfo_, so the parameters hold
  // only while this object lives.
  alsaInfo_.deviceString = deviceString_.c_str();
  parameters_.device = paUseHostApiSpecificDeviceSpecification;
  parameters_.hostApiSpecificStreamInfo = &alsaInfo_;
}

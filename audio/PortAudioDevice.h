#pragma once
// What the sound input and the sound output share on their way through
// PortAudio: quiet sound libraries, a look at whether ALSA can open a device
// string, and a sound server device named in the environment while ALSA's
// pulse device connects.

#include <pa_linux_alsa.h>
#include <portaudio.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "audio/AudioDeviceWatch.h"
#include "engine/AudioDevice.h"

// ALSA's device that reaches the sound server; its client takes the source
// from PULSE_SOURCE and the sink from PULSE_SINK when it connects.
inline constexpr const char* kPulseAlsaDevice = "pulse";
inline constexpr const char* kPulseSourceVariable = "PULSE_SOURCE";
inline constexpr const char* kPulseSinkVariable = "PULSE_SINK";

// ALSA and JACK report every device or server they probe and fail to reach
// on standard error; PortAudio's probing at start-up would fill the
// terminal. Once, before PortAudio starts.
void QuietenSoundLibraries();

// Whether ALSA can open the device string now, for capture or for playback.
// Asked before PortAudio opens it, since PortAudio reports each failure on
// standard error and a missing device is tried again every few seconds.
bool AlsaDeviceOpens(const std::string& device, bool playback);

// Names the sound server's device in the variable while ALSA's pulse device
// connects, and puts the variable back as it was afterwards. Everything that
// opens streams runs on the one window thread, so no other opening sees it.
class TPulseDeviceScope {
 public:
  TPulseDeviceScope(const char* variable, const std::optional<std::string>& name);
  ~TPulseDeviceScope();
  TPulseDeviceScope(const TPulseDeviceScope&) = delete;
  TPulseDeviceScope& operator=(const TPulseDeviceScope&) = delete;

 private:
  const char* variable_;
  bool active_;
  std::optional<std::string> old_;
};

// The stream parameters for a device, one way or the other, with what they
// point to: the default device, an ALSA device string, or a sound server's
// source or sink through ALSA's pulse device, watched so that a recording or
// playback that loses it ends rather than follow the server elsewhere.
class TPortAudioTarget {
 public:
  enum class TDirection { kCapture, kPlayback };

  // bufferLatency: the stream's buffer; lookLimit: how long looking for a
  // sound server device may hold up the caller.
  TPortAudioTarget(const TAudioDevice& device, TDirection direction, PaTime bufferLatency,
                   std::chrono::milliseconds lookLimit);
  TPortAudioTarget(const TPortAudioTarget&) = delete;
  TPortAudioTarget& operator=(const TPortAudioTarget&) = delete;

  // False when the device is not there now.
  bool Reachable() const { return parameters_.device != paNoDevice; }
  const PaStreamParameters* Parameters() const { return &parameters_; }
  // Names the sound server device in the environment while the stream opens.
  std::unique_ptr<TPulseDeviceScope> PulseScope() const;
  // The watch on the sound server device, for the stream to keep.
  std::unique_ptr<TAudioDeviceWatch> TakeWatch() { return std::move(watch_); }

 private:
  void UseDefaultDevice(PaTime bufferLatency);
  void UseAlsaDevice(const std::string& deviceString);

  TDirection direction_;
  PaStreamParameters parameters_{};
  PaAlsaStreamInfo alsaInfo_{};
  std::string deviceString_;
  std::optional<std::string> pulseDevice_;
  std::unique_ptr<TAudioDeviceWatch> watch_;
};

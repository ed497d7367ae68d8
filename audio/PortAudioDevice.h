#pragma once
// What the sound input and the sound output share on their way through
// PortAudio: quiet sound libraries, a look at whether ALSA can open a device
// string, and a sound server device named in the environment while ALSA's
// pulse device connects.

#include <optional>
#include <string>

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

#pragma once
// Which sound input the program records from, as the settings name it in
// section AUDIO, key DEVICE:
//   DEFAULT          the system's default input
//   ALSA:<pcm>       an ALSA device string, e.g. ALSA:plughw:CARD=Device,DEV=0
//   PULSE:<source>   a source of the sound server (PulseAudio or PipeWire) by
//                    name, monitors of outputs included
// The value is case-sensitive and kept exactly as written: device strings and
// source names are, and a value the program does not understand is not
// silently taken for another device.

#include <optional>
#include <string>
#include <string_view>

struct TAudioDevice {
  enum class TKind {
    Default,
    Alsa,
    Pulse,
    // A value that names no kind the program knows; it never opens, so the
    // program says the device is not available rather than record elsewhere.
    Unknown,
  };

  TKind Kind = TKind::Default;
  // The ALSA device string or the source name; for Unknown the whole value.
  std::string Name;

  bool IsDefault() const { return Kind == TKind::Default; }
  bool operator==(const TAudioDevice&) const = default;
};

// The ALSA device string of a device chosen by one, else empty: the sound
// card a CM108 interface's GPIO is looked for on.
inline std::string CaptureCardOf(const TAudioDevice& device) {
  return device.Kind == TAudioDevice::TKind::Alsa ? device.Name : std::string();
}

inline constexpr const char* kAudioSection = "AUDIO";
inline constexpr const char* kAudioDeviceKey = "DEVICE";

// The device a DEVICE value names; an empty value is the default.
TAudioDevice ParseAudioDevice(std::string_view value);
// The DEVICE value for the device; ParseAudioDevice gives the device back.
std::string AudioDeviceValue(const TAudioDevice& device);

// Where the program sends the audio it hears, as section AUDIO, key OUTPUT
// names it: NONE (the default: it only listens), or a device written as for
// DEVICE (DEFAULT, ALSA:<pcm>, PULSE:<sink>), kept exactly as written too.
inline constexpr const char* kNoAudioOutput = "NONE";
// The device an OUTPUT value names; nothing for NONE or an empty value.
std::optional<TAudioDevice> ParseAudioOutput(std::string_view value);
// The OUTPUT value; ParseAudioOutput gives the output back.
std::string AudioOutputValue(const std::optional<TAudioDevice>& output);

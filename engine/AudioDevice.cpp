/*
 * Converts between the DEVICE and OUTPUT setting strings and TAudioDevice. A known prefix picks
 * the kind and the rest becomes the name. DEFAULT or an empty value gives the default device, and
 * NONE or an empty value gives no output. Any other value is kept whole as Unknown, so writing it
 * back returns the same text.
 */
#include "engine/AudioDevice.h"

#include <array>
#include <utility>

namespace {

constexpr std::string_view kDefaultValue = "DEFAULT";

constexpr std::array<std::pair<TAudioDevice::TKind, std::string_view>, 2> kPrefixes = {{
    {TAudioDevice::TKind::Alsa, "ALSA:"},
    {TAudioDevice::TKind::Pulse, "PULSE:"},
}};

}  // namespace

TAudioDevice ParseAudioDevice(std::string_view value) {
  if (value.empty() || value == kDefaultValue) return {};
  for (const auto& [kind, prefix] : kPrefixes) {
    // A prefix alone names nothing: it stays as written, as an unknown value.
    if (value.starts_with(prefix) && value.size() > prefix.size())
      return {kind, std::string(value.substr(prefix.size()))};
  }
  // Prefixes compare case-sensitively, so "alsa:hw0" matches none and stays Unknown, holding the
  // whole string.
  return {TAudioDevice::TKind::Unknown, std::string(value)};
}

std::string AudioDeviceValue(const TAudioDevice& device) {
  for (const auto& [kind, prefix] : kPrefixes) {
    if (device.Kind == kind) return std::string(prefix) + device.Name;
  }
  if (device.Kind == TAudioDevice::TKind::Unknown) return device.Name;
  // Only the Default kind reaches this line.
  return std::string(kDefaultValue);
}

std::optional<TAudioDevice> ParseAudioOutput(std::string_view value) {
  if (value.empty() || value == kNoAudioOutput) return std::nullopt;
  return ParseAudioDevice(value);
}

std::string AudioOutputValue(const std::optional<TAudioDevice>& output) {
  return output ? AudioDeviceValue(*output) : std::string(kNoAudioOutput);
}

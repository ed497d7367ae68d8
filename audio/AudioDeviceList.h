#pragma once
// Every sound input the settings can name, for "talmo --list-devices" and the
// sound settings dialog: the default input, each capture device of each ALSA
// card, and each source of the sound server, monitors included. And every
// sound output the audio can go on to the radio by: none, the default
// output, each playback device of each ALSA card, each sink of the server.

#include <string>
#include <vector>

struct TAudioDeviceChoice {
  std::string Value;        // exactly what DEVICE= takes
  std::string Description;  // a name a person recognises
  bool operator==(const TAudioDeviceChoice&) const = default;
};

// DEFAULT first, then the ALSA cards by card id, then the sound server's
// sources (none when no server answers).
std::vector<TAudioDeviceChoice> ListAudioDevices();

// The ALSA cards' capture devices, each as plughw, which converts to the
// program's format.
std::vector<TAudioDeviceChoice> AlsaCaptureChoices();

// The sound server's sources; none when no server answers.
std::vector<TAudioDeviceChoice> PulseSourceChoices();

// NONE first, then DEFAULT, the ALSA cards' playback devices and the sound
// server's sinks: the values OUTPUT takes.
std::vector<TAudioDeviceChoice> ListAudioOutputs();
std::vector<TAudioDeviceChoice> AlsaPlaybackChoices();
std::vector<TAudioDeviceChoice> PulseSinkChoices();

// One line per choice: the value, then its description, in aligned columns.
// prefix goes before each value ("OUTPUT=" for the outputs).
std::vector<std::string> AudioDeviceListLines(const std::vector<TAudioDeviceChoice>& choices,
                                              const std::string& prefix = "");

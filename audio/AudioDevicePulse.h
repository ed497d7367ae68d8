#pragma once
// The sound server's sources and sinks (PulseAudio, or PipeWire through its
// PulseAudio service), asked through libpulse. Every question has a time limit: the
// program asks from its window thread, and a server that has hung would
// otherwise freeze the window with it.

#include <chrono>
#include <optional>
#include <string>
#include <vector>

struct TPulseSource {
  std::string Name;
  std::string Description;
  bool IsMonitor = false;  // the monitor of an output (sink)
  bool operator==(const TPulseSource&) const = default;
};

// The server's sources in its own order; nothing when no server answered
// within the limit.
std::optional<std::vector<TPulseSource>> PulseSources(std::chrono::milliseconds limit);

// The server's sinks (outputs) in its own order; nothing when no server
// answered within the limit. IsMonitor is false for each.
std::optional<std::vector<TPulseSource>> PulseSinks(std::chrono::milliseconds limit);

// Whether the server answered within the limit and has a source of that name.
bool PulseSourceExists(const std::string& name, std::chrono::milliseconds limit);

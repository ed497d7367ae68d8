#pragma once
// What the web API tells of the station, read on the main thread from the
// core's atomics and the latest values, never from the audio thread's state:
// the status object, the level message, the last hour of keying and the
// Prometheus metrics.

#include <cstdint>
#include <string>

class TStation;

struct TStatusExtras {
  std::int64_t UptimeSeconds = 0;
  std::uint64_t OutputFailures = 0;
};

// {"keyed":…,"level":…,"threshold":…,"hang_ms":…,"muted":…,"timeout":{…},
//  "output":{…},"capture":{…},"inhibited":…,"today":{…},"uptime_s":…}
std::string StatusJson(TStation& station, const TStatusExtras& extras);
// {"level":n}
std::string LevelJson(const TStation& station);
// [[start_s, end_s], …]: the transmissions of the last hour.
std::string HistoryJson(const TStation& station);
// The Prometheus text format.
std::string MetricsText(TStation& station, const TStatusExtras& extras);
// What the status object says apart from the level and the clocks: when it
// changes, the status is sent to the WebSockets again.
std::string StateKey(TStation& station);

/*
 * Builds the web API's outgoing texts from the station: the status object as compact JSON, the
 * level message, the last hour's spans and the metrics text. StatusObject feeds both StatusJson
 * and StateKey, so a field added there also counts as a state change unless StateKey removes it.
 * Small helpers turn the station's enum states into the words the API sends.
 */
#include "web/StationStatus.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>
#include <cstdio>

#include "engine/Clock.h"
#include "station/Station.h"

namespace {

QString Text(const std::string& text) { return QString::fromStdString(text); }

// Example: 3.14159 s becomes 314.159, rounds to 314, and is sent as 3.14.
double Hundredths(double seconds) { return std::round(seconds * 100) / 100; }

const char* OutputState(TKeyingOutput::TState state) {
  switch (state) {
    case TKeyingOutput::TState::kIdle: return "idle";
    case TKeyingOutput::TState::kKeyed: return "keyed";
    case TKeyingOutput::TState::kUnavailable: return "unavailable";
  }
  // Reached only by a value outside the three named states.
  return "unavailable";
}

const char* CaptureState(TStation& station) {
  // Running needs the source running and the capture not down. A down capture reads as missing
  // even while the source says running, and anything else is stopped.
  if (station.Source().State() == TAudioSource::TState::kRunning && !station.CaptureDown()) return "running";
  return station.CaptureDown() ? "missing" : "stopped";
}

const char* TimeoutState(const TVoxCore& core) {
  // Lockout is tested first, so it is reported even when the time-out is set to 0. The warning is
  // looked at only when a limit is set.
  if (core.LockedOut()) return "lockout";
  if (core.TimeoutSeconds() == 0) return "off";
  return core.TimeoutWarning() ? "warning" : "ok";
}

// Seconds to the time-out of the transmission on the air; null when the
// time-out is off or not running.
QJsonValue SecondsLeft(TStation& station) {
  TVoxCore& core = station.Core();
  const unsigned limit = core.Demand().LimitSeconds.load(std::memory_order_relaxed);
  // Null while unkeyed, while locked out, or when no limit is set.
  if (!core.Keyed() || core.LockedOut() || limit == 0) return QJsonValue::Null;
  const double keyed = double(MonotonicNs() - core.Demand().KeyedSinceNs.load(std::memory_order_relaxed)) / 1e9;
  // Example: a limit of 180 s with 42.3 s keyed gives ceil(137.7) = 138. Past the limit the value
  // stays at 0 rather than going negative.
  return qint64(std::max(0.0, std::ceil(double(limit) - keyed)));
}

std::string OutputText(const TStation& station) {
  const TKeyingOutput& output = station.Output();
  // The failure text replaces the description only while the output is unavailable and the failure
  // text is not empty.
  const std::string failure = output.State() == TKeyingOutput::TState::kUnavailable ? output.Failure() : "";
  return failure.empty() ? output.Describe() : failure;
}

QJsonObject StatusObject(TStation& station, const TStatusExtras& extras) {
  const TVoxCore& core = station.Core();
  const TDayTotals today = station.Stats().Today();
  return {
      {"keyed", core.Keyed()},
      // As the window's Gain slider shows them: with the speech detector the
      // band's height above its floor and the margin, in dB.
      {"level", station.GainBand()},
      {"threshold", station.GainPosition()},
      {"hang_ms", qint64(core.HangTimeMs())},
      {"muted", core.Muted()},
      {"timeout", QJsonObject{{"state", TimeoutState(core)}, {"seconds_left", SecondsLeft(station)}}},
      {"output", QJsonObject{{"method", Text(MethodWord(station.Settings().Ptt.Method))},
                             {"state", OutputState(station.Output().State())},
                             {"text", Text(OutputText(station))}}},
      {"capture",
       QJsonObject{{"device", Text(AudioDeviceValue(station.Settings().Device))}, {"state", CaptureState(station)}}},
      {"inhibited", core.Inhibited()},
      {"today", QJsonObject{{"tx_seconds", Hundredths(today.TxSeconds)},
                            {"keyups", qint64(today.Keyups)},
                            {"kerchunks", qint64(today.Kerchunks)},
                            {"timeouts", qint64(today.Timeouts)}}},
      {"uptime_s", qint64(extras.UptimeSeconds)},
  };
}

std::string Compact(const QJsonDocument& document) { return document.toJson(QJsonDocument::Compact).toStdString(); }

// Appends the HELP, TYPE and value lines of one metric. %.17g prints enough digits to read back
// the same double, and any such number fits in the 96-byte buffer.
void Metric(std::string& text, const char* name, const char* type, const char* help, double value) {
  char line[96];
  std::snprintf(line, sizeof line, "%.17g", value);
  text +=
      std::string("# HELP ") + name + " " + help + "\n# TYPE " + name + " " + type + "\n" + name + " " + line + "\n";
}

}  // namespace

std::string StatusJson(TStation& station, const TStatusExtras& extras) {
  return Compact(QJsonDocument(StatusObject(station, extras)));
}

// The text is put together by hand: whatever std::to_string prints for GainBand becomes the value.
std::string LevelJson(const TStation& station) { return "{\"level\":" + std::to_string(station.GainBand()) + "}"; }

std::string HistoryJson(const TStation& station) {
  QJsonArray spans;
  for (const TTransmitStats::TSpan& span : station.Stats().LastHour())
    spans.append(QJsonArray{std::round(span.Start * 1000) / 1000, std::round(span.End * 1000) / 1000});
  return Compact(QJsonDocument(spans));
}

std::string MetricsText(TStation& station, const TStatusExtras& extras) {
  const TVoxCore& core = station.Core();
  // The counters use the session totals, which the help texts count from program start, while the
  // status object reports today's totals.
  const TDayTotals& session = station.Stats().Session();
  std::string text;
  Metric(text, "talmo_keyed", "gauge", "1 while the VOX keys the transmitter, else 0.", core.Keyed() ? 1 : 0);
  Metric(text, "talmo_level", "gauge", "Audio level: the mean of the last 16 steps of 10 ms.", core.Level());
  Metric(text, "talmo_tx_seconds_total", "counter", "Seconds keyed since the program started.",
         Hundredths(session.TxSeconds));
  Metric(text, "talmo_keyups_total", "counter", "Transmissions since the program started.", double(session.Keyups));
  Metric(text, "talmo_kerchunks_total", "counter",
         "Transmissions whose keyed time less the hang time was under a second.", double(session.Kerchunks));
  Metric(text, "talmo_timeouts_total", "counter", "Transmissions ended by the transmit time-out.",
         double(session.Timeouts));
  Metric(text, "talmo_output_failures_total", "counter", "Failures of the keying output.",
         double(extras.OutputFailures));
  Metric(text, "talmo_capture_restarts_total", "counter", "Times the audio capture was started again.",
         double(station.CaptureRestarts()));
  return text;
}

std::string StateKey(TStation& station) {
  // Empty extras are enough here: they feed only uptime_s, which is removed next. Level and
  // seconds_left change on nearly every tick, so they are dropped too, leaving only the fields
  // whose change should push a new status.
  QJsonObject status = StatusObject(station, {});
  status.remove("level");
  status.remove("uptime_s");
  // QJsonObject hands out copies, so the nested timeout object is taken out, edited and stored
  // back.
  QJsonObject timeout = status["timeout"].toObject();
  timeout.remove("seconds_left");
  status["timeout"] = timeout;
  return Compact(QJsonDocument(status));
}

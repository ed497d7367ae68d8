/*
 * Reads the five keys of section SETTINGS one call at a time, maps configured baud numbers to port
 * rates and back through one table, shows the values as the parameter block in the trace log, and
 * writes the settings back at shutdown. The parameter block also becomes the log's header, so each
 * later log file repeats it. WriteSettings puts the SETTINGS keys first and then the entries of
 * other sections.
 */
#include "settings/Config.h"

#include <array>
#include <optional>
#include <utility>

#include "settings/WebSettings.h"

namespace {

// Reading and writing both use this section, so a saved file is read back the same way.
constexpr const char* kSection = "SETTINGS";

// The rates the configuration knows by number; everything else is 4800.
constexpr std::array<std::pair<int, TBaudRate>, 5> kConfigRates = {{
    {1200, TBaudRate::br1200},
    {2400, TBaudRate::br2400},
    {4800, TBaudRate::br4800},
    {9600, TBaudRate::br9600},
    {19200, TBaudRate::br19200},
}};

}  // namespace

TConfigReader::TConfigReader(const std::string& iniFileName) : iniFile_(iniFileName) {}

std::string TConfigReader::ReadComPort() { return UpperCaseText(iniFile_.ReadString(kSection, "COMPORT", "COM1")); }

// Kept as the plain number; PortRateFromConfig maps it later, so a BAUDRATE of 3000 reads as 3000
// but runs the port at 4800.
int TConfigReader::ReadBaudRate() { return ReadNumber("BAUDRATE", 4800); }

bool TConfigReader::ReadTrace() { return IsTrueWord(iniFile_.ReadString(kSection, "TRACE", "YES")); }

int TConfigReader::ReadThreshold() { return ReadNumber("GAIN", 10); }

int TConfigReader::ReadDelay() { return ReadNumber("DELAY", 50); }

int TConfigReader::ReadNumber(const char* ident, int fallback) {
  // The fallback is also the default text, so a missing key and a non-numeric one both end at the
  // same fallback.
  const std::string Text = iniFile_.ReadString(kSection, ident, std::to_string(fallback));
  if (!IsNumeric(Text)) return fallback;
  // "1.5", "-" or "99999999999" pass IsNumeric but are no number: the
  // fallback too, so the start-up runs on.
  return WholeNumber(Text).value_or(fallback);
}

// Both directions use one table, so a listed rate survives a read and a write-back: 19200 gives
// br19200, which is written as 19200. An unlisted one such as 38400 runs at br4800 and is saved as
// 4800.
TBaudRate PortRateFromConfig(int configBaudRate) {
  for (const auto& [Number, Rate] : kConfigRates)
    if (Number == configBaudRate) return Rate;
  return TBaudRate::br4800;
}

int ConfigNumberFromPortRate(TBaudRate rate) {
  for (const auto& [Number, Known] : kConfigRates)
    if (Known == rate) return Number;
  return 4800;
}

void WriteParameterBlock(TLog& log, const TParameterBlock& values) {
  std::vector<std::string> Lines = {
      "--------------Parameters ----------------",     "Configuration File " + values.IniFileName,
      "LOGGING=" + TrueFalseText(values.TraceEnabled), "PORTNRO=" + values.ComPort,
      "COMBAUD=" + std::to_string(values.BaudRate),    "GAIN=" + std::to_string(values.Threshold),
      "DELAY=" + std::to_string(values.Delay),         "-----------------------------------------",
  };
  // Each line is at level 1, so with the log's Level at 0 none is written now, but the header is
  // still set below.
  for (const std::string& Line : Lines) log.Write(1, Line);
  // Every later file of this run begins with the same block.
  log.SetHeader(std::move(Lines));
}

void WriteSettings(const std::string& iniFileName, const TSavedSettings& values, const std::vector<TIniEntry>& more) {
  std::vector<TIniEntry> Entries = {
      {kSection, "COMPORT", values.ComPort},
      {kSection, "BAUDRATE", std::to_string(ConfigNumberFromPortRate(values.BaudRate))},
      {kSection, "TRACE", values.TraceEnabled ? "YES" : "NOT"},
      {kSection, "GAIN", std::to_string(values.Threshold)},
      {kSection, "DELAY", std::to_string(values.Delay)},
  };
  Entries.insert(Entries.end(), more.begin(), more.end());
  // An empty name means the default file in the working directory.
  TIniFile IniFile(iniFileName.empty() ? ConfigFilePath({}, WorkingDirectory()) : iniFileName);
  // A file that holds the web server's secret is for its owner's eyes only.
  const bool HoldsSecret = !ReadWebSettings(IniFile).Token.empty();
  IniFile.WriteStrings(Entries, HoldsSecret ? std::optional<unsigned>(0600) : std::nullopt);
}

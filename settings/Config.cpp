#include "settings/Config.h"

#include <array>
#include <optional>
#include <utility>

#include "settings/WebSettings.h"

namespace {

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

TConfigReader::TConfigReader(const std::string& IniFileName) : iniFile_(IniFileName) {}

std::string TConfigReader::ReadComPort() { return UpperCaseText(iniFile_.ReadString(kSection, "COMPORT", "COM1")); }

int TConfigReader::ReadBaudRate() { return ReadNumber("BAUDRATE", 4800); }

bool TConfigReader::ReadTrace() { return IsTrueWord(iniFile_.ReadString(kSection, "TRACE", "YES")); }

int TConfigReader::ReadGain() { return ReadNumber("GAIN", 10); }

int TConfigReader::ReadDelay() { return ReadNumber("DELAY", 50); }

int TConfigReader::ReadNumber(const char* Ident, int Fallback) {
  const std::string Text = iniFile_.ReadString(kSection, Ident, std::to_string(Fallback));
  if (!IsNumeric(Text)) return Fallback;
  // "1.5", "-" or "99999999999" pass IsNumeric but are no number: the
  // fallback too, so the start-up runs on.
  return WholeNumber(Text).value_or(Fallback);
}

TBaudRate PortRateFromConfig(int ConfigBaudRate) {
  for (const auto& [Number, Rate] : kConfigRates)
    if (Number == ConfigBaudRate) return Rate;
  return TBaudRate::br4800;
}

int ConfigNumberFromPortRate(TBaudRate Rate) {
  for (const auto& [Number, Known] : kConfigRates)
    if (Known == Rate) return Number;
  return 4800;
}

void WriteParameterBlock(TLog& Log, const TParameterBlock& Values) {
  std::vector<std::string> Lines = {
      "--------------Parameters ----------------",     "Configuration File " + Values.IniFileName,
      "LOGGING=" + TrueFalseText(Values.TraceEnabled), "PORTNRO=" + Values.ComPort,
      "COMBAUD=" + std::to_string(Values.BaudRate),    "GAIN=" + std::to_string(Values.Gain),
      "DELAY=" + std::to_string(Values.Delay),         "-----------------------------------------",
  };
  for (const std::string& Line : Lines) Log.Write(1, Line);
  // Every later file of this run begins with the same block.
  Log.SetHeader(std::move(Lines));
}

void WriteSettings(const std::string& IniFileName, const TSavedSettings& Values, const std::vector<TIniEntry>& More) {
  std::vector<TIniEntry> Entries = {
      {kSection, "COMPORT", Values.ComPort},
      {kSection, "BAUDRATE", std::to_string(ConfigNumberFromPortRate(Values.BaudRate))},
      {kSection, "TRACE", Values.TraceEnabled ? "YES" : "NOT"},
      {kSection, "GAIN", std::to_string(Values.Gain)},
      {kSection, "DELAY", std::to_string(Values.Delay)},
  };
  Entries.insert(Entries.end(), More.begin(), More.end());
  TIniFile IniFile(IniFileName.empty() ? ConfigFilePath({}, WorkingDirectory()) : IniFileName);
  // A file that holds the web server's secret is for its owner's eyes only.
  const bool HoldsSecret = !ReadWebSettings(IniFile).Token.empty();
  IniFile.WriteStrings(Entries, HoldsSecret ? std::optional<unsigned>(0600) : std::nullopt);
}

#pragma once
// The keying output's settings: section [PTT] of the settings file, read once
// at start-up and written back at shutdown with the rest.

#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/IniFile.h"
#include "ptt/LineRole.h"

enum class TPttMethod {
  kSerial,  // DTR and RTS of the serial port
  kCm108,   // a GPIO pin of a CM108-type USB sound chip
  kCat,     // the rig's own PTT command through Hamlib
  kNone,    // watch only: never key
};

inline constexpr const char* kPttSection = "PTT";

inline constexpr int kCm108GpioMin = 1;
inline constexpr int kCm108GpioMax = 8;
inline constexpr int kCatModelMin = 1;
inline constexpr int kCatModelMax = 999999;
inline constexpr std::array<int, 11> kCatRates = {300,   600,   1200,  2400,   4800,  9600,
                                                  19200, 38400, 57600, 115200, 230400};
inline constexpr int kTimeoutOff = 0;
inline constexpr int kTimeoutMin = 10;
inline constexpr int kTimeoutMax = 3600;

inline constexpr const char* kCm108AutoDevice = "AUTO";

struct TPttSettings {
  TPttMethod Method = TPttMethod::kSerial;
  TLineRole DTR = TLineRole::kPtt;
  TLineRole RTS = TLineRole::kPtt;
  std::string Cm108Device = kCm108AutoDevice;  // "AUTO" or a /dev/hidraw path
  int Cm108Gpio = 3;
  int CatModel = 2;                        // Hamlib's model number; 2 is its network rig server, rigctld
  std::string CatPort = "localhost:4532";  // a serial device, or host:port for model 2
  int CatRate = 9600;
  int Timeout = 180;  // seconds of continuous keying before the time-out; 0 is off

  bool operator==(const TPttSettings&) const = default;
};

// Takes one line of text, e.g. to standard error and the log.
using TSettingsReport = std::function<void(const std::string& message)>;

// Reads section [PTT]. Words are read without regard to letter case; a missing
// or empty key gives its default silently; a value that is not valid gives the
// default and one line through Report per such key.
TPttSettings ReadPttSettings(const TIniFile& ini, const TSettingsReport& report);

// Key and value pairs in key order, as the settings file gets them back.
std::vector<std::pair<std::string, std::string>> PttSettingsValues(const TPttSettings& settings);
// The same as entries of section [PTT], for the one-replace save.
std::vector<TIniEntry> PttSettingsEntries(const TPttSettings& settings);

// The settings file's words: "SERIAL", "CM108", "CAT", "NONE"; "PTT", "PTT-LOW", "HIGH", "LOW".
std::string MethodWord(TPttMethod method);
std::string RoleWord(TLineRole role);

// "AUTO" (exactly) or a path that begins "/dev/hidraw".
bool IsValidCm108Device(const std::string& device);
// 0, or 10 to 3600.
bool IsValidTimeout(int seconds);

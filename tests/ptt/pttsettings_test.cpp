// Section [PTT] of the settings file: each key's valid values (in any letter
// case), invalid values replaced by the default and reported once, and the
// values written back in key order.
#include <gtest/gtest.h>
#include <functional>

#include "ptt/PttSettings.h"
#include "support/ScratchFolder.h"

namespace {

using enum TLineRole;

// Holds what one read gives: the parsed settings, and every report the reader passed to the
// callback, in order.
struct TReadResult {
  TPttSettings Settings;
  std::vector<std::string> Reports;
};

// Writes the text to TALMO.INI in a fresh scratch folder, then reads section [PTT] from it.
// Reports are collected through the callback instead of shown.
TReadResult Read(const std::string& fileText) {
  TScratchFolder folder;
  PutFileText(folder / "TALMO.INI", fileText);
  TReadResult result;
  result.Settings =
      ReadPttSettings(TIniFile(folder / "TALMO.INI"), [&](const std::string& m) { result.Reports.push_back(m); });
  return result;
}

// Starts from a default-built TPttSettings and applies the optional change, so each case states
// only how it differs from the defaults.
TPttSettings Defaults(const std::function<void(TPttSettings&)>& change = nullptr) {
  TPttSettings settings;
  if (change) change(settings);
  return settings;
}

TEST(PttSettings, DefaultsWhenTheSectionOrItsKeysAreMissingOrEmpty) {
  // Every missing, empty or refused value in the tests below falls back to one of these.
  const TPttSettings defaults = Defaults();
  EXPECT_EQ(defaults.Method, TPttMethod::kSerial);
  EXPECT_EQ(defaults.DTR, kPtt);
  EXPECT_EQ(defaults.RTS, kPtt);
  EXPECT_EQ(defaults.Cm108Device, "AUTO");
  EXPECT_EQ(defaults.Cm108Gpio, 3);
  EXPECT_EQ(defaults.CatModel, 2);
  EXPECT_EQ(defaults.CatPort, "localhost:4532");
  EXPECT_EQ(defaults.CatRate, 9600);
  EXPECT_EQ(defaults.Timeout, 180);
  // An empty file, a file without [PTT], and keys with empty values must all give the defaults and
  // no report. An empty value counts as missing, not as invalid.
  for (const char* text : {"", "[SETTINGS]\r\nCOMPORT=COM3\r\n", "[PTT]\r\nMETHOD=\r\nDTR=\r\nTIMEOUT=\r\n"}) {
    const TReadResult read = Read(text);
    EXPECT_EQ(read.Settings, defaults) << text;
    EXPECT_TRUE(read.Reports.empty()) << text;
  }
}

TEST(PttSettings, ValidValuesInAnyLetterCase) {
  const struct {
    const char* Line;
    std::function<void(TPttSettings&)> Change;
  } cases[] = {
      {"METHOD=serial", [](TPttSettings&) {}},
      {"METHOD=Cm108", [](TPttSettings& s) { s.Method = TPttMethod::kCm108; }},
      {"METHOD=cat", [](TPttSettings& s) { s.Method = TPttMethod::kCat; }},
      {"method=None", [](TPttSettings& s) { s.Method = TPttMethod::kNone; }},
      {"DTR=ptt-low", [](TPttSettings& s) { s.DTR = kPttLow; }},
      {"DTR=High", [](TPttSettings& s) { s.DTR = kHigh; }},
      {"RTS=low", [](TPttSettings& s) { s.RTS = kLow; }},
      {"RTS=PTT", [](TPttSettings&) {}},
      {"CM108DEVICE=auto", [](TPttSettings&) {}},
      {"CM108DEVICE=/dev/hidraw2", [](TPttSettings& s) { s.Cm108Device = "/dev/hidraw2"; }},
      {"CM108GPIO=1", [](TPttSettings& s) { s.Cm108Gpio = 1; }},
      {"CM108GPIO=8", [](TPttSettings& s) { s.Cm108Gpio = 8; }},
      {"CATMODEL=3073", [](TPttSettings& s) { s.CatModel = 3073; }},
      {"CATPORT=/dev/ttyUSB1", [](TPttSettings& s) { s.CatPort = "/dev/ttyUSB1"; }},
      {"CATPORT=rig.local:4533", [](TPttSettings& s) { s.CatPort = "rig.local:4533"; }},
      {"CATRATE=38400", [](TPttSettings& s) { s.CatRate = 38400; }},
      {"TIMEOUT=0", [](TPttSettings& s) { s.Timeout = 0; }},
      {"TIMEOUT=10", [](TPttSettings& s) { s.Timeout = 10; }},
      {"timeout=3600", [](TPttSettings& s) { s.Timeout = 3600; }},
  };
  for (const auto& c : cases) {
    // The section is written as [ptt] here, so the section name must match in any letter case as
    // well.
    const TReadResult read = Read(std::string("[ptt]\r\n") + c.Line + "\r\n");
    EXPECT_EQ(read.Settings, Defaults(c.Change)) << c.Line;
    // On a failure, the first report is printed to show which value was refused.
    EXPECT_TRUE(read.Reports.empty()) << c.Line << ": " << (read.Reports.empty() ? "" : read.Reports[0]);
  }
}

// The refused values mark the bounds. TIMEOUT takes 0 or 10 to 3600; CM108GPIO takes 1 to 8;
// CATMODEL takes whole numbers above 0; CATRATE refuses 1000. CM108DEVICE refuses a bare
// /dev/hidraw and a name without /dev/. PTT-LOW needs its hyphen, and a number too large for its
// type is refused as well.
TEST(PttSettings, AnInvalidValueGivesTheDefaultAndOneReportNamingKeyValueAndDefault) {
  const struct {
    const char* Key;
    const char* Value;
    const char* Used;
  } cases[] = {
      {"METHOD", "VOX", "SERIAL"},
      {"METHOD", "SERIAL PORT", "SERIAL"},
      {"DTR", "ON", "PTT"},
      {"RTS", "1", "PTT"},
      {"RTS", "PTTLOW", "PTT"},
      {"CM108DEVICE", "/dev/ttyUSB0", "AUTO"},
      {"CM108DEVICE", "/dev/hidraw", "AUTO"},
      {"CM108DEVICE", "hidraw0", "AUTO"},
      {"CM108GPIO", "0", "3"},
      {"CM108GPIO", "9", "3"},
      {"CM108GPIO", "three", "3"},
      {"CATMODEL", "0", "2"},
      {"CATMODEL", "-1", "2"},
      {"CATMODEL", "1.5", "2"},
      {"CATRATE", "1000", "9600"},
      {"CATRATE", "fast", "9600"},
      {"TIMEOUT", "5", "180"},
      {"TIMEOUT", "9", "180"},
      {"TIMEOUT", "3601", "180"},
      {"TIMEOUT", "-1", "180"},
      {"TIMEOUT", "99999999999", "180"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Key) + "=" + c.Value);
    const TReadResult read = Read(std::string("[PTT]\r\n") + c.Key + "=" + c.Value + "\r\n");
    EXPECT_EQ(read.Settings, Defaults());
    // Exactly one report per bad key; a second report would mean the value was reported twice.
    ASSERT_EQ(read.Reports.size(), 1u);
    const std::string& report = read.Reports[0];
    // Only the "[PTT] KEY=VALUE is not valid" start and the "; using DEFAULT" end are fixed. The
    // words between them are left free.
    EXPECT_NE(report.find(std::string("[PTT] ") + c.Key + "=" + c.Value + " is not valid"), std::string::npos)
        << report;
    // Used is the default as the file spells it: SERIAL, PTT, AUTO, 3, 2, 9600 or 180.
    EXPECT_TRUE(report.ends_with(std::string("; using ") + c.Used)) << report;
  }
}

// An invalid line does not stop the read. The valid keys around it still take their values, and
// each bad one falls back to its own default.
TEST(PttSettings, SeveralInvalidKeysAreEachReportedOnceAndTheValidOnesKept) {
  const TReadResult read =
      Read("[PTT]\r\nMETHOD=cat\r\nDTR=sometimes\r\nRTS=ptt-low\r\nCM108GPIO=12\r\nCATRATE=19200\r\nTIMEOUT=2\r\n");
  EXPECT_EQ(read.Settings, Defaults([](TPttSettings& s) {
              s.Method = TPttMethod::kCat;
              s.RTS = kPttLow;
              s.CatRate = 19200;
            }));
  // Reports follow the order of the lines, which here is also the key order.
  ASSERT_EQ(read.Reports.size(), 3u);
  EXPECT_NE(read.Reports[0].find("DTR=sometimes"), std::string::npos);
  EXPECT_NE(read.Reports[1].find("CM108GPIO=12"), std::string::npos);
  EXPECT_NE(read.Reports[2].find("TIMEOUT=2"), std::string::npos);
}

TEST(PttSettings, ValuesToWriteBackComeInKeyOrderInTheFilesWordsAndReadBackTheSame) {
  const TPttSettings edited = Defaults([](TPttSettings& s) {
    s.Method = TPttMethod::kCm108;
    s.DTR = kHigh;
    s.RTS = kPttLow;
    s.Cm108Device = "/dev/hidraw3";
    s.Cm108Gpio = 4;
    s.CatModel = 1035;
    s.CatPort = "/dev/serial/by-id/usb-Rig-if00";
    s.CatRate = 4800;
    s.Timeout = 0;
  });
  // Gives key and value pairs in a fixed key order. Choices appear as upper-case words, with the
  // hyphen in PTT-LOW, and numbers in decimal.
  const std::vector<std::pair<std::string, std::string>> values = PttSettingsValues(edited);
  EXPECT_EQ(values, (std::vector<std::pair<std::string, std::string>>{
                        {"METHOD", "CM108"},
                        {"DTR", "HIGH"},
                        {"RTS", "PTT-LOW"},
                        {"CM108DEVICE", "/dev/hidraw3"},
                        {"CM108GPIO", "4"},
                        {"CATMODEL", "1035"},
                        {"CATPORT", "/dev/serial/by-id/usb-Rig-if00"},
                        {"CATRATE", "4800"},
                        {"TIMEOUT", "0"},
                    }));
  // Both a fully edited set and the defaults are written key by key into a fresh file. Read back,
  // they must come out equal with no reports, so every word written is one the reader accepts.
  for (const TPttSettings& settings : {edited, Defaults()}) {
    TScratchFolder folder;
    TIniFile ini(folder / "TALMO.INI");
    for (const auto& [key, value] : PttSettingsValues(settings)) ini.WriteString(kPttSection, key, value);
    std::vector<std::string> reports;
    EXPECT_EQ(ReadPttSettings(ini, [&](const std::string& m) { reports.push_back(m); }), settings);
    EXPECT_TRUE(reports.empty());
  }
  // These give the same upper-case words the write-back pairs use.
  EXPECT_EQ(MethodWord(TPttMethod::kNone), "NONE");
  EXPECT_EQ(RoleWord(kLow), "LOW");
}

}  // namespace

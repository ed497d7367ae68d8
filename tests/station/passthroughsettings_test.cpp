// [AUDIO] OUTPUT, LEAD and OUTLEVEL as the settings file has them: read once,
// an unknown output kept as written, a number that is not valid said once
// and replaced by its default, and written back as read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "station/StationSettings.h"
#include "support/ScratchFolder.h"

namespace {

struct TRead {
  TPassThroughSettings Settings;
  std::vector<std::string> Reports;
};

TRead ReadAudioSection(const std::string& section) {
  const TScratchFolder folder;
  PutFileText(folder / "TALMO.INI", "[AUDIO]\r\n" + section);
  TRead read;
  read.Settings = ReadPassThroughSettings(TIniFile(folder / "TALMO.INI"),
                                          [&read](const std::string& line) { read.Reports.push_back(line); });
  return read;
}

TEST(PassThroughSettings, ReadAsWrittenOrDefaultsWithOneReportEach) {
  struct Case {
    const char* Section;
    std::optional<TAudioDevice> Output;
    int LeadMs, LevelDb;
    std::vector<std::string> Reports;
  };
  using TKind = TAudioDevice::TKind;
  const Case cases[] = {
      {"", std::nullopt, 300, 0, {}},
      {"OUTPUT=NONE\r\nLEAD=\r\nOUTLEVEL=\r\n", std::nullopt, 300, 0, {}},
      {"OUTPUT=PULSE:radio\r\nLEAD=0\r\nOUTLEVEL=-40\r\n", TAudioDevice{TKind::Pulse, "radio"}, 0, -40, {}},
      {"OUTPUT=ALSA:plughw:CARD=Device,DEV=0\r\nLEAD=1000\r\n",
       TAudioDevice{TKind::Alsa, "plughw:CARD=Device,DEV=0"},
       1000,
       0,
       {}},
      {"OUTPUT=DEFAULT\r\n", TAudioDevice{}, 300, 0, {}},
      // Kept as written, to be reported not available when it does not open.
      {"OUTPUT=speakers\r\n", TAudioDevice{TKind::Unknown, "speakers"}, 300, 0, {}},
      {"LEAD=1001\r\nOUTLEVEL=1\r\n",
       std::nullopt,
       300,
       0,
       {"Settings: [AUDIO] LEAD=1001 is not valid (a whole number from 0 to 1000); using 300",
        "Settings: [AUDIO] OUTLEVEL=1 is not valid (a whole number from -40 to 0); using 0"}},
      {"LEAD=250ms\r\nOUTLEVEL=-41\r\n",
       std::nullopt,
       300,
       0,
       {"Settings: [AUDIO] LEAD=250ms is not valid (a whole number from 0 to 1000); using 300",
        "Settings: [AUDIO] OUTLEVEL=-41 is not valid (a whole number from -40 to 0); using 0"}},
  };
  for (const Case& c : cases) {
    const TRead read = ReadAudioSection(c.Section);
    EXPECT_EQ(read.Settings.Output, c.Output) << c.Section;
    EXPECT_EQ(read.Settings.LeadMs, c.LeadMs) << c.Section;
    EXPECT_EQ(read.Settings.LevelDb, c.LevelDb) << c.Section;
    EXPECT_EQ(read.Reports, c.Reports) << c.Section;
  }
}

TEST(PassThroughSettings, WrittenBackAsRead) {
  const TScratchFolder folder;
  const std::string file = folder / "TALMO.INI";
  PutFileText(file, "[AUDIO]\r\nDEVICE=PULSE:mic.monitor\r\nOUTPUT=PULSE:radio\r\nLEAD=120\r\nOUTLEVEL=-6\r\n");
  const TStationSettings read = ReadStationSettings(file, {});
  TIniFile(file).WriteStrings(MoreSettingsEntries(read));
  EXPECT_EQ(ReadStationSettings(file, {}).PassThrough, read.PassThrough);
  EXPECT_NE(FileText(file).find("OUTPUT=PULSE:radio\r\nLEAD=120\r\nOUTLEVEL=-6\r\n"), std::string::npos);

  // None is written as NONE, so the file says the program only listens.
  TPassThroughSettings none;
  TIniFile(file).WriteStrings(PassThroughEntries(none));
  EXPECT_NE(FileText(file).find("OUTPUT=NONE\r\nLEAD=300\r\nOUTLEVEL=0\r\n"), std::string::npos);
}

// With CM108DEVICE=AUTO the GPIO is looked for on the radio's interface:
// the output card when the audio goes to one, else the capture card.
TEST(PassThroughSettings, TheKeyingCardIsTheOutputsWhenThereIsOne) {
  TStationSettings settings;
  settings.Device = {TAudioDevice::TKind::Alsa, "plughw:CARD=Headset,DEV=0"};
  EXPECT_EQ(KeyingCardOf(settings), "plughw:CARD=Headset,DEV=0");
  settings.PassThrough.Output = TAudioDevice{TAudioDevice::TKind::Alsa, "plughw:CARD=Radio,DEV=0"};
  EXPECT_EQ(KeyingCardOf(settings), "plughw:CARD=Radio,DEV=0");
}

}  // namespace

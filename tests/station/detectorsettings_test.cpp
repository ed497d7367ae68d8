// [VOX] DETECTOR, MARGIN and ANTIVOX as the settings file has them: the level
// meter and 12 dB unless set, a value that is not valid said once and
// replaced by its default, and written back as read.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "station/Station.h"
#include "station/StationSettings.h"
#include "support/FeedSource.h"
#include "support/ScratchFolder.h"
#include "support/SineSpectrum.h"

namespace {

struct TRead {
  TDetectorSettings Settings;
  std::vector<std::string> Reports;
};

TRead ReadVoxSection(const std::string& section) {
  const TScratchFolder folder;
  PutFileText(folder / "TALMO.INI", "[VOX]\r\n" + section);
  TRead read;
  read.Settings = ReadDetectorSettings(TIniFile(folder / "TALMO.INI"),
                                       [&read](const std::string& line) { read.Reports.push_back(line); });
  return read;
}

TEST(DetectorSettings, ReadAsWrittenOrDefaultsWithOneReportEach) {
  struct Case {
    const char* Section;
    TDetector Detector;
    int MarginDb;
    std::optional<TAudioDevice> AntiVox;
    std::vector<std::string> Reports;
  };
  using TKind = TAudioDevice::TKind;
  const Case cases[] = {
      {"", TDetector::kLevel, 12, std::nullopt, {}},
      {"DETECTOR=\r\nMARGIN=\r\nANTIVOX=\r\n", TDetector::kLevel, 12, std::nullopt, {}},
      {"DETECTOR=SPEECH\r\nMARGIN=0\r\nANTIVOX=PULSE:rx.monitor\r\n",
       TDetector::kSpeech,
       0,
       TAudioDevice{TKind::Pulse, "rx.monitor"},
       {}},
      {"DETECTOR=speech\r\nMARGIN=100\r\nANTIVOX=NONE\r\n", TDetector::kSpeech, 100, std::nullopt, {}},
      {"DETECTOR=level\r\nANTIVOX=ALSA:hw:1\r\n", TDetector::kLevel, 12, TAudioDevice{TKind::Alsa, "hw:1"}, {}},
      {"DETECTOR=VAD\r\nMARGIN=101\r\n",
       TDetector::kLevel,
       12,
       std::nullopt,
       {"Settings: [VOX] DETECTOR=VAD is not valid (LEVEL or SPEECH); using LEVEL",
        "Settings: [VOX] MARGIN=101 is not valid (a whole number from 0 to 100); using 12"}},
      {"DETECTOR=SPEECH\r\nMARGIN=12dB\r\n",
       TDetector::kSpeech,
       12,
       std::nullopt,
       {"Settings: [VOX] MARGIN=12dB is not valid (a whole number from 0 to 100); using 12"}},
      {"MARGIN=-1\r\n",
       TDetector::kLevel,
       12,
       std::nullopt,
       {"Settings: [VOX] MARGIN=-1 is not valid (a whole number from 0 to 100); using 12"}},
  };
  for (const Case& c : cases) {
    const TRead read = ReadVoxSection(c.Section);
    EXPECT_EQ(read.Settings.Detector, c.Detector) << c.Section;
    EXPECT_EQ(read.Settings.MarginDb, c.MarginDb) << c.Section;
    EXPECT_EQ(read.Settings.AntiVox, c.AntiVox) << c.Section;
    EXPECT_EQ(read.Reports, c.Reports) << c.Section;
  }
}

TEST(DetectorSettings, WrittenBackAsRead) {
  const TScratchFolder folder;
  const std::string file = folder / "TALMO.INI";
  PutFileText(file, "[VOX]\r\nDETECTOR=speech\r\nMARGIN=9\r\nANTIVOX=PULSE:rx.monitor\r\n");
  const TStationSettings read = ReadStationSettings(file, {});
  TIniFile(file).WriteStrings(MoreSettingsEntries(read));
  EXPECT_EQ(ReadStationSettings(file, {}).Detector, read.Detector);
  EXPECT_NE(FileText(file).find("[VOX]\r\nDETECTOR=SPEECH\r\nMARGIN=9\r\nANTIVOX=PULSE:rx.monitor\r\n"),
            std::string::npos);
}

TEST(DetectorSettings, WordsBothWays) {
  for (const TDetector detector : {TDetector::kLevel, TDetector::kSpeech})
    EXPECT_EQ(ParseDetector(DetectorWord(detector)), detector);
  EXPECT_EQ(ParseDetector("Speech"), TDetector::kSpeech);
  EXPECT_EQ(ParseDetector(""), std::nullopt);
  EXPECT_EQ(ParseDetector("speech "), std::nullopt);
}

// The station hands the detector and its margin to the core, tells a value
// that is not valid (to the caller and the log), and saves the margin the
// window set.
TEST(DetectorSettings, TheStationKeysByTheDetectorItRead) {
  const TScratchFolder folder;
  const std::string file = folder / "TALMO.INI";
  PutFileText(file, "[SETTINGS]\r\nTRACE=YES\r\n[VOX]\r\nDETECTOR=SPEECH\r\nMARGIN=9\r\n");
  {
    TStation station(std::make_unique<TFeedSource>(), TStation::TThreads::kCallerDriven);
    station.ReadSettings(TSettingsSource{.Path = file, .Problem = {}}, folder / "TALMO.Log", {});
    EXPECT_EQ(station.Core().Detector(), TDetector::kSpeech);
    EXPECT_EQ(station.Core().MarginDb(), 9);
    EXPECT_TRUE(station.DetectsSpeech());
    // The Gain slider's position (and the web's threshold) is the margin now.
    station.SetGainPosition(15);
    EXPECT_EQ(station.Core().MarginDb(), 15);
    EXPECT_EQ(station.Core().Threshold(), 10);
    EXPECT_EQ(station.GainPosition(), 15);
    // Its band: how far the speech band stands above the floor, here a
    // -20 dBFS sine over silence (the floor at its lowest, -70 dBFS).
    station.Core().Step(TFFTBlock{});
    station.Core().Step(SineSpectrum(20, 0.1f));
    EXPECT_EQ(station.GainBand(), 50);
    EXPECT_TRUE(station.Save());
  }
  EXPECT_NE(FileText(file).find("MARGIN=15\r\n"), std::string::npos);

  PutFileText(file, "[SETTINGS]\r\nTRACE=YES\r\n[VOX]\r\nDETECTOR=loud\r\n");
  std::vector<std::string> told;
  TStation station(std::make_unique<TFeedSource>(), TStation::TThreads::kCallerDriven);
  station.ReadSettings(TSettingsSource{.Path = file, .Problem = {}}, folder / "TALMO.Log",
                       [&told](const std::string& line) { told.push_back(line); });
  EXPECT_EQ(station.Core().Detector(), TDetector::kLevel);
  station.SetGainPosition(20);
  EXPECT_EQ(station.Core().Threshold(), 20);
  EXPECT_EQ(station.Core().MarginDb(), 12);
  EXPECT_EQ(station.GainPosition(), 20);
  // Over the 16 steps the level is the mean of.
  for (int step = 0; step < 16; ++step) station.Core().Step(SineSpectrum(21, 0.1f));
  EXPECT_EQ(station.GainBand(), station.Core().Level());
  EXPECT_GT(station.GainBand(), 0);
  const std::string line = "Settings: [VOX] DETECTOR=loud is not valid (LEVEL or SPEECH); using LEVEL";
  EXPECT_EQ(told, std::vector<std::string>{line});
  EXPECT_NE(FileText(folder / "TALMO.Log").find(line), std::string::npos);
}

// With the speech detector the station records the ANTIVOX source too, and
// its level reaches the core; a source that cannot record is told once and
// counts as silent. The level meter leaves it alone.
TEST(DetectorSettings, TheStationRecordsTheAntiVoxSource) {
  struct Case {
    const char* Vox;
    bool Works;  // the source starts
    bool Records;
    bool Told;
  };
  for (const Case c : {Case{"DETECTOR=SPEECH\r\nANTIVOX=PULSE:rx.monitor\r\n", true, true, false},
                       Case{"DETECTOR=SPEECH\r\nANTIVOX=PULSE:rx.monitor\r\n", false, false, true},
                       Case{"DETECTOR=LEVEL\r\nANTIVOX=PULSE:rx.monitor\r\n", true, false, false},
                       Case{"DETECTOR=SPEECH\r\n", true, false, false}}) {
    const TScratchFolder folder;
    PutFileText(folder / "TALMO.INI", std::string("[VOX]\r\n") + c.Vox);
    TStation station(std::make_unique<TFeedSource>(), TStation::TThreads::kCallerDriven);
    auto receiver = std::make_unique<TFeedSource>(TFeedSource::TScript{.StartWorks = c.Works});
    TFeedSource& rx = *receiver;
    station.SetAntiVoxSource(std::move(receiver));
    std::vector<std::string> told;
    station.SetCaptureReport([&told](const std::string& line) { told.push_back(line); });
    station.ReadSettings(TSettingsSource{.Path = folder / "TALMO.INI", .Problem = {}}, folder / "TALMO.Log", {});
    station.StartCapture();
    EXPECT_EQ(station.AntiVoxRecording(), c.Records) << c.Vox;
    rx.FeedSilence(44100);
    const std::vector<float> voice = Sine(700, 0.2f, 4410);
    rx.Feed(voice);
    EXPECT_EQ(station.Core().AntiVoxDb() > 20, c.Records) << c.Vox;
    EXPECT_EQ(told, c.Told ? std::vector<std::string>{"Anti-VOX: PULSE:rx.monitor cannot be recorded; the speech "
                                                      "detector keys without it"}
                           : std::vector<std::string>{})
        << c.Vox;
    station.StopKeying();
    station.Close();
  }
}

}  // namespace

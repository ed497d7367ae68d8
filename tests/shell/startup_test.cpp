#include <gtest/gtest.h>

#include <QPushButton>
#include "controls/BandSlider.h"
#include "controls/Lamp.h"
#include "controls/SpectrumView.h"
#include "platform/MessageBoxes.h"
#include "settings/Log.h"
#include "support/FormRig.h"

namespace {

using Texts = std::vector<std::string>;

TEST(Startup, InAnEmptyFolderUsesTheDefaultsAndWritesTheSettingsAtTheEnd) {
  TFormRig rig;
  ASSERT_EQ(rig.Create(), std::nullopt);
  TTalmoForm& form = *rig.Form;

  EXPECT_EQ(rig.BoxTexts(), Texts{"Defined COM Port not available\nNo such device. Choose the port in PTT Settings."});
  // The sound system brought up once, one recording started.
  EXPECT_EQ(rig.Source->OpenCount(), 1);
  EXPECT_EQ(rig.Source->StartCount(), 1);
  EXPECT_EQ(rig.Source->State(), TAudioSource::TState::kRunning);
  EXPECT_EQ(form.ThresholdTrack->value(), 10);
  EXPECT_EQ(form.DelayTrack->value(), 50);
  EXPECT_EQ(form.ComPort.Port(), "COM1");
  EXPECT_EQ(form.ComPort.BaudRate(), TBaudRate::br4800);
  EXPECT_FALSE(form.ComPort.Connected());
  EXPECT_EQ(form.Station.Core().Threshold(), 10);
  EXPECT_EQ(form.Station.Core().HangTimeMs(), 1000u);
  EXPECT_FALSE(form.Station.Core().Keyed());
  EXPECT_TRUE(form.Panel.FrameClock().Enabled());
  EXPECT_EQ(form.Panel.FrameClock().Interval(), 50u);
  EXPECT_FALSE(form.LED->On());
  EXPECT_EQ(form.LED->Color1(), Qt::darkGreen);
  EXPECT_EQ(form.MuteButton->text().toStdString(), "MUTE");
  EXPECT_EQ(form.SpectrumView->BinStep, 2);
  EXPECT_EQ(form.SpectrumView->DrawStyle, 1);
  EXPECT_EQ(form.IniFileName, (rig.Dir / "TALMO.INI").string());
  EXPECT_TRUE(form.Station.Log().Enabled());
  EXPECT_NE(rig.Read("TALMO.Log").find("PORTNRO=COM1"), std::string::npos);

  EXPECT_FALSE(rig.Exists("TALMO.INI"));
  rig.End();
  const std::string ini = rig.Read("TALMO.INI");
  for (const char* line : {"COMPORT=COM1", "BAUDRATE=4800", "TRACE=YES", "GAIN=10", "DELAY=50"})
    EXPECT_NE(ini.find(line), std::string::npos) << line;
}

// Frames (and the boxes' own event loops) before the recording starts find
// no audio and draw nothing; once it runs, every 441 samples make a step.
TEST(Startup, NothingStepsBeforeRecordingStarts) {
  TFormRig rig;
  std::size_t fedDuringBox = 1;
  rig.Dialogs.WhileOpen = [&] {
    rig.Clock.Advance(100);
    fedDuringBox = rig.Source->FeedSilence(4410);
  };
  ASSERT_EQ(rig.Create(), std::nullopt);
  EXPECT_EQ(fedDuringBox, 0u) << "the serial port's box comes before the capture";
  EXPECT_EQ(rig.Form->Station.Core().Steps(), 0u);
  rig.Dialogs.WhileOpen = nullptr;
  EXPECT_EQ(rig.Source->FeedSilence(4410), 4410u);
  EXPECT_EQ(rig.Form->Station.Core().Steps(), 10u);
}

struct FatalCase {
  const char* Name;
  TFeedSource::TScript Script;
  const char* Message;
  int Starts;
};

class FatalCapture : public testing::TestWithParam<FatalCase> {};

TEST_P(FatalCapture, ShowsItsBoxRunsTheTeardownOnceAndEndsWithStatus1) {
  const FatalCase& c = GetParam();
  TFormRig rig({}, "[SETTINGS]\r\nGAIN=33\r\n", c.Script);

  EXPECT_EQ(rig.Create(), 1);
  ASSERT_EQ(rig.Dialogs.Shown.size(), 2u);
  EXPECT_EQ(rig.Dialogs.Shown[1].Kind, TShownBox::Error);
  EXPECT_EQ(rig.Dialogs.Shown[1].Text, c.Message);
  EXPECT_EQ(rig.Source->OpenCount(), 1);
  EXPECT_EQ(rig.Source->StartCount(), c.Starts);
  EXPECT_EQ(rig.Source->CloseCount(), 1);
  EXPECT_TRUE(rig.Form->Station.KeyingStopped());
  EXPECT_FALSE(rig.Form->TrayIconData.Visible());
  // The settings read at start-up are written back in normalised form.
  EXPECT_NE(rig.Read("TALMO.INI").find("GAIN=33"), std::string::npos);
  EXPECT_NE(rig.Read("TALMO.INI").find("TRACE=YES"), std::string::npos);

  rig.End();  // a later way out does not run the teardown again
  EXPECT_EQ(rig.Source->CloseCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FatalCapture,
    testing::Values(FatalCase{"NoInputDevice", {.CanRecord = false}, "Can not initialize sound device", 0},
                    FatalCase{"RecordingWontStart", {.StartWorks = false}, "Can not start recording", 1}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(Startup, SettingsFromTheFileReachTheControls) {
  TFormRig rig({}, "[Settings]\r\nGAIN=150\r\nDELAY=007\r\nTRACE=NO\r\nBAUDRATE=19200\r\ncomport=com3\r\n");
  ASSERT_EQ(rig.Create(), std::nullopt);
  EXPECT_EQ(rig.Form->ThresholdTrack->value(), 100);
  EXPECT_EQ(rig.Form->DelayTrack->value(), 7);
  EXPECT_EQ(rig.Form->DelayTrack->BandEnd(), 7);  // the change handler ran
  EXPECT_EQ(rig.Form->Station.Core().Threshold(), 100);
  EXPECT_EQ(rig.Form->Station.Core().HangTimeMs(), 140u);
  EXPECT_EQ(rig.Form->ComPort.Port(), "COM3");
  EXPECT_EQ(rig.Form->ComPort.BaudRate(), TBaudRate::br19200);
  EXPECT_FALSE(rig.Exists("TALMO.Log"));
}

// With the speech detector the Gain slider is its margin in dB: it starts at
// MARGIN, moving it moves the core's margin (the threshold stays GAIN's), its
// band shows how far the speech band stands above the floor, and the end
// saves the margin and GAIN as they were.
TEST(Startup, WithTheSpeechDetectorTheGainSliderIsTheMargin) {
  TFormRig rig({}, "[SETTINGS]\r\nGAIN=30\r\nTRACE=NOT\r\n[VOX]\r\nDETECTOR=SPEECH\r\nMARGIN=9\r\n");
  ASSERT_EQ(rig.Create(), std::nullopt);
  TTalmoForm& form = *rig.Form;
  EXPECT_EQ(form.ThresholdTrack->value(), 9);
  EXPECT_EQ(form.Station.Core().Detector(), TDetector::kSpeech);
  EXPECT_EQ(form.Station.Core().MarginDb(), 9);
  EXPECT_EQ(form.Station.Core().Threshold(), 30);
  form.ThresholdTrack->setValue(15);
  EXPECT_EQ(form.Station.Core().MarginDb(), 15);
  EXPECT_EQ(form.Station.Core().Threshold(), 30);

  // A quiet 1 kHz whistle switched on becomes the floor within seconds (and
  // has released again); a voice 26 dB above it then shows as 26 on the band.
  rig.Source->Feed(Sine(1000, 0.01f, 8 * 44100));
  form.Panel.ShowFrame();
  EXPECT_LE(form.ThresholdTrack->BandEnd(), 1);
  EXPECT_FALSE(form.Station.Core().Keyed());
  rig.Source->Feed(Sine(700, 0.2f, 4410));
  form.Panel.ShowFrame();
  EXPECT_NEAR(form.ThresholdTrack->BandEnd(), 26, 2);
  EXPECT_TRUE(form.Station.Core().Keyed());

  rig.End();
  const std::string ini = rig.Read("TALMO.INI");
  for (const char* line : {"GAIN=30", "DETECTOR=SPEECH", "MARGIN=15"})
    EXPECT_NE(ini.find(line), std::string::npos) << line;
}

TEST(Startup, TheFirstBoxIsAlreadyCaptionedWithTheProgramsTitle) {
  TMessageBoxes::Instance().SetTitle("");  // as at a fresh start: the executable's name
  ASSERT_NE(TMessageBoxes::Instance().Title(), "TALMO");
  TFormRig rig;
  ASSERT_EQ(rig.Create(), std::nullopt);
  ASSERT_FALSE(rig.Dialogs.Shown.empty());
  EXPECT_EQ(rig.Dialogs.Shown[0].Caption, "TALMO");
  EXPECT_EQ(rig.Dialogs.Shown[0].Kind, TShownBox::Advice);
}

}  // namespace

// The sound settings dialog: the devices it offers, the level of the
// highlighted one from a capture of its own, and what OK and Cancel answer.
#include <gtest/gtest.h>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>

#include <cmath>
#include <numbers>

#include "shell/SliderHints.h"
#include "shell/SoundSettingsDialog.h"
#include "support/FeedSource.h"
#include "support/ManualClock.h"

namespace {

// The order here is the order the list must keep. The first string is the value Choice() answers,
// and the second is the text shown before that value in parentheses.
const std::vector<TAudioDeviceChoice> kChoices = {{"DEFAULT", "The system's default input"},
                                                  {"PULSE:radio.monitor", "Monitor of Radio"},
                                                  {"PULSE:speakers.monitor", "Monitor of Speakers"}};

// A feed that counts how many of its kind are alive.
class TCountedFeed : public TFeedSource {
 public:
  // The counter is held by reference, so it must outlive every feed. Construction and destruction
  // each move it by one, which lets a test see how many captures the dialog still holds.
  TCountedFeed(TScript script, int& alive) : TFeedSource(script), alive_(alive) { ++alive_; }
  ~TCountedFeed() override { --alive_; }

 private:
  int& alive_;
};

// Sources made for the dialog, each a feed the test controls; the device
// named "PULSE:gone" can not record.
struct TFedCaptures {
  TSoundSettingsDialog::TCaptureMaker Maker() {
    return [this](const TAudioDevice& device) {
      // Only a device named exactly "gone" gets a script whose start fails; every other device
      // starts recording.
      const bool missing = device.Name == "gone";
      auto source = std::make_unique<TCountedFeed>(TFeedSource::TScript{.StartWorks = !missing}, Alive);
      source->SetDevice(device);
      // Overwritten on each call, so it names only the last source made; a test must feed through
      // it again after each change of row.
      Feed = source.get();
      // Logs every device opened, in order, so a test can count how often the dialog reopened a
      // capture.
      Opened.push_back(AudioDeviceValue(device));
      return source;
    };
  }

  TFeedSource* Feed = nullptr;  // the newest source
  std::vector<std::string> Opened;
  int Alive = 0;
};

// A -6 dBFS sine on FFT bin 9, which the level reads.
std::vector<float> Tone() {
  // There are 9 cycles in every 1024 samples, which lands the tone exactly on bin 9. The amplitude
  // of 0.5 is about 6 dB below full scale.
  std::vector<float> samples(2048);
  for (std::size_t n = 0; n < samples.size(); ++n)
    samples[n] = 0.5f * float(std::sin(2.0 * std::numbers::pi * 9.0 * double(n) / 1024.0));
  return samples;
}

// Collects each row's UserRole data, meaning the device values rather than the texts shown.
QStringList Values(const QListWidget* list) {
  QStringList values;
  for (int i = 0; i < list->count(); ++i) values << list->item(i)->data(Qt::UserRole).toString();
  return values;
}

class SoundSettingsTest : public testing::Test {
 protected:
  TManualClock clock_;
  TFedCaptures captures_;
};

TEST_F(SoundSettingsTest, OffersTheListAndOpensOnTheDeviceInUse) {
  // Opening on a listed device highlights it and starts exactly one capture, on that device.
  TSoundSettingsDialog dialog(kChoices, "PULSE:speakers.monitor", nullptr, captures_.Maker());
  EXPECT_EQ(dialog.windowTitle(), "Sound Settings");
  EXPECT_TRUE(dialog.isModal());
  EXPECT_EQ(Values(dialog.DeviceList()), (QStringList{"DEFAULT", "PULSE:radio.monitor", "PULSE:speakers.monitor"}));
  EXPECT_EQ(dialog.DeviceList()->item(1)->text(), "Monitor of Radio  (PULSE:radio.monitor)");
  EXPECT_EQ(dialog.Choice(), "PULSE:speakers.monitor");
  EXPECT_EQ(captures_.Opened, std::vector<std::string>{"PULSE:speakers.monitor"});
}

TEST_F(SoundSettingsTest, DeviceInUseThatIsNotListedIsOfferedFirst) {
  // A device in use that is not in the list is put at the top, which makes four rows, and it stays
  // the choice.
  TSoundSettingsDialog dialog(kChoices, "ALSA:plughw:CARD=Device,DEV=0", nullptr, captures_.Maker());
  EXPECT_EQ(Values(dialog.DeviceList()).front(), "ALSA:plughw:CARD=Device,DEV=0");
  EXPECT_EQ(dialog.DeviceList()->count(), 4);
  EXPECT_EQ(dialog.Choice(), "ALSA:plughw:CARD=Device,DEV=0");
}

TEST_F(SoundSettingsTest, LevelBarShowsTheHighlightedDeviceOnly) {
  TSoundSettingsDialog dialog(kChoices, "DEFAULT", nullptr, captures_.Maker());
  captures_.Feed->Feed(Tone());
  // One level interval on the manual clock lets the dialog take its level once, so the bar shows
  // what was fed.
  clock_.Advance(TSoundSettingsDialog::kLevelIntervalMs);
  const int toneLevel = dialog.LevelBar()->value();
  EXPECT_GT(toneLevel, 10) << "a -6 dBFS tone";
  EXPECT_TRUE(dialog.StatusLabel()->text().isEmpty());
  // In the numbers of the main window's Gain hint.
  EXPECT_EQ(dialog.LevelBar()->text().toStdString(), "Level " + LevelWords(toneLevel, 100));

  // Changing the row opens a capture on the new device, and Alive at 1 shows the previous one was
  // destroyed.
  dialog.DeviceList()->setCurrentRow(1);
  EXPECT_EQ(captures_.Opened, (std::vector<std::string>{"DEFAULT", "PULSE:radio.monitor"}));
  EXPECT_EQ(captures_.Alive, 1) << "one device at a time";
  // Silence reads 0, and the tone fed again reads exactly the earlier value, so the bar follows
  // the audio and not the device.
  captures_.Feed->Feed(std::vector<float>(2048, 0.0f));
  clock_.Advance(TSoundSettingsDialog::kLevelIntervalMs);
  EXPECT_EQ(dialog.LevelBar()->value(), 0) << "the radio is silent";
  captures_.Feed->Feed(Tone());
  clock_.Advance(TSoundSettingsDialog::kLevelIntervalMs);
  EXPECT_EQ(dialog.LevelBar()->value(), toneLevel);
}

TEST_F(SoundSettingsTest, DeviceThatCanNotRecordShowsNoLevelAndSaysSo) {
  // DEFAULT, in row 1, is highlighted first and proves the bar can move before row 0, which cannot
  // start, is chosen.
  TSoundSettingsDialog dialog({{"PULSE:gone", "Gone"}, {"DEFAULT", ""}}, "DEFAULT", nullptr, captures_.Maker());
  captures_.Feed->Feed(Tone());
  clock_.Advance(TSoundSettingsDialog::kLevelIntervalMs);
  ASSERT_GT(dialog.LevelBar()->value(), 0);
  // After switching to the failing device, the next interval drops the bar to 0 and the status
  // label names why.
  dialog.DeviceList()->setCurrentRow(0);
  clock_.Advance(TSoundSettingsDialog::kLevelIntervalMs);
  EXPECT_EQ(dialog.LevelBar()->value(), 0);
  EXPECT_EQ(dialog.StatusLabel()->text(), "Not available");
}

struct TButtonCase {
  const char* Name;
  bool Ok;
  int Result;
};

// Adds a parameter to the fixture's clock and captures, so OK and Cancel run the same body.
class SoundSettingsButtonTest : public SoundSettingsTest, public testing::WithParamInterface<TButtonCase> {};

TEST_P(SoundSettingsButtonTest, ClosingAnswersTheHighlightedValueAndReleasesTheDevice) {
  TSoundSettingsDialog dialog(kChoices, "DEFAULT", nullptr, captures_.Maker());
  dialog.DeviceList()->setCurrentRow(1);
  ASSERT_EQ(captures_.Feed->State(), TAudioSource::TState::kRunning);
  (GetParam().Ok ? dialog.OkButton() : dialog.CancelButton())->click();
  // Either button leaves Choice() on the highlighted row; only result() tells the two apart.
  EXPECT_EQ(dialog.result(), GetParam().Result);
  EXPECT_EQ(dialog.Choice(), "PULSE:radio.monitor");
  EXPECT_EQ(captures_.Opened.size(), 2u);
  // Alive at 0 means closing the dialog destroyed its last capture as well.
  EXPECT_EQ(captures_.Alive, 0) << "the device is free for the program's own capture";
  clock_.Advance(1000);  // no level fetch from the freed capture
}

// The name generator turns each case's Name into the test's suffix.
INSTANTIATE_TEST_SUITE_P(Buttons, SoundSettingsButtonTest,
                         testing::Values(TButtonCase{"Ok", true, QDialog::Accepted},
                                         TButtonCase{"Cancel", false, QDialog::Rejected}),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace

// Where the sound settings send the audio on to the radio: "Pass audio to",
// "Lead (ms)", "Level (dB)" and the test tone, as the dialog shows and
// answers them.
#include <gtest/gtest.h>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include "shell/SoundSettingsDialog.h"
#include "support/FeedSource.h"

namespace {

const std::vector<TAudioDeviceChoice> kInputs = {{"DEFAULT", "The system's default input"}};
const std::vector<TAudioDeviceChoice> kOutputs = {
    {"NONE", "none: the program only listens"}, {"DEFAULT", "the system's default output"}, {"PULSE:radio", "Radio"}};

std::unique_ptr<TAudioSource> Feed(const TAudioDevice&) { return std::make_unique<TFeedSource>(); }

struct TDialog {
  explicit TDialog(const TPassThroughSettings& current) {
    dialog.ShowPassThrough(kOutputs, current, [this](const TPassThroughSettings& shown) {
      tones.push_back(shown);
      return answer;
    });
  }
  TSoundSettingsDialog dialog{kInputs, "DEFAULT", nullptr, &Feed};
  std::vector<TPassThroughSettings> tones;
  std::string answer;
};

TPassThroughSettings Radio(int leadMs, int levelDb) {
  return {TAudioDevice{TAudioDevice::TKind::Pulse, "radio"}, leadMs, levelDb};
}

TEST(SoundOutputChoice, ShowsTheSettingsInUseAndAnswersWhatIsChosen) {
  TDialog d(Radio(250, -6));
  EXPECT_EQ(d.dialog.OutputBox()->currentData().toString(), "PULSE:radio");
  EXPECT_EQ(d.dialog.LeadBox()->value(), 250);
  EXPECT_EQ(d.dialog.LevelBox()->value(), -6);
  EXPECT_EQ(d.dialog.LeadBox()->maximum(), 1000);
  EXPECT_EQ(d.dialog.LevelBox()->minimum(), -40);
  EXPECT_EQ(d.dialog.PassThroughChoice(), Radio(250, -6));

  d.dialog.LeadBox()->setValue(400);
  d.dialog.LevelBox()->setValue(-10);
  d.dialog.OutputBox()->setCurrentIndex(d.dialog.OutputBox()->findData("DEFAULT"));
  EXPECT_EQ(d.dialog.PassThroughChoice(), (TPassThroughSettings{TAudioDevice{}, 400, -10}));
}

// Listening only: nothing to lead, level or test.
TEST(SoundOutputChoice, NoneLeavesNothingToSet) {
  TDialog d(TPassThroughSettings{});
  EXPECT_EQ(d.dialog.OutputBox()->currentData().toString(), "NONE");
  EXPECT_FALSE(d.dialog.LeadBox()->isEnabled());
  EXPECT_FALSE(d.dialog.LevelBox()->isEnabled());
  EXPECT_FALSE(d.dialog.ToneButton()->isEnabled());
  d.dialog.OutputBox()->setCurrentIndex(d.dialog.OutputBox()->findData("PULSE:radio"));
  EXPECT_TRUE(d.dialog.LeadBox()->isEnabled());
  EXPECT_TRUE(d.dialog.ToneButton()->isEnabled());
  EXPECT_FALSE(d.dialog.PassThroughChoice().Output->IsDefault());
}

// An output the settings name that is not there now is offered first, as not available.
TEST(SoundOutputChoice, AnOutputThatIsNotThereIsOfferedAsNotAvailable) {
  TDialog d(TPassThroughSettings{TAudioDevice{TAudioDevice::TKind::Pulse, "gone"}, 300, 0});
  EXPECT_EQ(d.dialog.OutputBox()->itemData(0).toString(), "PULSE:gone");
  EXPECT_TRUE(d.dialog.OutputBox()->itemText(0).contains("Not available"));
  EXPECT_EQ(d.dialog.OutputBox()->currentIndex(), 0);
}

// The test tone plays through the choices shown, and says why when it can not.
TEST(SoundOutputChoice, TheTestToneTakesTheChoicesShownAndSaysWhyNot) {
  TDialog d(Radio(300, 0));
  d.dialog.LevelBox()->setValue(-12);
  d.dialog.ToneButton()->click();
  ASSERT_EQ(d.tones.size(), 1u);
  EXPECT_EQ(d.tones[0], Radio(300, -12));
  EXPECT_EQ(d.dialog.ToneLabel()->text(), "Sending the test tone");
  d.answer = "Transmit time-out: waiting for quiet";
  d.dialog.ToneButton()->click();
  EXPECT_EQ(d.dialog.ToneLabel()->text(), "Transmit time-out: waiting for quiet");
}

}  // namespace

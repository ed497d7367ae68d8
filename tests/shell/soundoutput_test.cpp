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
    Dialog.ShowPassThrough(kOutputs, current, [this](const TPassThroughSettings& shown) {
      Tones.push_back(shown);
      return Answer;
    });
  }
  TSoundSettingsDialog Dialog{kInputs, "DEFAULT", nullptr, &Feed};
  std::vector<TPassThroughSettings> Tones;
  std::string Answer;
};

TPassThroughSettings Radio(int leadMs, int levelDb) {
  return {TAudioDevice{TAudioDevice::TKind::Pulse, "radio"}, leadMs, levelDb};
}

TEST(SoundOutputChoice, ShowsTheSettingsInUseAndAnswersWhatIsChosen) {
  TDialog d(Radio(250, -6));
  EXPECT_EQ(d.Dialog.OutputBox()->currentData().toString(), "PULSE:radio");
  EXPECT_EQ(d.Dialog.LeadBox()->value(), 250);
  EXPECT_EQ(d.Dialog.LevelBox()->value(), -6);
  EXPECT_EQ(d.Dialog.LeadBox()->maximum(), 1000);
  EXPECT_EQ(d.Dialog.LevelBox()->minimum(), -40);
  EXPECT_EQ(d.Dialog.PassThroughChoice(), Radio(250, -6));

  d.Dialog.LeadBox()->setValue(400);
  d.Dialog.LevelBox()->setValue(-10);
  d.Dialog.OutputBox()->setCurrentIndex(d.Dialog.OutputBox()->findData("DEFAULT"));
  EXPECT_EQ(d.Dialog.PassThroughChoice(), (TPassThroughSettings{TAudioDevice{}, 400, -10}));
}

// Listening only: nothing to lead, level or test.
TEST(SoundOutputChoice, NoneLeavesNothingToSet) {
  TDialog d(TPassThroughSettings{});
  EXPECT_EQ(d.Dialog.OutputBox()->currentData().toString(), "NONE");
  EXPECT_FALSE(d.Dialog.LeadBox()->isEnabled());
  EXPECT_FALSE(d.Dialog.LevelBox()->isEnabled());
  EXPECT_FALSE(d.Dialog.ToneButton()->isEnabled());
  d.Dialog.OutputBox()->setCurrentIndex(d.Dialog.OutputBox()->findData("PULSE:radio"));
  EXPECT_TRUE(d.Dialog.LeadBox()->isEnabled());
  EXPECT_TRUE(d.Dialog.ToneButton()->isEnabled());
  EXPECT_FALSE(d.Dialog.PassThroughChoice().Output->IsDefault());
}

// An output the settings name that is not there now is offered first, as not available.
TEST(SoundOutputChoice, AnOutputThatIsNotThereIsOfferedAsNotAvailable) {
  TDialog d(TPassThroughSettings{TAudioDevice{TAudioDevice::TKind::Pulse, "gone"}, 300, 0});
  EXPECT_EQ(d.Dialog.OutputBox()->itemData(0).toString(), "PULSE:gone");
  EXPECT_TRUE(d.Dialog.OutputBox()->itemText(0).contains("Not available"));
  EXPECT_EQ(d.Dialog.OutputBox()->currentIndex(), 0);
}

// The test tone plays through the choices shown, and says why when it can not.
TEST(SoundOutputChoice, TheTestToneTakesTheChoicesShownAndSaysWhyNot) {
  TDialog d(Radio(300, 0));
  d.Dialog.LevelBox()->setValue(-12);
  d.Dialog.ToneButton()->click();
  ASSERT_EQ(d.Tones.size(), 1u);
  EXPECT_EQ(d.Tones[0], Radio(300, -12));
  EXPECT_EQ(d.Dialog.ToneLabel()->text(), "Sending the test tone");
  d.Answer = "Transmit time-out: waiting for quiet";
  d.Dialog.ToneButton()->click();
  EXPECT_EQ(d.Dialog.ToneLabel()->text(), "Transmit time-out: waiting for quiet");
}

}  // namespace

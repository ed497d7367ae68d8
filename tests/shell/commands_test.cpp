/*
 * Drives the main form's commands through a rig that builds the form with recorded dialogs. It
 * covers the system and tray menus and their texts, system commands by number, tray icon messages
 * and the exit path. The fixture builds the rig before each test. A confirmed exit ends by
 * throwing TProcessEnded, which the test catches so it can look at what was written and closed.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include <QPushButton>
#include "about/AboutDlg.h"
#include "controls/BandSlider.h"
#include "controls/Lamp.h"
#include "platform/Process.h"
#include "support/FormRig.h"

namespace {

using Texts = std::vector<std::string>;

// Closes whatever modal box a command opens, once the box's own loop runs.
void CloseNextModalBox(bool* seen) {
  // A zero timer fires only once an event loop runs, which here is the modal box's own loop while
  // the command blocks. If no modal box is active then, seen stays false.
  QTimer::singleShot(0, [seen] {
    if (QWidget* box = QApplication::activeModalWidget()) {
      *seen = true;
      box->close();
    }
  });
}

// Flattens the system menu to texts, a separator as "-" and a checked item with " [x]" after it,
// so that a whole menu compares in one step.
Texts SystemMenuTexts(const TSystemMenu& menu) {
  Texts texts;
  for (const TSystemMenuItem& item : menu.Items())
    texts.push_back(item.Separator() ? "-" : item.Text + (item.Checked ? " [x]" : ""));
  return texts;
}

Texts PopupTexts(const QMenu& menu) {
  Texts texts;
  for (const QAction* action : menu.actions()) texts.push_back(action->text().toStdString());
  return texts;
}

class Commands : public testing::Test {
 protected:
  // Create reports failure as a value, so anything but nullopt stops the test before the form is
  // used.
  void SetUp() override { ASSERT_EQ(rig_.Create(), std::nullopt); }
  // rig_ is declared before form_, so it is constructed first, and form_ is bound to the form that
  // rig_ holds.
  TFormRig rig_;
  TTalmoForm& form_ = *rig_.Form;
};

TEST_F(Commands, MenusHoldTheirItemsAndMuteRelabelsBoth) {
  const Texts standard = {"&Restore", "&Move", "&Size", "Mi&nimize", "Ma&ximize", "-", "&Quit\tAlt+F4"};
  Texts expected = standard;
  for (const char* t :
       {"-", "Mute", "COM Settings", "PTT Settings", "Sound Settings", "Tune from a recording...", "-", "&About..."})
    expected.push_back(t);
  EXPECT_EQ(SystemMenuTexts(form_.SystemMenu), expected);
  EXPECT_EQ(form_.SystemMenu.Find(333)->Text, "Mute");
  EXPECT_EQ(form_.SystemMenu.Find(444)->Text, "COM Settings");
  EXPECT_EQ(form_.SystemMenu.Find(666)->Text, "&About...");
  EXPECT_EQ(form_.SystemMenu.Find(kCloseWindow)->Text, "&Quit\tAlt+F4");
  EXPECT_EQ(PopupTexts(*form_.TrayPopupMenu), (Texts{"Mute", "COM Settings", "PTT Settings", "Sound Settings",
                                                     "Tune from a recording...", "About", "Exit"}));

  form_.MuteButtonClick();
  EXPECT_EQ(form_.SystemMenu.Find(333)->Text, "Muted");
  EXPECT_TRUE(form_.SystemMenu.Find(333)->Checked);
  EXPECT_EQ(PopupTexts(*form_.TrayPopupMenu)[0], "Muted");

  form_.MuteButtonClick();
  EXPECT_EQ(form_.SystemMenu.Find(333)->Text, "Mute");
  EXPECT_FALSE(form_.SystemMenu.Find(333)->Checked);
  EXPECT_EQ(PopupTexts(*form_.TrayPopupMenu)[0], "Mute");
}

TEST_F(Commands, SystemCommandsCompareTheWholeValue) {
  form_.SysMenuCommand(333);
  EXPECT_EQ(form_.MuteButton->text().toStdString(), "MUTED");
  // 333 is 0x14D, 334 is 0x14E and 320 is 0x140, so all three agree once the low four bits are
  // cleared. The button staying MUTED shows that neither extra number is taken as Mute.
  form_.SysMenuCommand(333 + 1);  // differs in the low four bits only
  form_.SysMenuCommand(333 - 13);
  EXPECT_EQ(form_.MuteButton->text().toStdString(), "MUTED");

  bool aboutShown = false;
  CloseNextModalBox(&aboutShown);
  // The About box opens modally, so this call returns only after the timer has closed it.
  form_.SysMenuCommand(666);
  EXPECT_TRUE(aboutShown);

  bool setupShown = false;
  CloseNextModalBox(&setupShown);
  form_.SysMenuCommand(444);
  EXPECT_TRUE(setupShown);
}

TEST_F(Commands, CloseCommandClosesTheWindowWithoutAQuestion) {
  form_.show();
  form_.SysMenuCommand(kCloseWindow);
  EXPECT_FALSE(form_.isVisible());
  // Closing asks nothing, so the only box recorded is the one shown at start-up.
  EXPECT_TRUE(rig_.Dialogs.Shown.size() == 1);  // only the start-up's port message
}

TEST_F(Commands, OnlyTheRightButtonOverTheTrayIconOpensThePopup) {
  form_.show();
  for (unsigned message :
       {kTrayLeftButtonUp, kTrayLeftDoubleClick, kTrayMiddleButtonDown, 0x205u /* right button up */}) {
    form_.TrayIconNotify(message);
    EXPECT_FALSE(form_.TrayPopupMenu->isVisible()) << message;
  }
  // The window is minimized first, so the checks below show that right-button-down both opens the
  // popup and brings the window back.
  form_.showMinimized();
  form_.TrayIconNotify(kTrayRightButtonDown);
  EXPECT_TRUE(form_.TrayPopupMenu->isVisible());
  EXPECT_FALSE(form_.isMinimized());
  form_.TrayPopupMenu->hide();
}

TEST_F(Commands, ExitCancelledLeavesEverythingRunning) {
  rig_.Dialogs.AnswerOk = false;
  form_.ExitClick();
  // Index 1 is the exit question; index 0 is the start-up message.
  ASSERT_EQ(rig_.Dialogs.Shown.size(), 2u);
  EXPECT_EQ(rig_.Dialogs.Shown[1].Kind, TShownBox::OkCancel);
  EXPECT_EQ(rig_.Dialogs.Shown[1].Caption, "Warning!");
  EXPECT_EQ(rig_.Dialogs.Shown[1].Text, "Do you really want to exit?");
  // With the question cancelled, no settings file is written, and the audio source, keying and
  // frame clock carry on.
  EXPECT_FALSE(rig_.Exists("TALMO.INI"));
  EXPECT_EQ(rig_.Source->CloseCount(), 0);
  EXPECT_EQ(rig_.Source->State(), TAudioSource::TState::kRunning);
  EXPECT_FALSE(form_.Station.KeyingStopped());
  EXPECT_TRUE(form_.Panel.FrameClock().Enabled());
}

TEST_F(Commands, ExitConfirmedWritesTheSettingsAndEndsThroughTheTeardown) {
  form_.ThresholdTrack->setValue(42);
  try {
    form_.ExitClick();
    // Reaching this line means ExitClick returned instead of ending the process.
    FAIL() << "the process should have ended";
  } catch (const TProcessEnded& end) {
    EXPECT_EQ(end.Status, 0);
  }
  EXPECT_NE(rig_.Read("TALMO.INI").find("GAIN=42"), std::string::npos);
  EXPECT_TRUE(form_.Station.KeyingStopped());
  EXPECT_EQ(rig_.Source->CloseCount(), 1);  // the command's own; the teardown's finds it closed
  EXPECT_FALSE(form_.TrayIconData.Visible());
}

}  // namespace

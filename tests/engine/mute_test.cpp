/*
 * Tests the mute toggle as the window shows it. A click switches the button's text, colour and
 * boldness, the LED's colours, the blink timer and both menus; a second click restores the unmuted
 * look and stops the blinking. While muted, the blink timer flips the LED every 500 ms counted
 * from the click. Muting while keyed blocks new triggers but leaves the lines high until the
 * running hang time ends. A blink tick that finds mute off stops the timer and puts the LED out.
 */
#include <gtest/gtest.h>

#include "engine/Spectrum.h"
#include "support/VoxRig.h"

namespace {

const TFFTBlock kLoud = TVoxRig::Tone(9, 1.0f);

// Checks every field of the unmuted look in one place, so a double toggle is compared with the
// same full set of fields as the unmuted start.
void ExpectMuteOffLook(TVoxRig& rig) {
  EXPECT_EQ(rig.MuteButton.text().toStdString(), "MUTE");
  EXPECT_EQ(rig.MuteButton.palette().color(QPalette::ButtonText), QColor(Qt::black));
  EXPECT_FALSE(rig.MuteButton.font().bold());
  EXPECT_EQ(rig.LED.Color1(), Qt::darkGreen);
  EXPECT_EQ(rig.LED.Color2(), Qt::green);
  EXPECT_EQ(rig.LED.OffColor1(), Qt::black);
  EXPECT_EQ(rig.LED.OffColor2(), Qt::darkGreen);
  EXPECT_FALSE(rig.TimerBlink.Enabled());
  EXPECT_EQ(rig.Menus.Popup, "Mute");
  EXPECT_EQ(rig.Menus.System, "Mute");
  EXPECT_FALSE(rig.Menus.Checked);
}

TEST(Mute, OnShowsRedBoldMutedLookAndMenus) {
  TVoxRig rig;
  rig.MuteMode.MuteButtonClick();
  EXPECT_EQ(rig.MuteButton.text().toStdString(), "MUTED");
  EXPECT_EQ(rig.MuteButton.palette().color(QPalette::ButtonText), QColor(Qt::red));
  EXPECT_TRUE(rig.MuteButton.font().bold());
  EXPECT_EQ(rig.LED.Color1(), Qt::darkRed);
  EXPECT_EQ(rig.LED.Color2(), Qt::red);
  EXPECT_EQ(rig.LED.OffColor1(), Qt::black);
  EXPECT_EQ(rig.LED.OffColor2(), Qt::red);
  EXPECT_TRUE(rig.TimerBlink.Enabled());
  EXPECT_EQ(rig.TimerBlink.Interval(), 500u);
  EXPECT_EQ(rig.Menus.Popup, "Muted");
  EXPECT_EQ(rig.Menus.System, "Muted");
  EXPECT_TRUE(rig.Menus.Checked);
}

TEST(Mute, TwoTogglesRestoreEverything) {
  TVoxRig rig;
  rig.LED.SetOn(true);
  rig.MuteMode.MuteButtonClick();
  // Two full blinks and half of a third run while muted, so the LED is in a blinked state at the
  // second click; the expectations below show that the click puts it out and zeroes the interval
  // whatever the blinks left.
  rig.Clock.Advance(1250);  // a few blinks
  rig.MuteMode.MuteButtonClick();
  ExpectMuteOffLook(rig);
  EXPECT_FALSE(rig.LED.On());
  EXPECT_EQ(rig.TimerBlink.Interval(), 0u);
}

TEST(Mute, BlinksEvery500msFromTheClick) {
  TVoxRig rig;
  rig.MuteMode.MuteButtonClick();
  EXPECT_FALSE(rig.LED.On());  // keeps its value until the first blink
  rig.Clock.Advance(499);
  EXPECT_FALSE(rig.LED.On());
  rig.Clock.Advance(1);
  EXPECT_TRUE(rig.LED.On());
  rig.Clock.Advance(500);
  EXPECT_FALSE(rig.LED.On());
}

TEST(Mute, OnWhileKeyedKeepsTheLinesHighUntilTheHangTimeEnds) {
  TVoxRig rig;
  rig.Ticks(20, kLoud);
  ASSERT_TRUE(rig.Vox.Keyed());
  rig.MuteMode.MuteButtonClick();
  rig.Port.Changes.clear();

  // The last trigger was the twentieth loud step, before the mute; with the 1000 ms default hang
  // time the release comes 100 steps later, so 99 muted loud steps still hold the lines and the
  // hundredth drops them.
  rig.Ticks(99, kLoud);  // loud, but muted: no new trigger
  EXPECT_TRUE(rig.Port.Dtr && rig.Port.Rts);
  EXPECT_TRUE(rig.Port.Changes.empty());
  rig.Ticks(1, kLoud);
  EXPECT_FALSE(rig.Port.Dtr || rig.Port.Rts);
  EXPECT_FALSE(rig.Vox.Keyed());
  EXPECT_TRUE(rig.TimerBlink.Enabled());  // still blinking
}

// Two clicks leave the VOX keyed but the LED out; only the next loud step, a new trigger, lights
// it again.
TEST(Mute, OffWhileKeyedPutsTheLedOutUntilTheNextTrigger) {
  TVoxRig rig;
  rig.Ticks(5, kLoud);  // the fifth step keys
  rig.MuteMode.MuteButtonClick();
  rig.MuteMode.MuteButtonClick();
  EXPECT_TRUE(rig.Vox.Keyed());
  EXPECT_FALSE(rig.LED.On());
  rig.Ticks(1, kLoud);
  EXPECT_TRUE(rig.LED.On());
}

// The timer is started by hand with mute off, so its first tick finds nothing to blink and shuts
// itself down.
TEST(Mute, BlinkTickWithMuteOffStopsTheBlinkTimer) {
  TVoxRig rig;
  rig.TimerBlink.SetInterval(500);
  rig.TimerBlink.SetEnabled(true);
  rig.LED.SetOn(true);
  rig.Clock.Advance(500);
  EXPECT_FALSE(rig.TimerBlink.Enabled());
  EXPECT_EQ(rig.TimerBlink.Interval(), 0u);
  EXPECT_FALSE(rig.LED.On());
}

}  // namespace

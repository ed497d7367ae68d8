// Keying through the real serial port component on a pseudo-terminal, which
// refuses modem-line changes as such a device does.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/ComPort.h"
#include "ptt/SerialLinesOutput.h"
#include "support/PseudoTerminal.h"
#include "support/ScriptedDialogs.h"
#include "support/VoxRig.h"

namespace {

TEST(RealPort, RefusedRaiseIsReportedOnceWhileTicksGoOn) {
  TPseudoTerminal pty;
  TComPort port;
  port.SetPort(pty.SlavePath());
  port.Open();
  ASSERT_TRUE(port.Connected());

  TScriptedDialogs dialogs;
  TSerialLinesOutput output(port);
  TVoxRig rig(&output);
  // While the report's box is open, ticks keep running inside it and fail again.
  int nested = 0;
  dialogs.whileOpen = [&] {
    if (nested++ == 0) rig.Ticks(20, TScriptedCapture::Tone(9, 1.0f));
  };
  rig.Ticks(5, TScriptedCapture::Tone(9, 1.0f));  // level 39: the fifth tick is the first trigger

  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0].kind, TShownBox::Error);
  EXPECT_THAT(dialogs.shown[0].text, testing::HasSubstr("EscapeCommFunction function failed (Error: 25)"));
  EXPECT_EQ(rig.soundTicks, 25);  // every tick ran, those inside the box too
  // The box is closed and the port still refuses, tick after tick, retry after
  // retry: the same failure gets no second box.
  rig.Ticks(500, TScriptedCapture::Tone(9, 1.0f));
  EXPECT_EQ(dialogs.shown.size(), 1u);
  EXPECT_TRUE(rig.Vox.OutputFailed());
  EXPECT_TRUE(rig.Vox.TxActive);
  EXPECT_TRUE(rig.LED.On());
  EXPECT_TRUE(port.Connected());
}

// A port that opens but refuses its lines is not back when a retry opens it
// again while the VOX is idle: only a line change that goes through brings it
// back. So the failure stays reported once, and the drop at the end is no
// second failure.
TEST(RealPort, ARefusingPortIsNeverBackAndTheEndIsNoSecondFailure) {
  TPseudoTerminal pty;
  TComPort port;
  port.SetPort(pty.SlavePath());
  TScriptedDialogs dialogs;
  TSerialLinesOutput output(port);
  output.Open();
  TVoxRig rig(&output);
  rig.Ticks(5, TScriptedCapture::Tone(9, 1.0f));
  ASSERT_EQ(dialogs.shown.size(), 1u);
  ASSERT_TRUE(rig.Vox.OutputFailed());

  rig.Ticks(500, TFFTBlock{});  // released after the hang time, then retried while idle
  EXPECT_FALSE(rig.Vox.TxActive);
  EXPECT_TRUE(rig.Vox.OutputFailed()) << "said to be back while its lines are still refused";
  EXPECT_EQ(output.State(), TKeyingOutput::TState::kUnavailable);
  EXPECT_TRUE(port.Connected()) << "the retries opened it again";

  rig.Vox.Shutdown();
  rig.RunPostedEvents();
  EXPECT_EQ(dialogs.shown.size(), 1u);
  EXPECT_TRUE(rig.Vox.OutputFailed());
}

}  // namespace

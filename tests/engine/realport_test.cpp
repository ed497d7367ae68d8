// Keying through the real serial port component on a pseudo-terminal, which
// refuses modem-line changes as such a device does.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "platform/ComPort.h"
#include "ptt/SerialLinesOutput.h"
#include "support/PseudoTerminal.h"
#include "support/ScriptedDialogs.h"
#include "support/VoxRig.h"

namespace {

TEST(RealPort, RefusedRaiseIsReportedOnceWhileStepsGoOn) {
  TPseudoTerminal pty;
  TComPort port;
  port.SetPort(pty.SlavePath());
  TScriptedDialogs dialogs;
  TSerialLinesOutput output(port);
  TVoxRig rig(&output);  // the station opens the port, as at start-up: a pty has no lines to set
  ASSERT_TRUE(port.Connected());
  ASSERT_TRUE(dialogs.shown.empty());
  // While the report's box is open, steps keep coming and fail again.
  int nested = 0;
  dialogs.whileOpen = [&] {
    if (nested++ == 0) rig.Ticks(20, TVoxRig::Tone(9, 1.0f));
  };
  rig.Ticks(5, TVoxRig::Tone(9, 1.0f));  // level 39: the fifth step is the first trigger

  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0].kind, TShownBox::Error);
  // The output's own words for the refusal, with the system's.
  EXPECT_THAT(dialogs.shown[0].text, testing::HasSubstr(std::strerror(ENOTTY)));
  EXPECT_EQ(rig.Vox.Steps(), 25u);  // every step ran, those while the box was open too
  // The box is closed and the port still refuses, step after step, retry after
  // retry: the same failure gets no second box.
  rig.Ticks(500, TVoxRig::Tone(9, 1.0f));
  EXPECT_EQ(dialogs.shown.size(), 1u);
  EXPECT_TRUE(rig.Station.Keying().OutputFailed());
  EXPECT_TRUE(rig.Vox.Keyed());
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

// Keying through the real serial port component on a pseudo-terminal, which
// refuses modem-line changes as such a device does.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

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
  ASSERT_TRUE(dialogs.Shown.empty());
  rig.Ticks(25, TVoxRig::Tone(9, 1.0f));  // level 39: the fifth step is the first trigger

  // One box that leaves the VOX running, with the output's own words for the
  // refusal and the system's.
  ASSERT_EQ(dialogs.Shown.size(), 1u);
  EXPECT_EQ(dialogs.Shown[0].Kind, TShownBox::ErrorNotice);
  EXPECT_THAT(dialogs.Shown[0].Text, testing::HasSubstr(std::strerror(ENOTTY)));
  EXPECT_EQ(rig.Vox.Steps(), 25u);  // every step ran, those while the box was open too
  // The box is closed and the port still refuses, step after step, retry after
  // retry: the same failure gets no second box.
  rig.Ticks(500, TVoxRig::Tone(9, 1.0f));
  EXPECT_EQ(dialogs.Shown.size(), 1u);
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
  TVoxRig rig(&output);
  rig.Ticks(5, TVoxRig::Tone(9, 1.0f));
  ASSERT_EQ(dialogs.Shown.size(), 1u);
  ASSERT_TRUE(rig.Station.Keying().OutputFailed());

  rig.Ticks(150, TFFTBlock{});  // released after the hang time
  ASSERT_FALSE(rig.Vox.Keyed());
  for (int retry = 0; retry < 2; ++retry) {  // retried every second while idle
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    rig.Ticks(1, TFFTBlock{});
  }
  EXPECT_TRUE(rig.Station.Keying().OutputFailed()) << "said to be back while its lines are still refused";
  EXPECT_EQ(output.State(), TKeyingOutput::TState::kUnavailable);
  EXPECT_TRUE(port.Connected()) << "the retries opened it again";

  rig.Station.StopKeying();
  rig.RunPostedEvents();
  EXPECT_EQ(dialogs.Shown.size(), 1u);
  EXPECT_TRUE(rig.Station.Keying().OutputFailed());
}

}  // namespace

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

}  // namespace

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/Handler.h"
#include "platform/MessageBoxes.h"
#include "platform/Timer.h"
#include "support/ManualClock.h"
#include "support/ScriptedDialogs.h"

namespace {

class ErrorReport : public testing::Test {
 protected:
  void SetUp() override { TMessageBoxes::Instance().SetTitle("TALMO"); }
  TScriptedDialogs dialogs_;
};

TEST_F(ErrorReport, HandlerErrorShowsOneErrorBoxCaptionedWithTitleAndProgramGoesOn) {
  bool after = false;
  RunHandler(
      [] { throw std::runtime_error("Cannot set DTR on /dev/ttyUSB0: Inappropriate ioctl for device (error 25)"); });
  RunHandler([&] { after = true; });

  ASSERT_EQ(dialogs_.Shown.size(), 1u);
  EXPECT_EQ(dialogs_.Shown[0].Kind, TShownBox::Error);
  EXPECT_EQ(dialogs_.Shown[0].Caption, "TALMO");
  EXPECT_EQ(dialogs_.Shown[0].Text, "Cannot set DTR on /dev/ttyUSB0: Inappropriate ioctl for device (error 25)");
  EXPECT_TRUE(after);
}

TEST_F(ErrorReport, TickThatFailsEveryTimeOpensOneBoxWhileItIsOpen) {
  TManualClock clock;
  TTimer tick(10, true);
  int ticks = 0;
  tick.SetOnTimer([&] {
    ++ticks;
    throw std::runtime_error("unplugged");
  });
  // While the first box is open, ticks go on inside its modal loop and fail again.
  int ticksInsideBox = 0;
  dialogs_.WhileOpen = [&] {
    if (ticksInsideBox++ == 0) clock.Advance(50);
  };

  testing::internal::CaptureStderr();
  clock.Advance(10);
  const std::string diverted = testing::internal::GetCapturedStderr();

  EXPECT_EQ(ticks, 6);  // the first tick, then five inside the box
  EXPECT_EQ(dialogs_.Shown.size(), 1u);
  EXPECT_NE(diverted.find("TALMO: unplugged"), std::string::npos);

  // Once the box is closed, the next failure gets a box of its own again.
  dialogs_.WhileOpen = nullptr;
  clock.Advance(10);
  EXPECT_EQ(dialogs_.Shown.size(), 2u);
}

TEST_F(ErrorReport, NonStandardExceptionIsReportedToo) {
  RunHandler([] { throw 42; });
  ASSERT_EQ(dialogs_.Shown.size(), 1u);
  EXPECT_EQ(dialogs_.Shown[0].Kind, TShownBox::Error);
}

}  // namespace

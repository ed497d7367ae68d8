// The keying outputs without the modem-line interposer: a Linux pseudo-terminal
// refuses every line change, which shows how failures are reported and retried.
// The outputs the factory makes, and the watch-only output.
#include <gtest/gtest.h>
#include <cerrno>
#include <filesystem>

#include "PortOnPty.h"
#include "platform/ComPort.h"
#include "ptt/KeyingOutputFactory.h"
#include "ptt/SerialLinesOutput.h"
#include "support/OpenWatch.h"
#include "support/PortTestFolder.h"
#include "support/PseudoTerminal.h"

namespace {

using enum TLineRole;
using TState = TKeyingOutput::TState;

// The name a device goes by in the hints: its path under /dev ("pts/3").
std::string NameOf(const std::string& path) { return std::filesystem::path(path).lexically_relative("/dev").string(); }

// The adapter is named by its stable link, which follows it to a new device
// when it is plugged in again.
TEST(SerialLinesOutput, ARefusedLineChangeIsAFailureInWordsAndRetryOpensTheSameNameAgainButIsNotBackWhileRefused) {
  TPseudoTerminal pty, replugged;
  TPortTestFolder folder;
  const std::string byId = "serial/by-id/usb-Talmo_Cable-if00-port0";
  folder.Symlink(byId, pty.SlavePath());
  TComPort port;
  port.SetPort((folder.Path() / byId).string());
  TSerialLinesOutput output(port, kPtt, kPtt);
  output.Open();  // a device without modem lines opens all the same
  EXPECT_EQ(output.State(), TState::kIdle);
  EXPECT_EQ(output.Failure(), "");

  output.SetKeyed(true);
  EXPECT_EQ(output.State(), TState::kUnavailable);
  EXPECT_EQ(output.Failure(),
            "Cannot set DTR on " + (folder.Path() / byId).string() + ": Inappropriate ioctl for device (error 25)");
  output.SetKeyed(true);  // no new attempt until Retry
  EXPECT_EQ(output.State(), TState::kUnavailable);
  EXPECT_EQ(output.Describe(), NameOf(pty.SlavePath()) + ": DTR keys, RTS keys \u2014 not available");

  TOpenWatch watch({pty.SlavePath()});
  output.Retry();  // keyed is still asked for, and still refused
  TOpenWatch::TCounts counts = watch.Take();
  EXPECT_EQ(counts.Closes, 1);
  EXPECT_EQ(counts.Opens, 1);
  EXPECT_EQ(output.State(), TState::kUnavailable);
  EXPECT_NE(output.Failure().find("(error 25)"), std::string::npos);

  // Idle asked for, and the name leads to another device that refuses too:
  // opening it is not enough to be back, the idle levels must be taken.
  output.SetKeyed(false);
  std::filesystem::remove(folder.Path() / byId);
  folder.Symlink(byId, replugged.SlavePath());
  TOpenWatch replugWatch({replugged.SlavePath()});
  output.Retry();
  EXPECT_EQ(replugWatch.Take().Opens, 1);
  EXPECT_TRUE(port.Connected());
  EXPECT_EQ(output.State(), TState::kUnavailable);
  EXPECT_NE(output.Failure().find("(error 25)"), std::string::npos) << output.Failure();
  EXPECT_EQ(output.Describe(), NameOf(replugged.SlavePath()) + ": DTR keys, RTS keys \u2014 not available");
}

TEST(SerialLinesOutput, APortThatCannotOpenFailsOnceAndRetryFindsItWhenItIsThere) {
  TPseudoTerminal pty;
  TPortTestFolder folder;
  const std::string byId = (folder.Path() / "serial/by-id/usb-Talmo_Cable-if00-port0").string();
  TComPort port;
  port.SetPort(byId);
  TSerialLinesOutput output(port, kLow, kPtt);
  try {
    output.Open();
    ADD_FAILURE() << "opened a missing port";
  } catch (const EComPort& error) {
    EXPECT_EQ(error.Code(), ENOENT);
  }
  EXPECT_EQ(output.State(), TState::kUnavailable);
  EXPECT_NE(output.Failure().find("not available"), std::string::npos) << output.Failure();
  EXPECT_NE(output.Failure().find("No such file or directory"), std::string::npos) << output.Failure();
  EXPECT_EQ(output.Describe(), "usb-Talmo_Cable-if00-port0: DTR low, RTS keys \u2014 not available");

  output.Retry();  // still missing
  EXPECT_EQ(output.State(), TState::kUnavailable);
  EXPECT_FALSE(port.Connected());

  // Found by its name; as this device refuses its lines, the failure is now
  // that refusal (a device that takes them: preloaded/seriallines_test.cpp).
  folder.Symlink("serial/by-id/usb-Talmo_Cable-if00-port0", pty.SlavePath());
  output.Retry();
  EXPECT_TRUE(port.Connected());
  EXPECT_EQ(output.State(), TState::kUnavailable);
  EXPECT_NE(output.Failure().find("(error 25)"), std::string::npos) << output.Failure();
}

TEST(SerialLinesOutput, CloseLeavesThePortClosedAndRetryDoesNotReopenIt) {
  TPortOnPty on;
  TSerialLinesOutput output(on.Port, kPtt, kLow);
  output.Open();
  EXPECT_EQ(output.Describe(), NameOf(on.Pty.SlavePath()) + ": DTR keys, RTS low \u2014 open");
  output.Close();
  output.Close();
  EXPECT_FALSE(on.Port.Connected());
  EXPECT_EQ(output.State(), TState::kUnavailable);
  EXPECT_EQ(output.Failure(), "");
  output.Retry();
  EXPECT_FALSE(on.Port.Connected()) << "a deliberate close is no failure to recover from";
}

TEST(KeyingOutputFactory, MakesTheSerialOutputOverThePortAndTheWatchOnlyOutput) {
  TPortOnPty on;
  TPttSettings settings;
  settings.DTR = kPtt;
  settings.RTS = kPttLow;
  std::unique_ptr<TKeyingOutput> serial = MakeKeyingOutput(settings, on.Port);
  EXPECT_EQ(serial->State(), TState::kUnavailable) << "made closed";
  serial->Open();
  EXPECT_TRUE(on.Port.Connected());
  EXPECT_EQ(serial->Describe(), NameOf(on.Pty.SlavePath()) + ": DTR keys, RTS keys low \u2014 open");
  serial.reset();
  EXPECT_FALSE(on.Port.Connected()) << "the destructor closes";

  settings.Method = TPttMethod::kNone;
  std::unique_ptr<TKeyingOutput> none = MakeKeyingOutput(settings, on.Port);
  none->Open();
  none->SetKeyed(true);
  EXPECT_EQ(none->State(), TState::kIdle);
  EXPECT_EQ(none->Describe(), "no keying output");
  EXPECT_EQ(none->Failure(), "");
  EXPECT_FALSE(on.Port.Connected()) << "watching only leaves the port alone";
}

}  // namespace

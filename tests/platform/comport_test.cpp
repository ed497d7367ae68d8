// The serial port component on pseudo-terminals: opening, line settings, name
// resolution, exclusive use, line changes, hang-up-on-close and one-update settings.
#include <gtest/gtest.h>
#include <termios.h>
#include <cerrno>
#include <memory>
#include <string>
#include <tuple>

#include "platform/ComPort.h"
#include "platform/SerialLineSpeed.h"
#include "platform/SerialTermios.h"
#include "support/Emulation.h"
#include "support/OpenWatch.h"
#include "support/PortTestFolder.h"
#include "support/PseudoTerminal.h"

namespace {

// qemu-user 7.2 refuses the ioctls that set and read any rate (TCSETS2, TCGETS2).
constexpr const char* kNoLineSpeed = "the emulator has no TCGETS2/TCSETS2, which set and read the line speed";

// The flags set on the slave are read back through the master descriptor, which also serves as the
// handle for the speed checks. If the read fails, the test is marked failed and the zeroed record
// is returned, so later checks fail instead of reading garbage.
struct termios SlaveTermios(const TPseudoTerminal& pty) {
  struct termios tio {};
  EXPECT_EQ(::tcgetattr(pty.MasterFd(), &tio), 0);
  return tio;
}

std::string UpperCased(std::string text) {
  // Each char goes through unsigned char before std::toupper, so bytes above 127 are never passed
  // as negative values.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// These are the values a freshly constructed port reports before any setter or Open has run. A new
// port is closed.
TEST(ComPort, StartsWithTheDesignedSettings) {
  TComPort port;
  EXPECT_EQ(port.Port(), "COM1");
  EXPECT_EQ(port.BaudRate(), TBaudRate::br9600);
  EXPECT_EQ(port.DataBits(), TDataBits::dbEight);
  EXPECT_EQ(port.StopBits(), TStopBits::sbOneStopBit);
  EXPECT_EQ(port.Parity(), TParityBits::prNone);
  EXPECT_EQ(port.DTRControl(), TDTRFlowControl::dtrDisable);
  EXPECT_EQ(port.RTSControl(), TRTSFlowControl::rtsDisable);
  EXPECT_EQ(port.FlowControl(), TFlowControl::fcNone);
  EXPECT_FALSE(port.Connected());
}

TEST(ComPort, OpensAPseudoTerminalRawEightNoneOneWithHangUpOnClose) {
  TPseudoTerminal pty;
  TComPort port;
  port.SetPort(pty.SlavePath());
  port.Open();
  ASSERT_TRUE(port.Connected());
  const struct termios tio = SlaveTermios(pty);
  // Raw means no canonical input, echo or signal characters. Output post-processing, software flow
  // control and CR-to-NL translation must also be off.
  EXPECT_EQ(tio.c_lflag & (ICANON | ECHO | ISIG), 0u);
  EXPECT_EQ(tio.c_oflag & OPOST, 0u);
  EXPECT_EQ(tio.c_iflag & (IXON | IXOFF | ICRNL), 0u);
  EXPECT_EQ(tio.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_EQ(tio.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
  // HUPCL is on by default, and CLOCAL makes the port ignore carrier detect, which a
  // pseudo-terminal never raises.
  EXPECT_NE(tio.c_cflag & HUPCL, 0u);
  EXPECT_NE(tio.c_cflag & CLOCAL, 0u);
  // The speed check is placed last, so every flag check above still runs where the speed ioctls
  // are missing.
  SKIP_UNDER_EMULATOR(kNoLineSpeed);
  EXPECT_EQ(LineSpeed(pty.MasterFd()), 9600);
}

// Framing is checked on the termios record: a Linux pseudo-terminal forces eight
// data bits and no parity whatever is asked.
TEST(ComPort, RawLineCarriesTheFramingAndFlowControl) {
  // Expected bits are compared only inside the mask named on each field. For example, "7E2" must
  // give exactly CS7|CSTOPB|PARENB within the CFlags mask. Mark parity is PARENB|PARODD|CMSPAR and
  // space is PARENB|CMSPAR without PARODD. One and a half stop bits has no bit of its own and is
  // expected as CSTOPB, the same as two.
  const struct {
    const char* Name;
    TDataBits DataBits;
    TStopBits StopBits;
    TParityBits Parity;
    bool RtsHandshake, XonXoff;
    tcflag_t CFlags;  // of CSIZE | CSTOPB | PARENB | PARODD | CMSPAR | CRTSCTS
    tcflag_t IFlags;  // of IXON | IXOFF
  } cases[] = {
      {"8N1", TDataBits::dbEight, TStopBits::sbOneStopBit, TParityBits::prNone, false, false, CS8, 0},
      {"7E2", TDataBits::dbSeven, TStopBits::sbTwoStopBits, TParityBits::prEven, false, false, CS7 | CSTOPB | PARENB,
       0},
      {"6O1 hardware", TDataBits::dbSix, TStopBits::sbOneStopBit, TParityBits::prOdd, true, false,
       CS6 | PARENB | PARODD | CRTSCTS, 0},
      {"5, space, 1.5", TDataBits::dbFive, TStopBits::sbOne5StopBits, TParityBits::prSpace, false, false,
       CS5 | CSTOPB | PARENB | CMSPAR, 0},
      {"8, mark, software", TDataBits::dbEight, TStopBits::sbOneStopBit, TParityBits::prMark, false, true,
       CS8 | PARENB | PARODD | CMSPAR, IXON | IXOFF},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    struct termios tio {};
    // The record starts full of opposing settings, so each case proves SetRawLine clears them
    // rather than finding them already clear. IXANY and ICRNL sit in the checked input mask but no
    // case expects them, so they must always be cleared.
    tio.c_cflag = CS7 | PARENB | CSTOPB | CRTSCTS;  // leftovers that must go
    tio.c_iflag = IXON | IXANY | ICRNL;
    tio.c_lflag = ICANON | ECHO | ISIG;
    tio.c_oflag = OPOST;
    ::cfsetspeed(&tio, B2400);
    SetRawLine(tio, c.DataBits, c.StopBits, c.Parity, c.RtsHandshake, c.XonXoff);
    EXPECT_EQ(tio.c_cflag & (CSIZE | CSTOPB | PARENB | PARODD | CMSPAR | CRTSCTS), c.CFlags);
    EXPECT_EQ(tio.c_iflag & (IXON | IXOFF | IXANY | ICRNL), c.IFlags);
    // CLOCAL, CREAD and HUPCL are required in every case, whatever framing or flow control is
    // asked for.
    EXPECT_EQ(tio.c_cflag & (CLOCAL | CREAD | HUPCL), static_cast<tcflag_t>(CLOCAL | CREAD | HUPCL));
    EXPECT_EQ(tio.c_lflag & (ICANON | ECHO | ISIG), 0u);
    EXPECT_EQ(tio.c_oflag & OPOST, 0u);
    // SetRawLine touches only flags, so the B2400 set before the call must survive unchanged.
    EXPECT_EQ(::cfgetospeed(&tio), static_cast<speed_t>(B2400)) << "the rate is left alone";
  }
}

TEST(ComPort, AppliesRateStopBitsAndFlowControlToTheOpenPort) {
  // Every case checks the line speed, so the whole test is skipped where the speed ioctls are
  // missing.
  SKIP_UNDER_EMULATOR(kNoLineSpeed);
  using enum TBaudRate;
  const struct {
    TBaudRate Rate;
    TStopBits StopBits;
    TFlowControl Flow;
    tcflag_t CFlags;  // of CSTOPB | CRTSCTS
    tcflag_t IFlags;  // of IXON | IXOFF
    int Speed;
  } cases[] = {
      {br19200, TStopBits::sbTwoStopBits, TFlowControl::fcNone, CSTOPB, 0, 19200},
      {br1200, TStopBits::sbOneStopBit, TFlowControl::fcHardware, CRTSCTS, 0, 1200},
      {br115200, TStopBits::sbOneStopBit, TFlowControl::fcSoftware, 0, IXON | IXOFF, 115200},
      {br110, TStopBits::sbOneStopBit, TFlowControl::fcNone, 0, 0, 110},
      {br14400, TStopBits::sbOneStopBit, TFlowControl::fcNone, 0, 0, 14400},  // no termios constant
      {br56000, TStopBits::sbOneStopBit, TFlowControl::fcNone, 0, 0, 56000},
      {br256000, TStopBits::sbOneStopBit, TFlowControl::fcNone, 0, 0, 256000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Speed);
    // Each case uses a fresh pseudo-terminal and port, so no setting carries over from the case
    // before.
    TPseudoTerminal pty;
    TComPort port;
    port.SetPort(pty.SlavePath());
    port.Open();
    // ApplySettings runs on an already open port. The braces follow TSettings order: port, rate,
    // data bits, stop bits, parity, flow control.
    port.ApplySettings({pty.SlavePath(), c.Rate, TDataBits::dbEight, c.StopBits, TParityBits::prNone, c.Flow});
    ASSERT_TRUE(port.Connected());
    const struct termios tio = SlaveTermios(pty);
    EXPECT_EQ(tio.c_cflag & (CSTOPB | CRTSCTS), c.CFlags);
    EXPECT_EQ(tio.c_iflag & (IXON | IXOFF), c.IFlags);
    EXPECT_NE(tio.c_cflag & HUPCL, 0u);
    EXPECT_EQ(LineSpeed(pty.MasterFd()), c.Speed);
    EXPECT_EQ(port.FlowControl(), c.Flow);
  }
}

TEST(ComPort, ACustomRateKeepsTheRateTheDeviceHas) {
  SKIP_UNDER_EMULATOR(kNoLineSpeed);
  TPseudoTerminal pty;
  TComPort port;
  port.SetPort(pty.SlavePath());
  port.SetBaudRate(TBaudRate::br2400);
  port.Open();
  // Switching to brCustom after opening must leave the line at the 2400 set before Open.
  port.SetBaudRate(TBaudRate::brCustom);
  EXPECT_EQ(LineSpeed(pty.MasterFd()), 2400);
}

// A Linux pseudo-terminal has no modem lines: every change is refused with ENOTTY.
TEST(ComPort, ALineChangeThePseudoTerminalRefusesSaysWhichLineOnWhichPortAndWhy) {
  TPseudoTerminal pty;
  TComPort port;
  port.SetPort(pty.SlavePath());
  port.Open();
  // Each entry pairs a setter, the level to ask for and the line name the message must contain.
  // Both levels of both lines are tried.
  const std::tuple<void (TComPort::*)(bool), bool, const char*> changes[] = {{&TComPort::SetDTR, true, "DTR"},
                                                                             {&TComPort::SetDTR, false, "DTR"},
                                                                             {&TComPort::SetRTS, true, "RTS"},
                                                                             {&TComPort::SetRTS, false, "RTS"}};
  for (const auto& [change, onOff, line] : changes) {
    try {
      (port.*change)(onOff);
      ADD_FAILURE() << "a refused line change raised nothing";
    } catch (const EComPort& error) {
      // The message names the line and the device path, then the system's text for the errno and
      // its number; 25 is ENOTTY on Linux.
      EXPECT_EQ(std::string(error.what()), std::string("Cannot set ") + line + " on " + pty.SlavePath() +
                                               ": Inappropriate ioctl for device (error 25)");
      EXPECT_EQ(error.Code(), ENOTTY);
    }
    // A refused change leaves the port open.
    EXPECT_TRUE(port.Connected());
  }
}

TEST(ComPort, BothLinesInOneCallAndTheirLevelsFailWhereThereAreNoModemLines) {
  TPseudoTerminal pty;
  TComPort port;
  port.SetPort(pty.SlavePath());
  // Open still succeeds here, although the levels given to SetOpenLines cannot be applied.
  port.SetOpenLines(TModemLines{false, true});
  port.Open();  // no modem lines to put at their levels is no reason to refuse the port
  ASSERT_TRUE(port.Connected());
  EXPECT_EQ(port.DevicePath(), pty.SlavePath());
  try {
    port.SetLines({true, false});
    ADD_FAILURE() << "a refused change of both lines raised nothing";
  } catch (const EComPort& error) {
    // The expected message is about reading both lines, not setting them. That read failure is
    // what SetLines reports.
    EXPECT_EQ(std::string(error.what()),
              "Cannot read DTR and RTS on " + pty.SlavePath() + ": Inappropriate ioctl for device (error 25)");
    EXPECT_EQ(error.Code(), ENOTTY);
  }
  // Reading the levels on their own fails the same way.
  EXPECT_THROW(port.Lines(), EComPort);
  port.Close();
  // Close clears DevicePath to an empty string.
  EXPECT_EQ(port.DevicePath(), "");
}

TEST(ComPort, HangUpOnCloseCanBeSwitchedOffAndStaysOffThroughNewSettingsAndReopening) {
  TPseudoTerminal pty;
  TComPort port;
  // Hang-up-on-close starts on before any port is opened.
  EXPECT_TRUE(port.HangUpOnClose());
  port.SetPort(pty.SlavePath());
  port.Open();
  EXPECT_NE(SlaveTermios(pty).c_cflag & HUPCL, 0u);
  port.SetHangUpOnClose(false);
  // Switching it off on an open port rewrites the line at once, not at the next Open.
  EXPECT_EQ(SlaveTermios(pty).c_cflag & HUPCL, 0u) << "at once on the open port";
  TComPort::TSettings settings = port.Settings();
  settings.BaudRate = TBaudRate::br19200;
  // A full settings update rewrites the line but must keep HUPCL cleared.
  port.ApplySettings(settings);
  EXPECT_EQ(SlaveTermios(pty).c_cflag & HUPCL, 0u);
  port.Close();
  // The choice survives Close and a later Open, and switching it back on takes effect at once too.
  port.Open();
  EXPECT_EQ(SlaveTermios(pty).c_cflag & HUPCL, 0u);
  port.SetHangUpOnClose(true);
  EXPECT_NE(SlaveTermios(pty).c_cflag & HUPCL, 0u);
}

TEST(ComPort, PortsThatCannotBeOpenedRaiseAndStayClosed) {
  // The test folder becomes the device folder and holds only a plain file. The bare names find
  // nothing there and end in ENOENT. The plain file exists but is not a terminal, hence ENOTTY.
  TPortTestFolder folder;
  folder.WriteFile("plain-file", "not a terminal");
  const struct {
    std::string Name;
    int Code;
  } cases[] = {
      {"COM1", ENOENT},
      {"TTYNOTHING0", ENOENT},
      {(folder.Path() / "missing" / "tty0").string(), ENOENT},
      {(folder.Path() / "plain-file").string(), ENOTTY},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TComPort port;
    port.SetDeviceFolder(folder.Path().string());
    port.SetPort(c.Name);
    try {
      port.Open();
      ADD_FAILURE() << "opened";
    } catch (const EComPort& error) {
      // Every failure message must contain "not available" and carry the errno in Code. The port
      // must stay closed after each one.
      EXPECT_NE(std::string(error.what()).find("not available"), std::string::npos) << error.what();
      EXPECT_EQ(error.Code(), c.Code);
    }
    EXPECT_FALSE(port.Connected());
  }
}

// A keying output retries a lost port every second: standard error gets the
// failure once, and again only after the port has opened in between.
TEST(ComPort, AnOpeningThatFailsTheSameWayAgainIsToldOnce) {
  TPseudoTerminal pty;
  TPortTestFolder folder;
  TComPort port;
  port.SetDeviceFolder(folder.Path().string());
  port.SetPort("ttyTalmo0");
  // Captures standard error over two failing Opens and returns what they wrote.
  const auto openTwice = [&port] {
    testing::internal::CaptureStderr();
    for (int attempt = 0; attempt < 2; ++attempt) EXPECT_THROW(port.Open(), EComPort);
    return testing::internal::GetCapturedStderr();
  };
  const std::string told = "TALMO: serial port ttyTalmo0: no such device\n";
  // The first pair prints one line. The second pair prints nothing, because the failure is the
  // same as the last one.
  EXPECT_EQ(openTwice(), told);
  EXPECT_EQ(openTwice(), "");

  // The link makes the name open once, which resets the memory of the last failure. After the link
  // is removed, the same failure is printed again.
  folder.Symlink("ttyTalmo0", pty.SlavePath());
  port.Open();
  port.Close();
  std::filesystem::remove(folder.Path() / "ttyTalmo0");
  EXPECT_EQ(openTwice(), told);
}

TEST(ComPort, ResolvesUpperCasedNamesThroughSymlinksToThePseudoTerminal) {
  TPseudoTerminal pty;
  TPortTestFolder folder;
  // The second link lies in a subfolder, so the case-insensitive match must hold on every part of
  // a full path, not only on the last name.
  folder.Symlink("ttyTalmo0", pty.SlavePath());
  folder.Symlink("serial/by-id/usb-Talmo_Cable-if00-port0", pty.SlavePath());
  const std::string names[] = {
      "TTYTALMO0",
      "ttytalmo0",
      UpperCased((folder.Path() / "ttyTalmo0").string()),
      UpperCased((folder.Path() / "serial/by-id/usb-Talmo_Cable-if00-port0").string()),
  };
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    TComPort port;
    port.SetDeviceFolder(folder.Path().string());
    port.SetPort(name);
    port.Open();
    EXPECT_TRUE(port.Connected());
    // Port() keeps the spelling as given, not the resolved device path.
    EXPECT_EQ(port.Port(), name);
  }
}

TEST(ComPort, IsExclusiveAndDestructionReleasesThePort) {
  TPseudoTerminal pty;
  // The first port is held in a unique_ptr, so reset() can destroy it in the middle of the test.
  auto first = std::make_unique<TComPort>();
  first->SetPort(pty.SlavePath());
  first->Open();

  TComPort second;
  second.SetPort(pty.SlavePath());
  try {
    second.Open();
    ADD_FAILURE() << "a busy port opened twice";
  } catch (const EComPort& error) {
    // While the first port holds the device, a second Open fails with EBUSY.
    EXPECT_EQ(error.Code(), EBUSY);
  }
  EXPECT_FALSE(second.Connected());
  EXPECT_TRUE(first->Connected());

  first.reset();
  // Once the first port is destroyed, the device opens again. A Close then a reopen shows Close
  // releases it as well.
  second.Open();
  EXPECT_TRUE(second.Connected());
  second.Close();
  EXPECT_FALSE(second.Connected());
  second.Open();
  EXPECT_TRUE(second.Connected());
}

TEST(ComPort, FlowControlSetsRtsHandlingAndLeavesDtrAlone) {
  const struct {
    TFlowControl Flow;
    TRTSFlowControl RTS;
    bool XonXoff;
  } cases[] = {
      {TFlowControl::fcHardware, TRTSFlowControl::rtsHandshake, false},
      {TFlowControl::fcSoftware, TRTSFlowControl::rtsDisable, true},
      {TFlowControl::fcNone, TRTSFlowControl::rtsDisable, false},
  };
  for (const auto& c : cases) {
    TComPort port;
    // DTR and RTS are set by hand first. This shows that choosing a flow control rewrites RTS and
    // XonXoff while DTR stays enabled.
    port.SetDTRControl(TDTRFlowControl::dtrEnable);
    port.SetRTSControl(TRTSFlowControl::rtsEnable);
    port.SetFlowControl(c.Flow);
    EXPECT_EQ(port.RTSControl(), c.RTS);
    EXPECT_EQ(port.XonXoff(), c.XonXoff);
    EXPECT_EQ(port.FlowControl(), c.Flow);
    EXPECT_EQ(port.DTRControl(), TDTRFlowControl::dtrEnable);
    // fcCustom is accepted as a value but leaves the RTS handling from the preset above untouched.
    port.SetFlowControl(TFlowControl::fcCustom);
    EXPECT_EQ(port.RTSControl(), c.RTS) << "Custom changes nothing";
  }
  TComPort mixed;
  mixed.SetRTSControl(TRTSFlowControl::rtsEnable);
  // An RTS setting that matches no preset is reported back as fcCustom.
  EXPECT_EQ(mixed.FlowControl(), TFlowControl::fcCustom);
}

TEST(ComPort, ApplySettingsOnAClosedPortOnlyStores) {
  TPseudoTerminal pty;
  TComPort port;
  const TComPort::TSettings wanted{pty.SlavePath(),          TBaudRate::br19200, TDataBits::dbSeven,
                                   TStopBits::sbTwoStopBits, TParityBits::prOdd, TFlowControl::fcHardware};
  // On a closed port nothing is opened; every field is only stored, to be used by a later Open.
  port.ApplySettings(wanted);
  EXPECT_FALSE(port.Connected());
  const TComPort::TSettings stored = port.Settings();
  EXPECT_EQ(stored.Port, wanted.Port);
  EXPECT_EQ(stored.BaudRate, wanted.BaudRate);
  EXPECT_EQ(stored.DataBits, wanted.DataBits);
  EXPECT_EQ(stored.StopBits, wanted.StopBits);
  EXPECT_EQ(stored.Parity, wanted.Parity);
  EXPECT_EQ(stored.FlowControl, wanted.FlowControl);
}

TEST(ComPort, ApplySettingsWithANewNameClosesAndOpensTheNewPort) {
  TPseudoTerminal oldPty, newPty;
  TComPort port;
  port.SetPort(oldPty.SlavePath());
  port.Open();
  TComPort::TSettings settings = port.Settings();
  settings.Port = newPty.SlavePath();
  settings.BaudRate = TBaudRate::br4800;
  // The watches start after the first Open, so they count only what ApplySettings does.
  TOpenWatch oldWatch({oldPty.SlavePath()}), newWatch({newPty.SlavePath()});
  port.ApplySettings(settings);
  ASSERT_TRUE(port.Connected());
  EXPECT_EQ(oldWatch.Take().Closes, 1);
  EXPECT_EQ(newWatch.Take().Opens, 1);
  // The skip comes after the open and close counts, so those checks still run under the emulator.
  SKIP_UNDER_EMULATOR(kNoLineSpeed);
  EXPECT_EQ(LineSpeed(newPty.MasterFd()), 4800);

  // The old port can be opened elsewhere, so it was really released. The new one refuses a second
  // opener, so it is held exclusively.
  TComPort other;  // the old port is free again
  other.SetPort(oldPty.SlavePath());
  EXPECT_NO_THROW(other.Open());

  TComPort onNew;  // and the new one is held
  onNew.SetPort(newPty.SlavePath());
  EXPECT_THROW(onNew.Open(), EComPort);
}

TEST(ComPort, ApplySettingsWithANewNameThatCannotOpenLeavesThePortClosed) {
  TPseudoTerminal pty;
  TPortTestFolder folder;
  TComPort port;
  // The device folder is empty, so "COM7" cannot be resolved.
  port.SetDeviceFolder(folder.Path().string());
  port.SetPort(pty.SlavePath());
  port.Open();
  TComPort::TSettings settings = port.Settings();
  settings.Port = "COM7";
  // The old port is closed before the new name fails. The port ends closed but keeps the new name.
  EXPECT_THROW(port.ApplySettings(settings), EComPort);
  EXPECT_FALSE(port.Connected());
  EXPECT_EQ(port.Port(), "COM7");
}

TEST(ComPort, ANameDifferingOnlyInCaseIsTheSamePortAndIsNotReopened) {
  TPseudoTerminal pty;
  TPortTestFolder folder;
  folder.Symlink("ttyTalmo0", pty.SlavePath());
  TComPort port;
  port.SetDeviceFolder(folder.Path().string());
  port.SetPort("TTYTALMO0");
  port.Open();
  TComPort::TSettings settings = port.Settings();
  // This name differs from the opened one only in case. It is treated as the same port, so no
  // close or open happens. Port() still takes the new spelling.
  settings.Port = "ttyTalmo0";
  TOpenWatch watch({pty.SlavePath()});
  port.ApplySettings(settings);
  const TOpenWatch::TCounts counts = watch.Take();
  EXPECT_EQ(counts.Opens, 0);
  EXPECT_EQ(counts.Closes, 0);
  EXPECT_TRUE(port.Connected());
  EXPECT_EQ(port.Port(), "ttyTalmo0");
}

}  // namespace

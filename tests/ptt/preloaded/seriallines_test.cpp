// Keying through DTR and RTS on a pseudo-terminal, with the modem-line
// interposer preloaded: it starts a freshly opened port at both lines high, as
// Linux does, and logs every change. For every pair of roles: the levels after
// opening, while keyed, after release and at closing, and no state on the way
// that equals the keyed pattern.
#include <gtest/gtest.h>
#include <termios.h>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>

#include "../PortOnPty.h"
#include "platform/ComPort.h"
#include "ptt/LinePresets.h"
#include "ptt/PttSettings.h"
#include "ptt/SerialLinesOutput.h"
#include "support/PortTestFolder.h"
#include "support/PseudoTerminal.h"

namespace {

using enum TLineRole;
using TStates = std::vector<TModemLines>;

std::string Text(const TModemLines& lines) {
  return "DTR=" + std::to_string(lines.DTR) + " RTS=" + std::to_string(lines.RTS);
}

class SerialLines : public testing::Test {
 protected:
  void SetUp() override {
    const char* preload = std::getenv("LD_PRELOAD");
    ASSERT_TRUE(preload && std::string(preload).find("modemlines") != std::string::npos)
        << "run through ctest, which preloads the interposer";
    fLog_ = (fFolder_.Path() / "lines.log").string();
    ::setenv("TALMO_MODEMLINES_LOG", fLog_.c_str(), 1);
  }
  void TearDown() override { ::unsetenv("TALMO_MODEMLINES_LOG"); }

  // Every state the interposer logged, in order.
  TStates Logged() const {
    const std::regex form(R"(\d+\.\d{3} DTR=([01]) RTS=([01]))");
    TStates states;
    std::ifstream log(fLog_);
    for (std::string line; std::getline(log, line);) {
      std::smatch match;
      if (!std::regex_match(line, match, form)) {
        ADD_FAILURE() << "log line " << line;
        continue;
      }
      states.push_back({match[1] == "1", match[2] == "1"});
    }
    return states;
  }

  // The states logged since the last call.
  TStates Since() {
    const TStates all = Logged();
    TStates fresh(all.begin() + static_cast<std::ptrdiff_t>(std::min(fSeen_, all.size())), all.end());
    fSeen_ = all.size();
    return fresh;
  }

  TPortTestFolder fFolder_;
  std::string fLog_;
  std::size_t fSeen_ = 0;
};

std::vector<std::string> Texts(const TStates& states) {
  std::vector<std::string> texts;
  for (const TModemLines& lines : states) texts.push_back(Text(lines));
  return texts;
}

bool HangsUpOnClose(const TPseudoTerminal& pty) {
  struct termios tio {};
  EXPECT_EQ(::tcgetattr(pty.MasterFd(), &tio), 0);
  return (tio.c_cflag & HUPCL) != 0;
}

struct TRoleCase {
  TLineRole DTR, RTS;
  TModemLines Idle, Keyed;
  int KeyingLines;  // calls per keying or release
  bool HangsUp;     // hang-up-on-close stays: dropping both lines does not key
};

// Every pair of roles, the presets among them; levels written out, not computed.
constexpr TRoleCase kRoleCases[] = {
    {kPtt, kPtt, {0, 0}, {1, 1}, 2, true},     // both lines
    {kLow, kPtt, {0, 0}, {0, 1}, 1, true},     // RTS: Digirig, RigBlaster
    {kPtt, kLow, {0, 0}, {1, 0}, 1, true},     // DTR, and the AIOC
    {kPtt, kPttLow, {0, 1}, {1, 0}, 2, true},  // opposite phase
    {kPtt, kHigh, {0, 1}, {1, 1}, 1, true},       {kPttLow, kPtt, {1, 0}, {0, 1}, 2, true},
    {kPttLow, kPttLow, {1, 1}, {0, 0}, 2, false}, {kPttLow, kHigh, {1, 1}, {0, 1}, 1, false},
    {kPttLow, kLow, {1, 0}, {0, 0}, 1, false},    {kHigh, kPtt, {1, 0}, {1, 1}, 1, true},
    {kHigh, kPttLow, {1, 1}, {1, 0}, 1, false},   {kLow, kPttLow, {0, 1}, {0, 0}, 1, false},
    {kHigh, kHigh, {1, 1}, {1, 1}, 0, true},  // nothing keys
    {kHigh, kLow, {1, 0}, {1, 0}, 0, true},       {kLow, kHigh, {0, 1}, {0, 1}, 0, true},
    {kLow, kLow, {0, 0}, {0, 0}, 0, true},
};

TEST_F(SerialLines, EveryPairOfRolesOpensIdleKeysReleasesAndClosesWithoutPassingTheKeyedPattern) {
  for (const TRoleCase& c : kRoleCases) {
    SCOPED_TRACE("DTR " + RoleWord(c.DTR) + ", RTS " + RoleWord(c.RTS));
    const bool keys = c.KeyingLines > 0;
    TPortOnPty on;
    TSerialLinesOutput output(on.Port, c.DTR, c.RTS);

    output.Open();
    EXPECT_EQ(Texts(Since()), std::vector<std::string>{Text(c.Idle)}) << "one call, from both high to idle";
    EXPECT_EQ(HangsUpOnClose(on.Pty), c.HangsUp);
    EXPECT_EQ(output.State(), TKeyingOutput::TState::kIdle);

    output.SetKeyed(true);
    const TStates keying = Since();
    ASSERT_EQ(keying.size(), static_cast<std::size_t>(c.KeyingLines));
    for (std::size_t i = 0; i + 1 < keying.size(); ++i)
      EXPECT_NE(keying[i], c.Keyed) << "on the way to keyed: " << Text(keying[i]);
    if (keys) {
      EXPECT_EQ(keying.back(), c.Keyed);
    }
    EXPECT_EQ(output.State(), keys ? TKeyingOutput::TState::kKeyed : TKeyingOutput::TState::kIdle);

    output.SetKeyed(false);
    const TStates release = Since();
    ASSERT_EQ(release.size(), static_cast<std::size_t>(c.KeyingLines));
    for (const TModemLines& state : release) EXPECT_TRUE(!keys || state != c.Keyed) << Text(state);
    if (keys) {
      EXPECT_EQ(release.back(), c.Idle);
    }

    output.SetKeyed(true);
    Since();
    output.Close();
    EXPECT_EQ(Texts(Since()), std::vector<std::string>{Text(c.Idle)}) << "closing from keyed: idle in one call";
    EXPECT_FALSE(on.Port.Connected());
    EXPECT_EQ(output.State(), TKeyingOutput::TState::kUnavailable);
  }
}

TEST_F(SerialLines, WithTheDefaultsDTRThenRTSAreRaisedOnEveryCallAndDroppedInTheSameOrder) {
  TPortOnPty on;
  TSerialLinesOutput output(on.Port, kPtt, kPtt);
  output.Open();
  output.SetKeyed(true);
  output.SetKeyed(true);  // the next tick above the threshold
  output.SetKeyed(false);
  output.Close();
  EXPECT_EQ(Texts(Logged()), (std::vector<std::string>{"DTR=0 RTS=0", "DTR=1 RTS=0", "DTR=1 RTS=1", "DTR=1 RTS=1",
                                                       "DTR=1 RTS=1", "DTR=0 RTS=1", "DTR=0 RTS=0", "DTR=0 RTS=0"}));
}

TEST_F(SerialLines, TheAiocPresetNeverShowsBothLinesHigh) {
  const std::vector<TLinePreset>& presets = LinePresets();
  const auto aioc =
      std::find_if(presets.begin(), presets.end(), [](const TLinePreset& p) { return p.Name.starts_with("AIOC"); });
  ASSERT_NE(aioc, presets.end());
  TPortOnPty on;
  {
    TSerialLinesOutput output(on.Port, aioc->DTR, aioc->RTS);
    output.Open();
    for (bool keyed : {true, true, false, true, false, true}) output.SetKeyed(keyed);
  }  // the destructor closes while keyed
  const TStates states = Logged();
  EXPECT_EQ(Texts(states), (std::vector<std::string>{"DTR=0 RTS=0", "DTR=1 RTS=0", "DTR=1 RTS=0", "DTR=0 RTS=0",
                                                     "DTR=1 RTS=0", "DTR=0 RTS=0", "DTR=1 RTS=0", "DTR=0 RTS=0"}));
  for (const TModemLines& state : states) EXPECT_NE(state, (TModemLines{true, true}));
}

// The window may open the port itself (start-up, its setup dialog): once the
// output exists, that opening takes the idle levels too, never the classic drop.
TEST_F(SerialLines, AnOpeningByTheWindowAfterTheOutputExistsGoesStraightToIdle) {
  TPortOnPty on;
  TSerialLinesOutput output(on.Port, kLow, kPttLow);  // keyed is both low
  on.Port.Open();
  EXPECT_EQ(Texts(Since()), std::vector<std::string>{"DTR=0 RTS=1"});
  EXPECT_FALSE(HangsUpOnClose(on.Pty)) << "closing would drop RTS and key";
  output.Open();
  EXPECT_EQ(Texts(Since()), std::vector<std::string>{"DTR=0 RTS=1"});
  EXPECT_EQ(output.State(), TKeyingOutput::TState::kIdle);
}

// The setup dialog's flow control sets RTS control; a line the output holds
// goes back to its idle level, never to the level that keys.
TEST_F(SerialLines, FlowControlFromTheSetupDialogNeverDropsALineThatKeysLow) {
  TPortOnPty on;
  TSerialLinesOutput output(on.Port, kLow, kPttLow);
  output.Open();
  Since();
  for (TFlowControl flow : {TFlowControl::fcHardware, TFlowControl::fcNone, TFlowControl::fcSoftware}) {
    TComPort::TSettings settings = on.Port.Settings();
    settings.FlowControl = flow;
    on.Port.ApplySettings(settings);
  }
  on.Port.SetDTRControl(TDTRFlowControl::dtrEnable);
  on.Port.SetRTSControl(TRTSFlowControl::rtsEnable);
  on.Port.SetRTSControl(TRTSFlowControl::rtsDisable);
  const TStates states = Since();
  EXPECT_FALSE(states.empty());
  for (const TModemLines& state : states) EXPECT_EQ(state, (TModemLines{false, true}));
  EXPECT_FALSE(HangsUpOnClose(on.Pty));
}

// The window closes the port (a new name in its setup dialog that failed) and
// later opens one: keying has nowhere to go meanwhile, which is no failure, and
// goes on from the window's opening, which takes the idle levels first.
TEST_F(SerialLines, APortTheWindowClosesAndOpensAgainKeysOnWithoutAFailure) {
  TPseudoTerminal first, second;
  TComPort port;
  port.SetPort(first.SlavePath());
  TSerialLinesOutput output(port, kPtt, kLow);
  output.Open();
  output.SetKeyed(true);
  const std::string firstName = std::filesystem::path(first.SlavePath()).lexically_relative("/dev").string();
  EXPECT_EQ(output.Describe(), firstName + ": DTR keys, RTS low \u2014 keyed");
  Since();

  port.Close();
  output.SetKeyed(true);
  EXPECT_EQ(output.State(), TKeyingOutput::TState::kUnavailable);
  EXPECT_EQ(output.Failure(), "");
  EXPECT_TRUE(Since().empty());

  port.SetPort(second.SlavePath());
  port.Open();
  output.SetKeyed(true);
  EXPECT_EQ(output.State(), TKeyingOutput::TState::kKeyed);
  EXPECT_EQ(Texts(Since()), (std::vector<std::string>{"DTR=0 RTS=0", "DTR=1 RTS=0"}));
}

// A port missing at the start, plugged in later, is found by its name on a
// retry and is back once its lines have taken the state asked for meanwhile.
TEST_F(SerialLines, APortPluggedInLaterIsBackWithTheStateAskedFor) {
  for (const bool keyed : {false, true}) {
    SCOPED_TRACE(keyed ? "keyed" : "idle");
    TPseudoTerminal pty;
    TPortTestFolder folder;
    const std::string byId = "serial/by-id/usb-Talmo_Cable-if00-port0";
    TComPort port;
    port.SetPort((folder.Path() / byId).string());
    TSerialLinesOutput output(port, kPtt, kPtt);
    EXPECT_THROW(output.Open(), EComPort);
    output.SetKeyed(keyed);
    Since();

    folder.Symlink(byId, pty.SlavePath());
    output.Retry();
    EXPECT_EQ(output.State(), keyed ? TKeyingOutput::TState::kKeyed : TKeyingOutput::TState::kIdle);
    EXPECT_EQ(output.Failure(), "");
    const TStates states = Since();
    ASSERT_FALSE(states.empty());
    EXPECT_EQ(Text(states.front()), "DTR=0 RTS=0") << "opened at idle";
    EXPECT_EQ(Text(states.back()), keyed ? "DTR=1 RTS=1" : "DTR=0 RTS=0");
  }
}

}  // namespace

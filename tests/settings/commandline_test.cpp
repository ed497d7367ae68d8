/*
 * Tests ParseCommandLine, which turns the parameters after the program name into a TCommandLine: a
 * Mode, the values of the options that go with it, and Params for whatever is left. Long options
 * are taken out wherever they stand, and the rest stays in order for the "-F" rule. A refused line
 * throws ECommandLine, whose Message names the reason; the tests match part of that text.
 * UsageText builds the help text from the program name.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/CommandLine.h"

namespace {

using TMode = TCommandLine::TMode;
using Params = std::vector<std::string>;

// Long options come out wherever they stand; what remains keeps its order for
// the "-F" rule.
TEST(CommandLine, ModesAndTheirValues) {
  // Left is what ParseCommandLine must leave in Params after taking out the long options.
  struct Case {
    Params Args;
    TMode Mode;
    ::Params Left;
  };
  // With no mode option the result is kWindow. Short options such as "-f" are never consumed here,
  // and a mode option may come before or after "-F file".
  const Case cases[] = {
      {{}, TMode::kWindow, {}},
      {{"-f", "my.ini"}, TMode::kWindow, {"-f", "my.ini"}},
      {{"--headless"}, TMode::kHeadless, {}},
      {{"-F", "radio2.ini", "--headless"}, TMode::kHeadless, {"-F", "radio2.ini"}},
      {{"--headless", "-F", "x.ini"}, TMode::kHeadless, {"-F", "x.ini"}},
      {{"--release-ptt", "-F", "x.ini"}, TMode::kReleasePtt, {"-F", "x.ini"}},
      {{"--list-devices"}, TMode::kListDevices, {}},
      {{"--stats", "-F", "x.ini"}, TMode::kStats, {"-F", "x.ini"}},
      {{"--help"}, TMode::kHelp, {}},
      {{"--version"}, TMode::kVersion, {}},
      {{"/F", "x.ini"}, TMode::kWindow, {"/F", "x.ini"}},  // not an option of ours: the -F rule decides
  };
  for (const Case& c : cases) {
    // PrintToString shows the whole argument list when a check fails.
    const TCommandLine line = ParseCommandLine(c.Args);
    EXPECT_EQ(line.Mode, c.Mode) << testing::PrintToString(c.Args);
    EXPECT_EQ(line.Params, c.Left) << testing::PrintToString(c.Args);
  }
}

// --gain fills Threshold and --delay fills Delay. The options may come before --replay. An
// explicit 0 counts as a value, which is why the fields are optionals rather than plain numbers
// with 0 meaning unset.
TEST(CommandLine, ReplayTakesItsFileAndValues) {
  const TCommandLine line = ParseCommandLine(
      {"--gain", "12", "--replay", "speech.wav", "-F", "r.ini", "--delay", "0", "--csv", "t.csv", "--plot", "p.svg"});
  EXPECT_EQ(line.Mode, TMode::kReplay);
  EXPECT_EQ(line.ReplayFile, "speech.wav");
  EXPECT_EQ(line.Threshold, 12);
  EXPECT_EQ(line.Delay, 0);
  EXPECT_EQ(line.CsvFile, "t.csv");
  EXPECT_EQ(line.PlotFile, "p.svg");
  EXPECT_EQ(line.Params, (Params{"-F", "r.ini"}));

  // Without the optional replay values, the optionals stay empty and Detector stays an empty
  // string, so later code can tell "not given" from any real value.
  const TCommandLine bare = ParseCommandLine({"--replay", "x.flac"});
  EXPECT_FALSE(bare.Threshold.has_value());
  EXPECT_FALSE(bare.Delay.has_value());
  EXPECT_TRUE(bare.Detector.empty());
  EXPECT_FALSE(bare.MarginDb.has_value());

  // --margin is stored as MarginDb, and the detector name is kept as typed.
  const TCommandLine speech = ParseCommandLine({"--replay", "x.wav", "--detector", "speech", "--margin", "9"});
  EXPECT_EQ(speech.Detector, "speech");
  EXPECT_EQ(speech.MarginDb, 9);
}

// Only whole numbers from 1 to 10 are accepted. Zero, eleven, a negative number, a fraction, text
// and an empty string all throw.
TEST(CommandLine, TestPttSecondsAreOneToTen) {
  EXPECT_EQ(ParseCommandLine({"--test-ptt", "1"}).TestPttSeconds, 1);
  EXPECT_EQ(ParseCommandLine({"--test-ptt", "10"}).TestPttSeconds, 10);
  for (const char* bad : {"0", "11", "-1", "2.5", "x", ""})
    EXPECT_THROW(ParseCommandLine({"--test-ptt", bad}), ECommandLine) << bad;
}

// Covers the refusals: unknown options, a missing value, numbers out of range or not whole, a
// detector name in the wrong case, a replay value without --replay, two modes at once, and --web
// values that are not a numeric address and port or that go with a mode other than the window or
// --headless.
TEST(CommandLine, RefusedWithAReason) {
  struct Case {
    Params Args;
    // Matched with find, so only this fragment has to appear in Message.
    const char* Reason;  // a part of the message
  };
  const Case cases[] = {
      {{"--frobnicate"}, "unknown option --frobnicate"},
      {{"--replay"}, "--replay needs a value"},
      {{"--replay", "a.wav", "--gain", "101"}, "--gain takes a whole number from 0 to 100"},
      {{"--replay", "a.wav", "--gain", "-1"}, "--gain takes"},
      {{"--replay", "a.wav", "--delay", "ten"}, "--delay takes a whole number of 20 ms steps from 0 to 100"},
      {{"--replay", "a.wav", "--delay"}, "--delay needs a value"},
      {{"--gain", "5"}, "go with --replay"},
      {{"--detector", "speech"}, "go with --replay"},
      {{"--margin", "9"}, "go with --replay"},
      {{"--replay", "a.wav", "--detector", "SPEECH"}, "--detector takes level or speech, not \"SPEECH\""},
      {{"--replay", "a.wav", "--detector"}, "--detector needs a value"},
      {{"--replay", "a.wav", "--margin", "101"}, "--margin takes a whole number of dB from 0 to 100"},
      {{"--headless", "--plot", "p.png"}, "go with --replay"},
      {{"--headless", "--replay", "a.wav"}, "cannot be combined"},
      {{"--help", "--version"}, "cannot be combined"},
      {{"--web"}, "--web needs a value"},
      {{"--web", "8073"}, "--web takes ADDR:PORT"},
      {{"--headless", "--web", "example.org:8073"}, "--web takes ADDR:PORT"},
      {{"--stats", "--web", "127.0.0.1:8073"}, "--web goes with the window or --headless"},
  };
  // A parse that returns instead of throwing is itself a failure, reported with the arguments it
  // accepted.
  for (const Case& c : cases) {
    try {
      ParseCommandLine(c.Args);
      ADD_FAILURE() << "accepted " << testing::PrintToString(c.Args);
    } catch (const ECommandLine& error) {
      EXPECT_NE(error.Message.find(c.Reason), std::string::npos) << error.Message;
    }
  }
}

// --web stands in for [WEB] LISTEN for one run, in the window or headless.
TEST(CommandLine, WebTakesAnAddressForTheWindowAndTheService) {
  // Without a mode option, --web belongs to the window mode.
  EXPECT_EQ(ParseCommandLine({"--web", "127.0.0.1:8073"}).WebListen, "127.0.0.1:8073");
  // A bracketed IPv6 address with a port is accepted, and the -F pair still remains in Params.
  const TCommandLine headless = ParseCommandLine({"--headless", "--web", "[::1]:9000", "-F", "r.ini"});
  EXPECT_EQ(headless.Mode, TMode::kHeadless);
  EXPECT_EQ(headless.WebListen, "[::1]:9000");
  EXPECT_EQ(headless.Params, (Params{"-F", "r.ini"}));
  // With no --web option, WebListen stays empty.
  EXPECT_TRUE(ParseCommandLine({"--headless"}).WebListen.empty());
}

// Each option must appear with its value placeholder, exactly as spelled here.
TEST(CommandLine, UsageNamesEveryOption) {
  const std::string usage = UsageText("talmo");
  for (const char* option :
       {"-F file", "--headless", "--replay FILE", "--gain N", "--delay N", "--lead MS", "--tx-up MS",
        "--detector level|speech", "--margin DB", "--csv OUT.csv", "--plot OUT.png|OUT.svg", "--release-ptt",
        "--test-ptt SECONDS", "--list-devices", "--stats", "--web ADDR:PORT", "--help", "--version"})
    EXPECT_NE(usage.find(option), std::string::npos) << option;
}

}  // namespace

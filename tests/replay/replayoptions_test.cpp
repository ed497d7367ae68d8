/*
 * Tests ParseReplayOptions, which turns command-line words into a TReplayOptions or throws
 * EReplayInput with the offending option in its message. It also tests AsksForReplay, which
 * decides whether the words ask for a replay at all.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "replay/ReplayError.h"
#include "replay/ReplayOptions.h"

namespace {

using TArgs = std::vector<std::string>;

TEST(ReplayOptionsTest, ReadsEveryOptionInAnyOrder) {
  // "p.SVG" is accepted, so the plot's extension is matched without regard to case.
  const TReplayOptions options = ParseReplayOptions(
      {"--gain", "25", "--replay", "rec.flac", "-F", "my.ini", "--delay", "0", "--csv", "t.csv", "--plot", "p.SVG"});
  EXPECT_EQ(options.recording, "rec.flac");
  EXPECT_EQ(options.configFile, "my.ini");
  EXPECT_EQ(options.gain, 25);
  // A given --delay 0 is kept as a value, which differs from an absent delay.
  EXPECT_EQ(options.delay, 0);
  EXPECT_EQ(options.csvPath, "t.csv");
  EXPECT_EQ(options.plotPath, "p.SVG");
}

TEST(ReplayOptionsTest, OnlyTheRecordingIsNeeded) {
  const TReplayOptions options = ParseReplayOptions({"--replay", "rec.wav"});
  EXPECT_EQ(options.recording, "rec.wav");
  EXPECT_EQ(options.configFile, "");
  // Absent gain and delay stay empty optionals rather than becoming 0.
  EXPECT_FALSE(options.gain.has_value());
  EXPECT_FALSE(options.delay.has_value());
  EXPECT_EQ(options.csvPath, "");
  EXPECT_EQ(options.plotPath, "");
  // Both -F and -f name the configuration file.
  EXPECT_EQ(ParseReplayOptions({"--replay", "r.wav", "-f", "lower.ini"}).configFile, "lower.ini");
  EXPECT_EQ(ParseReplayOptions({"--replay", "r.wav", "--gain", "100"}).gain, 100);
}

TEST(ReplayOptionsTest, RefusesWithTheOptionAtFault) {
  // Only the errors about a missing value or an unknown option end with a newline and the usage
  // text. Range, number and plot-name errors do not.
  const std::string usage = std::string("\n") + kReplayUsage;
  struct TCase {
    TArgs args;
    std::string message;
  };
  // Both ranges run from 0 to 100 inclusive, so 101 and -1 are refused. An empty --replay value
  // counts as missing. An empty --delay value leaves two spaces in the message.
  const TCase cases[] = {
      {{}, "--replay needs a recording" + usage},
      {{"--replay"}, "--replay needs a recording" + usage},
      {{"--replay", ""}, "--replay needs a recording" + usage},
      {{"--replay", "r.wav", "--gain"}, "--gain needs a threshold" + usage},
      {{"--replay", "r.wav", "--gain", "101"}, "--gain 101 is out of range; the threshold runs from 0 to 100"},
      {{"--replay", "r.wav", "--gain", "-1"}, "--gain -1 is out of range; the threshold runs from 0 to 100"},
      {{"--replay", "r.wav", "--gain", "1.5"}, "--gain 1.5 is not a whole number; the threshold runs from 0 to 100"},
      {{"--replay", "r.wav", "--gain", "ten"}, "--gain ten is not a whole number; the threshold runs from 0 to 100"},
      {{"--replay", "r.wav", "--delay", "150"},
       "--delay 150 is out of range; the hang time runs from 0 to 100 (steps of 20 ms)"},
      {{"--replay", "r.wav", "--delay", ""},
       "--delay  is not a whole number; the hang time runs from 0 to 100 (steps of 20 ms)"},
      {{"--replay", "r.wav", "-F"}, "-F needs a configuration file" + usage},
      {{"--replay", "r.wav", "--csv"}, "--csv needs a file name" + usage},
      {{"--replay", "r.wav", "--plot", "plot.jpg"},
       "plot.jpg: a plot is written as PNG or SVG, so its name must end in .png or .svg"},
      {{"--replay", "r.wav", "--volume", "3"}, "Unknown option --volume" + usage},
  };
  for (const TCase& c : cases) {
    try {
      ParseReplayOptions(c.args);
      ADD_FAILURE() << "accepted: " << testing::PrintToString(c.args);
    } catch (const EReplayInput& error) {
      EXPECT_EQ(std::string(error.what()), c.message) << testing::PrintToString(c.args);
    }
  }
}

// Only the presence of --replay decides; -F alone means the window starts.
TEST(ReplayOptionsTest, TellsAReplayFromAWindowStart) {
  EXPECT_TRUE(AsksForReplay({"--replay", "r.wav"}));
  EXPECT_TRUE(AsksForReplay({"-F", "x.ini", "--replay", "r.wav"}));
  EXPECT_FALSE(AsksForReplay({}));
  EXPECT_FALSE(AsksForReplay({"-F", "x.ini"}));
}

}  // namespace

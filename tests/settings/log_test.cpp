/*
 * Tests TLog, the line log, together with the stamp helpers that it and the parameter block use. A
 * TLog writes nothing until SetEnabled(true), which empties the file named by FileName, or leaves
 * the log disabled if the file cannot be created. Write adds "stamp text\r\n" when the line's
 * level is at most Level. It recreates a deleted file, and it drops a line it cannot write without
 * disabling the log. When the file has reached LimitBytes, the next write moves it to ".1" and
 * starts a fresh one with the parameter block. The stamp helpers adapt locale date and time
 * formats to a four-digit year and always show seconds.
 */
#include "settings/Log.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string_view>
#include <vector>

#include "settings/Config.h"
#include "settings/LogTimeStamp.h"
#include "support/ScratchFolder.h"

namespace {

// The stamp's shape under the C locale, '9' standing for any digit.
constexpr std::string_view kStampShape = "99/99/9999 99:99:99 ";

// Walks the fixed-width shape: a '9' needs a digit, and any other character must match exactly.
bool HasStampShape(std::string_view line) {
  if (line.size() < kStampShape.size()) return false;
  for (std::size_t I = 0; I < kStampShape.size(); ++I) {
    const bool Digit = line[I] >= '0' && line[I] <= '9';
    if (kStampShape[I] == '9' ? !Digit : line[I] != kStampShape[I]) return false;
  }
  return true;
}

// The C locale keeps the stamp in the fixed shape that HasStampShape expects. Each test gets a log
// named in its scratch folder at level 1, still disabled.
class LogTest : public testing::Test {
 protected:
  void SetUp() override {
    std::setlocale(LC_ALL, "C");
    log_.FileName = folder_ / "TALMO.Log";
    log_.Level = 1;
  }

  // The file's lines with the time stamps checked and removed.
  std::vector<std::string> Texts() const { return Texts(log_.FileName); }
  // Splits on '\n'. Every line must begin with a stamp and end in '\r'. A line that does not is
  // reported and skipped rather than returned.
  static std::vector<std::string> Texts(const std::string& path) {
    std::vector<std::string> Result;
    std::istringstream In(FileText(path));
    for (std::string Raw; std::getline(In, Raw);) {
      if (!HasStampShape(Raw) || Raw.back() != '\r') {
        ADD_FAILURE() << "badly shaped line: " << Raw;
        continue;
      }
      // Drops the 20-character stamp at the front and the '\r' at the back.
      Result.push_back(Raw.substr(kStampShape.size(), Raw.size() - kStampShape.size() - 1));
    }
    return Result;
  }

  TScratchFolder folder_;
  TLog log_;
};

using Lines = std::vector<std::string>;

TEST_F(LogTest, StartsOffAndWritesNothingBeforeBeingEnabled) {
  // A default TLog is disabled, at level 0, with no file name.
  TLog Fresh;
  EXPECT_FALSE(Fresh.Enabled());
  EXPECT_EQ(Fresh.Level, 0u);
  EXPECT_TRUE(Fresh.FileName.empty());

  // The fixture's log has a name and a level but was never enabled, so this creates no file.
  log_.Write(1, "early");
  EXPECT_FALSE(FileExists(log_.FileName));
}

TEST_F(LogTest, EnableEmptiesAnOldLogAndDisableKeepsIt) {
  PutFileText(log_.FileName, "old run\r\n");
  // Enabling truncates what an earlier run left in the file.
  log_.SetEnabled(true);
  EXPECT_TRUE(log_.Enabled());
  EXPECT_EQ(FileText(log_.FileName), "");

  log_.Write(1, "-------");
  // A second enable while already on empties the file again, so the "-------" line is gone.
  log_.SetEnabled(true);
  EXPECT_EQ(FileText(log_.FileName), "") << "a second enable empties it again";

  log_.Write(1, "kept");
  log_.SetEnabled(false);
  EXPECT_FALSE(log_.Enabled());
  // Disabling keeps the file, but later writes are dropped.
  log_.Write(1, "after disable");
  EXPECT_EQ(Texts(), Lines{"kept"});
}

// A line is written when its level is at most Level. Level 255 is dropped at Level 1, and after
// Level drops to 0, only level 0 lines pass.
TEST_F(LogTest, WritesOnlyLevelsUpToLevel) {
  log_.SetEnabled(true);
  log_.Write(0, "zero");
  log_.Write(1, "one");
  log_.Write(2, "two");
  log_.Write(255, "max");
  log_.Level = 0;
  log_.Write(1, "one at level 0");
  log_.Write(0, "zero at level 0");
  EXPECT_EQ(Texts(), (Lines{"zero", "one", "zero at level 0"}));
}

TEST_F(LogTest, StaysOffWhenTheFileCannotBeCreated) {
  // A file inside a missing folder, the folder itself and an empty name all fail at enable. The
  // log then stays off, and its Write does nothing.
  for (const std::string& Path : {folder_ / "missing/TALMO.Log", folder_.Path(), std::string()}) {
    SCOPED_TRACE(Path);
    TLog Broken;
    Broken.FileName = Path;
    Broken.Level = 1;
    Broken.SetEnabled(true);
    EXPECT_FALSE(Broken.Enabled());
    Broken.Write(1, "nothing");
  }
  // The failed enable must not create the missing folder.
  EXPECT_FALSE(FileExists(folder_ / "missing"));
}

TEST_F(LogTest, RecreatesALogDeletedBetweenTwoLines) {
  log_.SetEnabled(true);
  log_.Write(1, "first");
  std::filesystem::remove(log_.FileName);
  // The next write after the deletion creates the file again; "first" went with the deleted file.
  log_.Write(1, "second");
  log_.Write(1, "third");
  EXPECT_EQ(Texts(), (Lines{"second", "third"}));
}

TEST_F(LogTest, LosesALineSilentlyAndTriesAgainWithTheNext) {
  log_.SetEnabled(true);
  std::filesystem::create_directory(log_.FileName + ".folder");
  const std::string Real = log_.FileName;
  // A directory under the log's name cannot be opened as a file, so the line is lost.
  log_.FileName = Real + ".folder";  // can be opened neither way
  log_.Write(1, "lost");
  // The lost line leaves the log enabled, so the next line is tried normally.
  EXPECT_TRUE(log_.Enabled());
  log_.FileName = Real;
  log_.Write(1, "next");
  EXPECT_EQ(Texts(), Lines{"next"});
}

TEST_F(LogTest, LineIsStampSpaceTextAndCrLfEvenForEmptyText) {
  log_.SetEnabled(true);
  log_.Write(1, "");
  log_.Write(1, "-------");
  const std::string Text = FileText(log_.FileName);
  const std::size_t Stamp = kStampShape.size();
  // The stamp already ends in a space, so an empty text adds only CR LF: 20 + 2 bytes, then 20 + 7
  // + 2 bytes for the second line.
  ASSERT_EQ(Text.size(), Stamp + 2 + Stamp + 9) << Text;
  EXPECT_TRUE(HasStampShape(Text)) << Text;
  EXPECT_EQ(Text.substr(Stamp, 2), "\r\n");
  EXPECT_TRUE(HasStampShape(Text.substr(Stamp + 2))) << Text;
  EXPECT_EQ(Text.substr(2 * Stamp + 2), "-------\r\n");
}

TEST_F(LogTest, ParameterBlockOfAStartWithoutFile) {
  log_.SetEnabled(true);
  // The block's labels differ from the settings keys: LOGGING=TRUE, PORTNRO, COMBAUD. Its header
  // and footer are 41 characters wide.
  WriteParameterBlock(log_, {"/home/op/TALMO.INI", true, "COM1", 4800, 10, 50});
  EXPECT_EQ(Texts(), (Lines{"--------------Parameters ----------------", "Configuration File /home/op/TALMO.INI",
                            "LOGGING=TRUE", "PORTNRO=COM1", "COMBAUD=4800", "GAIN=10", "DELAY=50",
                            "-----------------------------------------"}));
  EXPECT_EQ(Texts().front().size(), 41u);
  EXPECT_EQ(Texts().back().size(), 41u);
}

// With a 600-byte limit, a write that finds the file at or over the limit moves it to ".1",
// replacing the older file there. It then starts a fresh file with the parameter block before
// writing its own line. LastBeforeMove is the last tick written to the old file.
TEST_F(LogTest, AtItsLimitTheLogMovesAsideAndAFreshOneStartsWithTheParameterBlock) {
  log_.LimitBytes = 600;
  log_.SetEnabled(true);
  const std::string Previous = log_.FileName + ".1";
  PutFileText(Previous, "an older generation\r\n");
  WriteParameterBlock(log_, {"/home/op/TALMO.INI", true, "COM1", 4800, 10, 50});
  const Lines Block = Texts();
  ASSERT_EQ(Block.size(), 8u);
  std::size_t LastBeforeMove = 0;
  for (std::size_t Tick = 1; Tick <= 12; ++Tick) {
    // The first line that finds the file at its limit starts the next one.
    if (LastBeforeMove == 0 && std::filesystem::file_size(log_.FileName) >= log_.LimitBytes) LastBeforeMove = Tick - 1;
    log_.Write(1, "tick " + std::to_string(Tick));
  }
  // The move must fall strictly inside the twelve ticks: at least one tick before it and at least
  // one after.
  ASSERT_GT(LastBeforeMove, 1u);
  ASSERT_LT(LastBeforeMove, 12u) << "the log never reached its limit";

  Lines Moved = Block;
  for (std::size_t Tick = 1; Tick <= LastBeforeMove; ++Tick) Moved.push_back("tick " + std::to_string(Tick));
  Lines Fresh = Block;
  for (std::size_t Tick = LastBeforeMove + 1; Tick <= 12; ++Tick) Fresh.push_back("tick " + std::to_string(Tick));
  EXPECT_EQ(Texts(Previous), Moved) << "one generation is kept, the older one goes";
  EXPECT_EQ(Texts(), Fresh);
  // A file is moved only after it has reached the limit, so the kept one is never smaller.
  EXPECT_GE(std::filesystem::file_size(Previous), log_.LimitBytes);
}

// The constructor reads TALMO_LOG_LIMIT_BYTES. Only a plain positive whole number replaces the 10
// MiB default; empty, text, 0 and a suffix such as "5k" keep it. The variable is unset at the end
// so that other TLogs get the default.
TEST(LogLimit, TenMegabytesUnlessATestSetsAnotherInTheEnvironment) {
  const struct {
    const char* Value;  // nullptr: not set
    std::uint64_t Limit;
  } Cases[] = {{nullptr, TLog::kLimitBytes}, {"20000", 20000},         {"", TLog::kLimitBytes},
               {"ten", TLog::kLimitBytes},   {"0", TLog::kLimitBytes}, {"5k", TLog::kLimitBytes}};
  EXPECT_EQ(TLog::kLimitBytes, 10u * 1024 * 1024);
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Value ? Case.Value : "unset");
    if (Case.Value)
      ::setenv("TALMO_LOG_LIMIT_BYTES", Case.Value, 1);
    else
      ::unsetenv("TALMO_LOG_LIMIT_BYTES");
    EXPECT_EQ(TLog().LimitBytes, Case.Limit);
  }
  ::unsetenv("TALMO_LOG_LIMIT_BYTES");
}

// Two-digit year forms such as %y, %Ey, %Oy and %-y become %Y with their flags kept, and %D
// expands to %m/%d/%Y. An escaped "%%y" and a lone trailing '%' stay as they are. The function
// returns false when the result does not fit the buffer, as the 4-byte one shows.
TEST(LogTimeStamp, DateFormatGetsAFourDigitYear) {
  const struct {
    const char* Locale;
    const char* Expected;
  } Cases[] = {{"%m/%d/%y", "%m/%d/%Y"},  // C, POSIX
               {"%d.%m.%Y", "%d.%m.%Y"},  // de_DE
               {"%d/%m/%y", "%d/%m/%Y"},  // en_GB
               {"%D", "%m/%d/%Y"},
               {"%Ey/%-y/%Oy", "%Y/%-Y/%Y"},
               {"%Y年%m月%d日", "%Y年%m月%d日"},
               {"%%y %", "%%y %"},
               {"", ""}};
  for (const auto& Case : Cases) {
    char Out[64];
    ASSERT_TRUE(FourDigitYearFormat(Case.Locale, Out, sizeof Out)) << Case.Locale;
    EXPECT_STREQ(Out, Case.Expected) << Case.Locale;
  }
  char Small[4];
  EXPECT_FALSE(FourDigitYearFormat("%d.%m.%Y", Small, sizeof Small));
}

TEST(LogTimeStamp, TimeFormatAlwaysShowsSeconds) {
  // The fallback that a 12-hour format without seconds is replaced by.
  const char* AmPm = "%I:%M:%S %p";
  const struct {
    const char* Locale;
    const char* Expected;
  } Cases[] = {{"%H:%M:%S", "%H:%M:%S"}, {"%r", "%r"},          {"%T", "%T"},    {"%H:%M", "%H:%M:%S"},
               {"%I:%M %p", AmPm},       {"%Hh%M", "%H:%M:%S"}, {"", "%H:%M:%S"}};
  // %S, %r and %T already show seconds and are kept. A 12-hour format without seconds becomes the
  // given fallback. Any other format without seconds, the empty one included, becomes %H:%M:%S.
  for (const auto& Case : Cases) EXPECT_STREQ(TimeFormatWithSeconds(Case.Locale, AmPm), Case.Expected) << Case.Locale;
}

TEST(LogTimeStamp, CLocaleStamp) {
  std::setlocale(LC_ALL, "C");
  // tm_mon counts from zero, so 11 is printed as 12.
  std::tm Moment{};
  Moment.tm_year = 2011 - 1900;
  Moment.tm_mon = 11;
  Moment.tm_mday = 9;
  Moment.tm_hour = 17;
  Moment.tm_min = 8;
  Moment.tm_sec = 3;
  char Out[64];
  // The return value is the stamp's length without the terminating NUL: 20 characters, ending in a
  // space.
  const std::size_t Length = FormatTimeStamp(Moment, Out, sizeof Out);
  EXPECT_EQ(std::string(Out, Length), "12/09/2011 17:08:03 ");
  // 12 bytes cannot hold the stamp, so the result is 0.
  EXPECT_EQ(FormatTimeStamp(Moment, Out, 12), 0u) << "too small a buffer gives nothing";
  char Exact[21];
  // 21 bytes hold the 20 characters and the terminating NUL exactly.
  EXPECT_EQ(FormatTimeStamp(Moment, Exact, sizeof Exact), 20u);
}

}  // namespace

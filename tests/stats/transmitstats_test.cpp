#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>

#include "stats/DayTotals.h"
#include "stats/StatsReport.h"
#include "stats/TransmitStats.h"
#include "support/ScratchFolder.h"

namespace {

// 2024-05-31 12:00:00 UTC; the tests run in UTC.
constexpr double kNoon = 1717156800;

class TransmitStatsTest : public testing::Test {
 protected:
  void SetUp() override {
    setenv("TZ", "UTC", 1);
    tzset();
  }
  double now_ = kNoon;
  std::uint64_t steps_ = 0;
  TTransmitStats stats_{[this] { return now_; }};

  // The events of one transmission as the station tells them: keyed at the
  // current step, released keyedSteps later, the clock and steps moved on.
  void Transmit(std::uint64_t keyedSteps, unsigned hangMs, bool timedOut = false) {
    stats_.Take({TVoxEvent::kKeyed, steps_, {}}, steps_, hangMs);
    Advance(keyedSteps);
    if (timedOut) stats_.Take({TVoxEvent::kTimedOut, steps_, {}}, steps_, hangMs);
    stats_.Take({TVoxEvent::kReleased, steps_, {}}, steps_, hangMs);
    Advance(100);  // a second of quiet
  }
  void Advance(std::uint64_t steps) {
    steps_ += steps;
    now_ += double(steps) / 100;
  }
};

// A key-up counts every transmission; a kerchunk is one whose keyed time less
// the hang time is under a second; a time-out counts besides.
TEST_F(TransmitStatsTest, TransmissionsMakeTheDaysTotals) {
  struct Case {
    const char* What;
    std::uint64_t KeyedSteps;
    unsigned HangMs;
    bool TimedOut;
    TDayTotals Added;
  };
  const Case cases[] = {
      {"0.5 s of speech, 500 ms hang", 100, 500, false, {1.0, 1, 1, 0}},
      {"2 s of speech, 500 ms hang", 250, 500, false, {2.5, 1, 0, 0}},
      {"exactly a second less the hang", 150, 500, false, {1.5, 1, 0, 0}},
      {"just under it", 149, 500, false, {1.49, 1, 1, 0}},
      {"a tap with no hang time", 30, 0, false, {0.3, 1, 1, 0}},
      {"a time-out at 180 s", 18000, 1000, true, {180.0, 1, 0, 1}},
  };
  TScratchFolder folder;
  stats_.Open(folder / "TALMO.STATS");
  TDayTotals expected;
  for (const Case& c : cases) {
    Transmit(c.KeyedSteps, c.HangMs, c.TimedOut);
    expected += c.Added;
    EXPECT_NEAR(stats_.Today().TxSeconds, expected.TxSeconds, 1e-9) << c.What;
    EXPECT_EQ(stats_.Today().Keyups, expected.Keyups) << c.What;
    EXPECT_EQ(stats_.Today().Kerchunks, expected.Kerchunks) << c.What;
    EXPECT_EQ(stats_.Today().Timeouts, expected.Timeouts) << c.What;
  }
  EXPECT_EQ(stats_.Session().Keyups, 6u);
  EXPECT_EQ(FileText(folder / "TALMO.STATS"), "date,tx_seconds,keyups,kerchunks,timeouts\n2024-05-31,186.79,6,3,1\n");
}

// Released by the keying thread for want of audio, or still on the air at
// the end: counted up to the steps run.
TEST_F(TransmitStatsTest, AStalledOrUnfinishedTransmissionCountsToTheLastStep) {
  stats_.Take({TVoxEvent::kKeyed, 10, {}}, 10, 500);
  stats_.Take({TVoxEvent::kAudioStalled, 0, {}}, 310, 500);
  EXPECT_FALSE(stats_.OnTheAir());
  stats_.Take({TVoxEvent::kReleased, 320, {}}, 320, 500);  // told late: counted once
  stats_.Take({TVoxEvent::kKeyed, 400, {}}, 400, 500);
  EXPECT_TRUE(stats_.OnTheAir());
  stats_.Finish(450, 500);
  EXPECT_NEAR(stats_.Today().TxSeconds, 3.5, 1e-9);
  EXPECT_EQ(stats_.Today().Keyups, 2u);
  EXPECT_EQ(stats_.Today().Kerchunks, 1u);
}

// Damaged lines are passed over and dropped at the next write; the days
// around them stay, and so do days another writer added in between.
TEST_F(TransmitStatsTest, ADamagedFileIsReadPastNotLost) {
  TScratchFolder folder;
  const std::string path = folder / "TALMO.STATS";
  PutFileText(path,
              "date,tx_seconds,keyups,kerchunks,timeouts\r\n"
              "2024-05-29,10.00,2,1,0\r\n"
              "2024-05-30,12.5,3\r\n"       // cut short
              "2024-02-30,1.00,1,0,0\n"     // no such day
              "2024-05-3\x01,1.00,1,0,0\n"  // garbage
              "2024-05-30,-1.00,1,0,0\n"    // negative
              "2024-05-30,nan,1,0,0\n"      // no number
              "2024-05-30,4.25,1,1,0\n"
              "2024-05-31,1.00,1,1,0\n");
  int damaged = 0;
  std::string text = FileText(path);
  EXPECT_EQ(ParseDayTable(text, &damaged).size(), 3u);
  EXPECT_EQ(damaged, 5);

  stats_.Open(path);
  EXPECT_EQ(stats_.Today(), (TDayTotals{1.0, 1, 1, 0}));
  PutFileText(path, FileText(path) + "2024-05-28,7.00,1,0,0\n");  // a second station beside this one
  Transmit(300, 500);
  EXPECT_EQ(FileText(path),
            "date,tx_seconds,keyups,kerchunks,timeouts\n"
            "2024-05-28,7.00,1,0,0\n"
            "2024-05-29,10.00,2,1,0\n"
            "2024-05-30,4.25,1,1,0\n"
            "2024-05-31,4.00,2,1,0\n");
}

// 400 days are kept, today among them.
TEST_F(TransmitStatsTest, FourHundredDaysAreKept) {
  TScratchFolder folder;
  const std::string path = folder / "TALMO.STATS";
  PutFileText(path, "2023-04-27,1.00,1,0,0\n2023-04-28,2.00,1,0,0\n");
  EXPECT_EQ(DaysBefore("2024-05-31", 399), "2023-04-28");
  stats_.Open(path);
  Transmit(200, 0);
  EXPECT_EQ(FileText(path),
            "date,tx_seconds,keyups,kerchunks,timeouts\n2023-04-28,2.00,1,0,0\n2024-05-31,2.00,1,0,0\n");
}

// A transmission counts on the local date it ends.
TEST_F(TransmitStatsTest, ATransmissionOverMidnightCountsOnTheNewDay) {
  now_ = kNoon + 12 * 3600 - 1;  // 23:59:59
  stats_.Open({});
  Transmit(500, 500);
  EXPECT_EQ(stats_.Today().Keyups, 1u);
  EXPECT_EQ(LocalDate(now_), "2024-06-01");
}

// The last hour of keying, in the steps' own times; one on the air ends now.
TEST_F(TransmitStatsTest, TheLastHourOfKeying) {
  stats_.Open({});
  Transmit(200, 500);  // 12:00:00 to 12:00:02
  now_ += 3600;
  steps_ += 360000;
  Transmit(100, 500);
  stats_.Take({TVoxEvent::kKeyed, steps_ - 50, {}}, steps_, 500);  // keyed half a second ago
  const std::vector<TTransmitStats::TSpan> spans = stats_.LastHour();
  ASSERT_EQ(spans.size(), 2u);
  EXPECT_NEAR(spans[0].Start, kNoon + 3603, 1e-6);
  EXPECT_NEAR(spans[0].End, kNoon + 3604, 1e-6);
  EXPECT_NEAR(spans[1].Start, now_ - 0.5, 1e-6);
  EXPECT_NEAR(spans[1].End, now_, 1e-6);
}

// Killed hard in the middle of a transmission: the finished ones are on disk.
TEST(TransmitStatsKill, AKillLosesOnlyTheTransmissionOnTheAir) {
  TScratchFolder folder;
  const std::string path = folder / "TALMO.STATS";
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    TTransmitStats stats;
    stats.Open(path);
    for (std::uint64_t start : {0, 1000}) {
      stats.Take({TVoxEvent::kKeyed, start, {}}, start, 500);
      stats.Take({TVoxEvent::kReleased, start + 300, {}}, start + 300, 500);
    }
    stats.Take({TVoxEvent::kKeyed, 2000, {}}, 2000, 500);
    ::kill(::getpid(), SIGKILL);
    std::_Exit(1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  const TDayTable days = ParseDayTable(FileText(path));
  ASSERT_EQ(days.size(), 1u);
  EXPECT_EQ(days.begin()->second, (TDayTotals{6.0, 2, 0, 0}));
}

TEST(StatsReport, TheLastSevenDaysAndTheirSum) {
  const TDayTable days = ParseDayTable("2024-05-20,99.00,9,9,9\n2024-05-25,3723.40,12,3,1\n2024-05-31,61.00,2,1,0\n");
  EXPECT_EQ(StatsReport(days, "2024-05-31"),
            "date          TX time   key-ups  kerchunks  time-outs\n"
            "2024-05-25    1:02:03        12          3          1\n"
            "2024-05-26    0:00:00         0          0          0\n"
            "2024-05-27    0:00:00         0          0          0\n"
            "2024-05-28    0:00:00         0          0          0\n"
            "2024-05-29    0:00:00         0          0          0\n"
            "2024-05-30    0:00:00         0          0          0\n"
            "2024-05-31    0:01:01         2          1          0\n"
            "7 days        1:03:04        14          4          1\n");
}

}  // namespace

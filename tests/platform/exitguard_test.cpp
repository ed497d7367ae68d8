/*
 * Checks, in child processes, how often the process teardown runs when a child ends while a
 * TExitGuard is alive. The cases are std::exit, std::quick_exit, TProcess::End, a teardown that
 * already ran, a teardown that calls exit itself, and a guard that is already destroyed. The
 * parent compares the exit status and the marker file, where each teardown run appends a line. The
 * last test allows one guard at a time.
 */
#include "platform/ExitGuard.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>

#include "platform/Process.h"
#include "support/ChildProcess.h"
#include "support/ScratchFolder.h"

namespace {

// Each case runs in a child process, which it ends in its own way; the teardown
// appends one line to a marker file each time it runs.
struct EndCase {
  const char* Name;
  std::function<void(const std::string& marker)> Run;
  int ExpectedStatus;
  const char* ExpectedMarker;
};

void PrintTo(const EndCase& end, std::ostream* out) { *out << end.Name; }

// The stream is a temporary that is closed at the end of the statement, so the line is on disk
// before the next call, even if that call ends the process.
void Append(const std::string& path, const std::string& line) { std::ofstream(path, std::ios::app) << line << "\n"; }

void SetMarkingTeardown(const std::string& marker) {
  TProcess::Reset();
  TProcess::SetTeardown([marker] { Append(marker, "teardown"); });
}

const EndCase kEnds[] = {
    {"ExitBehindOurBackRunsTheTeardown",
     [](const std::string& marker) {
       SetMarkingTeardown(marker);
       TExitGuard guard;
       std::exit(1);
     },
     1, "teardown\n"},
    {"QuickExitRunsTheTeardown",
     [](const std::string& marker) {
       SetMarkingTeardown(marker);
       TExitGuard guard;
       std::quick_exit(2);
     },
     2, "teardown\n"},
    {"TheNormalEndRunsItOnlyOnce",
     [](const std::string& marker) {
       SetMarkingTeardown(marker);
       TExitGuard guard;
       TProcess::End(0);
     },
     0, "teardown\n"},
    {"AnExitAfterTheTeardownDoesNotRepeatIt",
     [](const std::string& marker) {
       SetMarkingTeardown(marker);
       TExitGuard guard;
       // The teardown runs here, so the exit that follows must not run it a second time.
       TProcess::RunTeardown();
       std::exit(4);
     },
     4, "teardown\n"},
    {"AnExitFromInsideTheTeardownLeavesItAlone",
     [](const std::string& marker) {
       TProcess::Reset();
       TProcess::SetTeardown([marker] {
         Append(marker, "begin");
         std::exit(5);  // the display went away while the settings were written
       });
       TExitGuard guard;
       TProcess::End(0);
     },
     5, "begin\n"},
    {"ADisarmedGuardLeavesExitAlone",
     [](const std::string& marker) {
       SetMarkingTeardown(marker);
       { TExitGuard guard; }
       std::exit(6);
     },
     6, "<missing>"},
    {"TheGuardKnowsWhileItRunsTheTeardown",
     [](const std::string& marker) {
       TProcess::Reset();
       TProcess::SetTeardown([marker] { Append(marker, TExitGuard::Running() ? "from the hook" : "directly"); });
       TExitGuard guard;
       // Running() must be false outside the teardown, and the marker expects only the hook's own
       // line.
       if (TExitGuard::Running()) Append(marker, "running before exit");
       std::exit(7);
     },
     7, "from the hook\n"},
};

class ExitGuardEnds : public testing::TestWithParam<EndCase> {};

TEST_P(ExitGuardEnds, TheTeardownRunsAsOftenAsItShould) {
  TScratchFolder folder;
  const std::string marker = folder / "marker";
  const TChildEnd end = RunInChild([&] { GetParam().Run(marker); });
  ASSERT_TRUE(end.Exited) << end.Describe();
  EXPECT_EQ(end.Status, GetParam().ExpectedStatus);
  EXPECT_EQ(FileText(marker), GetParam().ExpectedMarker);
}

INSTANTIATE_TEST_SUITE_P(Ends, ExitGuardEnds, testing::ValuesIn(kEnds),
                         [](const testing::TestParamInfo<EndCase>& info) { return std::string(info.param.Name); });

TEST(ExitGuard, OnlyOneMayExistAtATime) {
  TExitGuard first;
  // A second guard while the first is alive throws std::logic_error.
  EXPECT_THROW(TExitGuard second, std::logic_error);
}

}  // namespace

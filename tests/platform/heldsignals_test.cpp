#include "platform/HeldSignals.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

#include "platform/EndingSignals.h"
#include "support/ChildProcess.h"

namespace {

using std::chrono::milliseconds;

class HeldSignalsEach : public testing::TestWithParam<int> {};

// Raised while held, a signal that would end the process waits for the
// command to ask; the first one taken is remembered.
TEST_P(HeldSignalsEach, ASignalWaitsUntilAskedFor) {
  THeldSignals held;
  EXPECT_EQ(held.Wait(milliseconds(0)), 0);
  ASSERT_EQ(raise(GetParam()), 0);  // would end the test program, were it not held
  EXPECT_EQ(held.First(), 0);
  EXPECT_EQ(held.Wait(milliseconds(0)), GetParam());
  raise(SIGTERM);
  EXPECT_EQ(held.Wait(milliseconds(0)), SIGTERM);
  EXPECT_EQ(held.First(), GetParam());
}

INSTANTIATE_TEST_SUITE_P(EndingSignals, HeldSignalsEach, testing::ValuesIn(kEndingSignals),
                         [](const testing::TestParamInfo<int>& info) { return std::string(sigabbrev_np(info.param)); });

// In a child of its own, where no thread started before the object: a signal
// sent to the process reaches no thread and waits for Wait().
TEST(HeldSignals, WaitingEndsWhenASignalIsSentToTheProcess) {
  const TChildEnd end = RunInChild([] {
    THeldSignals held;
    std::thread sender([] {
      std::this_thread::sleep_for(milliseconds(50));
      kill(getpid(), SIGHUP);
    });
    const int taken = held.Wait(milliseconds(60000));
    sender.join();
    _exit(taken == SIGHUP ? 0 : 1);
  });
  EXPECT_TRUE(end.Exited) << end.Describe();
  EXPECT_EQ(end.Status, 0) << end.Describe();
}

TEST(HeldSignals, AWriteToAClosedPipeFailsAndTheOldStateComesBack) {
  struct sigaction pipeBefore = {};
  sigaction(SIGPIPE, nullptr, &pipeBefore);
  {
    THeldSignals held;
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    close(ends[0]);
    const char byte = 'x';
    EXPECT_EQ(write(ends[1], &byte, 1), -1);
    EXPECT_EQ(errno, EPIPE);
    close(ends[1]);
    raise(SIGINT);  // still pending at the end: taken, not delivered
  }
  struct sigaction after = {};
  sigaction(SIGPIPE, nullptr, &after);
  EXPECT_EQ(after.sa_handler, pipeBefore.sa_handler);
  sigset_t mask;
  pthread_sigmask(SIG_BLOCK, nullptr, &mask);
  for (int signal : kEndingSignals) EXPECT_FALSE(sigismember(&mask, signal)) << sigabbrev_np(signal);
}

}  // namespace

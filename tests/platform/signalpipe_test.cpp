/*
 * Checks that TSignalPipe turns each signal it takes into a later call of its callback. The call
 * comes from the event loop on the thread that runs ProcessEventsUntil, never inside the handler.
 * Received records every call, and each test makes one pipe, raises signals, then pumps events
 * until the record shows them. Other tests cover SIGPIPE, putting earlier handlers back, allowing
 * one pipe at a time, and a callback that destroys its own pipe.
 */
#include "platform/SignalPipe.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "support/EventLoopWait.h"

namespace {

// Signals and Threads grow together, so index i of both belongs to the same call. Recorder's
// lambda captures this, so a Received must outlive the pipe given it, which is why each test
// declares it before the pipe.
struct Received {
  std::vector<int> Signals;
  std::vector<std::thread::id> Threads;
  std::function<void(int)> Recorder() {
    return [this](int signal) {
      Signals.push_back(signal);
      Threads.push_back(std::this_thread::get_id());
    };
  }
};

class SignalPipeEnds : public testing::TestWithParam<int> {};

TEST_P(SignalPipeEnds, ASignalReachesTheCallbackOnceInsideTheEventLoop) {
  Received received;
  TSignalPipe pipe(received.Recorder());
  ASSERT_EQ(raise(GetParam()), 0);
  EXPECT_TRUE(received.Signals.empty()) << "the callback ran inside the handler";
  ASSERT_TRUE(ProcessEventsUntil([&] { return !received.Signals.empty(); }));
  ProcessEventsUntil([] { return false; }, 50);  // room for a second, wrong call
  EXPECT_EQ(received.Signals, std::vector<int>{GetParam()});
  EXPECT_EQ(received.Threads.front(), std::this_thread::get_id());
}

// The name generator uses sigabbrev_np, which gives the name without the SIG prefix, so the cases
// read TERM, INT, HUP and QUIT.
INSTANTIATE_TEST_SUITE_P(TerminationSignals, SignalPipeEnds, testing::Values(SIGTERM, SIGINT, SIGHUP, SIGQUIT),
                         [](const testing::TestParamInfo<int>& info) { return std::string(sigabbrev_np(info.param)); });

TEST(SignalPipe, ASignalTakenByAnotherThreadIsHandledOnTheEventLoopThread) {
  Received received;
  TSignalPipe pipe(received.Recorder());
  // The other thread is joined before any event is processed, yet the check below demands that
  // every call ran on this thread.
  std::thread([] { raise(SIGTERM); }).join();  // raise() signals the calling thread
  ASSERT_TRUE(ProcessEventsUntil([&] { return !received.Signals.empty(); }));
  EXPECT_EQ(received.Threads, std::vector<std::thread::id>{std::this_thread::get_id()});
}

TEST(SignalPipe, SignalsWaitingTogetherAreAllDeliveredInOrder) {
  Received received;
  TSignalPipe pipe(received.Recorder());
  raise(SIGHUP);
  raise(SIGTERM);
  raise(SIGHUP);
  ASSERT_TRUE(ProcessEventsUntil([&] { return received.Signals.size() == 3; }));
  EXPECT_EQ(received.Signals, (std::vector<int>{SIGHUP, SIGTERM, SIGHUP}));
}

// With the pipe alive SIGPIPE no longer ends the process, so a write to a pipe with no reader
// returns -1 and sets errno to EPIPE.
TEST(SignalPipe, AWriteToAClosedPipeFailsInsteadOfKillingTheProcess) {
  TSignalPipe pipe([](int) {});
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  close(ends[0]);
  const char byte = 'x';
  EXPECT_EQ(write(ends[1], &byte, 1), -1);
  EXPECT_EQ(errno, EPIPE);
  close(ends[1]);
}

TEST(SignalPipe, ThePreviousHandlersComeBackWithItsEnd) {
  struct sigaction mine = {};
  mine.sa_handler = [](int) {};
  sigemptyset(&mine.sa_mask);
  struct sigaction before = {};
  // The handler found here is kept in before so the test's last line can put it back.
  sigaction(SIGHUP, &mine, &before);
  struct sigaction pipeBefore = {};
  sigaction(SIGPIPE, nullptr, &pipeBefore);
  {
    TSignalPipe pipe([](int) {});
    struct sigaction during = {};
    sigaction(SIGHUP, nullptr, &during);
    EXPECT_NE(during.sa_handler, mine.sa_handler);
  }
  struct sigaction after = {};
  sigaction(SIGHUP, nullptr, &after);
  EXPECT_EQ(after.sa_handler, mine.sa_handler);
  sigaction(SIGPIPE, nullptr, &after);
  EXPECT_EQ(after.sa_handler, pipeBefore.sa_handler);
  sigaction(SIGHUP, &before, nullptr);
}

TEST(SignalPipe, OnlyOneMayExistAtATime) {
  TSignalPipe first([](int) {});
  EXPECT_THROW(TSignalPipe second([](int) {}), std::logic_error);
}

// The callback resets the only owner of the pipe, destroying it from inside its own call; the wait
// below ends once the pointer is empty.
TEST(SignalPipe, TheCallbackMayEndThePipeItself) {
  std::unique_ptr<TSignalPipe> pipe;
  int calls = 0;
  pipe = std::make_unique<TSignalPipe>([&](int) {
    ++calls;
    pipe.reset();
  });
  raise(SIGTERM);
  raise(SIGTERM);
  ASSERT_TRUE(ProcessEventsUntil([&] { return !pipe; }));
  EXPECT_EQ(calls, 2);  // both were read before the first callback ran
}

}  // namespace

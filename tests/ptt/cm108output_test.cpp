// The CM108 GPIO output: the reports it writes for key and release on each
// pin, idle first and last, and how a device that fails is reported and
// brought back. A plain file or a FIFO stands in for the hidraw node.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <stdexcept>
#include <string>

#include "ptt/Cm108Output.h"
#include "support/ScratchFolder.h"

namespace {

using TState = TKeyingOutput::TState;

// Builds the five-byte report the tests expect: two zero bytes, then the data byte with the pin's
// level, then the mask byte naming the pin, then a zero byte. For example, Report(4, 4) keys GPIO
// 3 and Report(0, 4) releases it.
std::string Report(unsigned data, unsigned mask) {
  return std::string{'\0', '\0', static_cast<char>(data), static_cast<char>(mask), '\0'};
}

// Prints bytes as space-separated two-digit lowercase hex, so a failed comparison shows every
// report byte. For example, {0, 0, 4, 4, 0} becomes "00 00 04 04 00".
std::string Hex(const std::string& bytes) {
  std::string text;
  for (unsigned char b : bytes)
    text += (text.empty() ? "" : " ") + std::string{"0123456789abcdef"[b >> 4], "0123456789abcdef"[b & 15]};
  return text;
}

TEST(Cm108Output, WritesIdleKeyedIdleReportsForItsPinOnly) {
  const struct {
    int Gpio;
    unsigned Bit;
  } cases[] = {{1, 0x01}, {3, 0x04}, {8, 0x80}};
  for (const auto& c : cases) {
    SCOPED_TRACE("GPIO " + std::to_string(c.Gpio));
    // Each case gets a fresh folder, so its node file holds only that case's reports.
    TScratchFolder folder;
    const std::string node = folder / "hidraw0";
    // An empty plain file stands in for the hidraw node. It collects every report written, so its
    // content is the whole sequence in order.
    PutFileText(node, "");
    const std::string idle = Report(0, c.Bit), keyed = Report(c.Bit, c.Bit);

    // Constructing touches no node; the output stays unavailable until Open().
    TCm108Output output(node, c.Gpio);
    EXPECT_EQ(output.State(), TState::kUnavailable);
    output.Open();
    EXPECT_EQ(output.State(), TState::kIdle);
    EXPECT_EQ(Hex(FileText(node)), Hex(idle)) << "idle at once on opening";
    output.SetKeyed(true);
    EXPECT_EQ(output.State(), TState::kKeyed);
    output.SetKeyed(true);  // already keyed: nothing more goes out
    EXPECT_EQ(Hex(FileText(node)), Hex(idle + keyed));
    output.SetKeyed(false);
    EXPECT_EQ(output.State(), TState::kIdle);
    output.SetKeyed(true);
    // Close while keyed must first write the idle report, so the pin is not left keyed.
    output.Close();
    EXPECT_EQ(output.State(), TState::kUnavailable);
    EXPECT_EQ(Hex(FileText(node)), Hex(idle + keyed + idle + keyed + idle)) << "idle before closing";
    // A second Close, and a SetKeyed after closing, must add no bytes to the file.
    output.Close();
    output.SetKeyed(true);  // closed: writes nothing, keys nothing
    EXPECT_EQ(output.State(), TState::kUnavailable);
    EXPECT_EQ(Hex(FileText(node)), Hex(idle + keyed + idle + keyed + idle));
    EXPECT_EQ(output.Failure(), "");
  }
}

TEST(Cm108Output, TheDestructorLeavesThePinIdle) {
  TScratchFolder folder;
  const std::string node = folder / "hidraw0";
  PutFileText(node, "");
  {
    TCm108Output output(node, 3);
    output.Open();
    output.SetKeyed(true);
  }
  // The output went out of scope while keyed, so the destructor's idle report is the third one.
  EXPECT_EQ(Hex(FileText(node)), Hex(Report(0, 4) + Report(4, 4) + Report(0, 4)));
}

TEST(Cm108Output, TakesGpioOneToEightOnly) {
  // 0, 9 and a negative pin all fall outside 1 to 8, and the constructor throws before any node is
  // used.
  for (int gpio : {0, 9, -3}) {
    SCOPED_TRACE(gpio);
    EXPECT_THROW(TCm108Output("/dev/hidraw0", gpio), std::invalid_argument);
  }
}

TEST(Cm108Output, ANodeThatCannotBeOpenedIsReported) {
  TScratchFolder folder;
  // The node file is never created, so opening must fail with ENOENT.
  TCm108Output output(folder / "hidraw9", 3);
  try {
    output.Open();
    FAIL() << "opened a missing node";
  } catch (const EKeyingOutput& error) {
    // Error carries the errno. what() and Failure() both give the same "Cannot open" words.
    EXPECT_EQ(error.Error, ENOENT);
    EXPECT_EQ(std::string(error.what()), "Cannot open " + (folder / "hidraw9") + ": " + std::strerror(ENOENT));
  }
  EXPECT_EQ(output.State(), TState::kUnavailable);
  EXPECT_EQ(output.Failure(), "Cannot open " + (folder / "hidraw9") + ": " + std::strerror(ENOENT));
}

// /dev/full takes the open and refuses every write.
TEST(Cm108Output, ARefusedWriteIsAFailureNeverKeyed) {
  // Opening succeeds, but the first idle write fails, so Open() itself throws.
  TCm108Output output("/dev/full", 3);
  try {
    output.Open();
    FAIL() << "the idle report cannot have gone out";
  } catch (const EKeyingOutput& error) {
    EXPECT_EQ(error.Error, ENOSPC);
  }
  EXPECT_EQ(output.State(), TState::kUnavailable);
  EXPECT_EQ(output.Failure(), std::string("/dev/full: ") + std::strerror(ENOSPC));
  // Keying and retrying a device whose writes keep failing leave it unavailable, with the failure
  // text unchanged.
  output.SetKeyed(true);
  output.Retry();
  EXPECT_EQ(output.State(), TState::kUnavailable);
  EXPECT_EQ(output.Failure(), std::string("/dev/full: ") + std::strerror(ENOSPC));
}

// A FIFO whose reader goes away refuses writes (EPIPE), like a node whose
// dongle was pulled; with a reader back, Retry() opens it again, idle first,
// then the state last asked for.
TEST(Cm108Output, ADeviceLostWhileInUseComesBackThroughRetry) {
  // A write to a FIFO with no reader raises SIGPIPE, which would end the test program. Ignoring
  // the signal turns that write into an EPIPE error. The destructor puts the earlier handler back.
  struct TIgnoreBrokenPipe {
    TIgnoreBrokenPipe() { FOld = std::signal(SIGPIPE, SIG_IGN); }
    ~TIgnoreBrokenPipe() { std::signal(SIGPIPE, FOld); }
    void (*FOld)(int);
  } ignoreBrokenPipe;
  TScratchFolder folder;
  const std::string node = folder / "hidraw0";
  ASSERT_EQ(::mkfifo(node.c_str(), 0600), 0);
  // Takes whatever is queued, up to 64 bytes. A non-blocking read with nothing queued returns -1,
  // which gives an empty string.
  auto readAll = [](int fd) {
    char buffer[64];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
  };
  // The reader opens first and non-blocking: a blocking read-only open would wait for a writer,
  // and the output's open needs a reader present.
  int reader = ::open(node.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  TCm108Output output(node, 1);
  output.Open();
  EXPECT_EQ(Hex(readAll(reader)), Hex(Report(0, 1)));

  ::close(reader);
  // With the reader gone, the keyed report fails with EPIPE, so the state becomes unavailable
  // instead of keyed.
  output.SetKeyed(true);
  EXPECT_EQ(output.State(), TState::kUnavailable);
  EXPECT_EQ(output.Failure(), node + ": " + std::strerror(EPIPE));

  reader = ::open(node.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  output.Retry();
  EXPECT_EQ(output.State(), TState::kKeyed);
  EXPECT_EQ(output.Failure(), "");
  EXPECT_EQ(Hex(readAll(reader)), Hex(Report(0, 1) + Report(1, 1)));
  output.Close();
  // Close writes one last idle report, which the still-open reader receives.
  EXPECT_EQ(Hex(readAll(reader)), Hex(Report(0, 1)));
  ::close(reader);
}

}  // namespace

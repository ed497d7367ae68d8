// The CAT output against Hamlib's own rig server: rigctld with its dummy rig
// on a loopback port, read back with rigctl. The server is stopped (SIGSTOP)
// to play a frozen rig. Waits poll the state with generous bounds; nothing
// here asserts how fast anything is.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <thread>

#include "ptt/CatOutput.h"
#include "support/ChildProcess.h"

// A sanitizer build checks for leaks at the end; Hamlib 4.5 keeps two blocks
// per rig_open() that rig_cleanup() never frees. Nothing calls this in other
// builds.
extern "C" const char* __lsan_default_suppressions() { return "leak:libhamlib.so\n"; }

namespace {

using namespace std::chrono_literals;
using TState = TKeyingOutput::TState;

bool WaitFor(const std::function<bool()>& done, std::chrono::seconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

int FreeLoopbackPort() {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  if (s < 0 || ::bind(s, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
      ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &size) != 0)
    throw std::runtime_error("no free loopback port");
  ::close(s);
  return ntohs(address.sin_port);
}

// rigctld with the dummy rig (-P RIG: the dummy takes PTT by CAT) on a
// loopback port, in a child process that ends with the test on every way
// out, a crash of the test included.
class TRigServer {
 public:
  explicit TRigServer(int port)
      : port_(port), fProcess_([port = std::to_string(port)] {
          ::prctl(PR_SET_PDEATHSIG, SIGKILL);
          const int null = ::open("/dev/null", O_WRONLY);
          ::dup2(null, STDOUT_FILENO);
          ::dup2(null, STDERR_FILENO);
          ::execl(TALMO_RIGCTLD, "rigctld", "-m", "1", "-P", "RIG", "-T", "127.0.0.1", "-t", port.c_str(), nullptr);
        }) {
    // Listening is not enough: it must answer (a client may have keyed it already).
    if (!WaitFor(
            [&] {
              const std::string ptt = Ptt();
              return ptt == "0" || ptt == "1";
            },
            20s))
      throw std::runtime_error("rigctld does not answer on port " + std::to_string(port));
  }

  void Freeze() { fProcess_.Kill(SIGSTOP); }
  void Thaw() { fProcess_.Kill(SIGCONT); }
  // PTT off from another client, as the rig's own controls would.
  void TakePttOff() const { Rigctl("T 0"); }

  // What rigctl reads from the rig: "1" keyed, "0" not.
  std::string Ptt() const { return Rigctl("t"); }

 private:
  std::string Rigctl(const std::string& commands) const {
    const std::string command =
        std::string(TALMO_RIGCTL) + " -m 2 -r 127.0.0.1:" + std::to_string(port_) + " " + commands + " 2>/dev/null";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    if (!pipe) return "<rigctl failed>";
    std::string text;
    char buffer[64];
    while (std::fgets(buffer, sizeof buffer, pipe.get())) text += buffer;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
  }

  const int port_;
  TChild fProcess_;  // killed (stopped or not) and reaped when the server goes
};

class CatOutput : public testing::Test {
 protected:
  std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }
  bool WaitForState(TCatOutput& output, TState state, std::chrono::seconds limit = 30s) {
    return WaitFor([&] { return output.State() == state; }, limit);
  }
  // An output open on the server and keyed, as the rig has confirmed.
  std::unique_ptr<TCatOutput> KeyedOutput() {
    auto output = std::make_unique<TCatOutput>(2, Address(), 0);
    output->Open();
    output->SetKeyed(true);
    EXPECT_TRUE(WaitForState(*output, TState::kKeyed)) << output->Failure();
    return output;
  }

  const int port_ = FreeLoopbackPort();
};

// Seen with Hamlib 4.5: the first rig of a process waits for an answer far
// longer than two seconds, later ones give up after half a second. So this
// test, first in the file, sees the output's own patience run out, and the
// later frozen-rig test sees Hamlib's time-out; both count as not responding.
TEST_F(CatOutput, AFrozenRigIsReportedOnceAndComesBackByItself) {
  TRigServer server(port_);
  const auto output = KeyedOutput();
  ASSERT_EQ(output->State(), TState::kKeyed);

  server.Freeze();
  output->SetKeyed(false);
  // SetKeyed() did not wait for the rig: had it waited, the rig would have
  // answered (idle) or been given up (unavailable) by now.
  EXPECT_EQ(output->State(), TState::kKeyed);
  ASSERT_TRUE(WaitForState(*output, TState::kUnavailable));
  EXPECT_EQ(output->Failure(), "CAT not responding");

  server.Thaw();
  ASSERT_TRUE(WaitForState(*output, TState::kIdle, 90s)) << output->Failure();
  EXPECT_EQ(output->Failure(), "");
  EXPECT_EQ(server.Ptt(), "0");
  output->SetKeyed(true);
  ASSERT_TRUE(WaitForState(*output, TState::kKeyed)) << output->Failure();
  EXPECT_EQ(server.Ptt(), "1");
}

TEST_F(CatOutput, KeysAndReleasesTheRig) {
  // Hamlib switches the number format to "C" for a while; the program's own
  // must come back.
  const std::string oldNumeric = std::setlocale(LC_NUMERIC, nullptr);
  ASSERT_NE(std::setlocale(LC_NUMERIC, "C.UTF-8"), nullptr);
  TRigServer server(port_);
  // The settings always carry a rate; a rig on the network takes no notice of it.
  TCatOutput output(2, Address(), 9600);
  output.Open();
  ASSERT_TRUE(WaitForState(output, TState::kIdle)) << output.Failure();
  EXPECT_EQ(server.Ptt(), "0");

  output.SetKeyed(true);
  ASSERT_TRUE(WaitForState(output, TState::kKeyed)) << output.Failure();
  EXPECT_EQ(server.Ptt(), "1");
  output.SetKeyed(false);
  ASSERT_TRUE(WaitForState(output, TState::kIdle)) << output.Failure();
  EXPECT_EQ(server.Ptt(), "0");

  // The newest wish wins. The worker may pass through the older wishes on the
  // way, so the rig is read until it settles (a bound for a loaded machine).
  output.SetKeyed(true);
  output.SetKeyed(false);
  output.SetKeyed(true);
  ASSERT_TRUE(WaitForState(output, TState::kKeyed)) << output.Failure();
  std::string ptt = server.Ptt();
  for (int look = 0; look < 100 && ptt != "1"; ++look) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ptt = server.Ptt();
  }
  EXPECT_EQ(ptt, "1");
  EXPECT_EQ(output.State(), TState::kKeyed);
  EXPECT_EQ(output.Failure(), "");

  output.Close();
  EXPECT_EQ(output.State(), TState::kUnavailable);
  EXPECT_EQ(server.Ptt(), "0") << "Close() takes PTT off first";
  EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C.UTF-8");
  std::setlocale(LC_NUMERIC, oldNumeric.c_str());
}

// Ending with a frozen rig may not hang: the output goes after a bounded wait,
// and its worker takes PTT off by itself once the rig answers again.
TEST_F(CatOutput, GoingAwayFromAFrozenRigStillReleasesItLater) {
  TRigServer server(port_);
  auto output = KeyedOutput();
  ASSERT_EQ(output->State(), TState::kKeyed);
  server.Freeze();
  output.reset();
  server.Thaw();
  EXPECT_TRUE(WaitFor([&] { return server.Ptt() == "0"; }, 90s));
}

// While keyed the rig is told PTT on again every second: a rig that lost it
// is keyed again, on a new connection if the old one went with the server.
// Meanwhile the output is unavailable with one reason throughout, so the
// loss is reported once; the release after it reaches the rig.
struct TPttLoss {
  const char* Name;
  bool ConnectionLost;
  std::function<void(std::unique_ptr<TRigServer>&)> Lose;
};

void PrintTo(const TPttLoss& loss, std::ostream* out) { *out << loss.Name; }

class CatOutputLosingPtt : public CatOutput, public testing::WithParamInterface<TPttLoss> {};

TEST_P(CatOutputLosingPtt, IsKeyedAgainAndReleasedAfter) {
  auto server = std::make_unique<TRigServer>(port_);
  const auto output = KeyedOutput();
  ASSERT_EQ(server->Ptt(), "1");

  GetParam().Lose(server);
  if (GetParam().ConnectionLost) {
    ASSERT_TRUE(WaitForState(*output, TState::kUnavailable));
    const std::string reason = output->Failure();
    EXPECT_NE(reason, "");
    // Reconnection attempts fail while the server is away: still one reason.
    for (int i = 0; i < 100; ++i) {
      std::this_thread::sleep_for(20ms);
      ASSERT_EQ(output->State(), TState::kUnavailable);
      ASSERT_EQ(output->Failure(), reason);
    }
    server = std::make_unique<TRigServer>(port_);
  }
  EXPECT_TRUE(WaitFor([&] { return server->Ptt() == "1"; }, 30s)) << output->Failure();
  ASSERT_TRUE(WaitForState(*output, TState::kKeyed)) << output->Failure();
  EXPECT_EQ(output->Failure(), "");

  output->SetKeyed(false);
  ASSERT_TRUE(WaitForState(*output, TState::kIdle)) << output->Failure();
  EXPECT_EQ(server->Ptt(), "0");
  // Idle stays idle: nothing keys it again.
  std::this_thread::sleep_for(1500ms);
  EXPECT_EQ(server->Ptt(), "0");
}

INSTANTIATE_TEST_SUITE_P(Losses, CatOutputLosingPtt,
                         testing::Values(TPttLoss{"AnotherClientTakesPttOff", false,
                                                  [](std::unique_ptr<TRigServer>& server) { server->TakePttOff(); }},
                                         TPttLoss{"TheServerRestarts", true,
                                                  [](std::unique_ptr<TRigServer>& server) { server.reset(); }}),
                         [](const testing::TestParamInfo<TPttLoss>& info) { return std::string(info.param.Name); });

TEST_F(CatOutput, ARigThatIsNotThereFailsOpenAndIsFoundOnceItIs) {
  TCatOutput output(2, Address(), 0);
  try {
    output.Open();
    FAIL() << "nothing listens on " << Address();
  } catch (const EKeyingOutput& error) {
    EXPECT_EQ(std::string(error.what()).rfind("CAT: " + Address() + ": ", 0), 0u) << error.what();
  }
  EXPECT_EQ(output.State(), TState::kUnavailable);
  EXPECT_NE(output.Failure(), "");
  output.SetKeyed(true);

  TRigServer server(port_);
  output.Retry();
  ASSERT_TRUE(WaitForState(output, TState::kKeyed)) << output.Failure();
  EXPECT_EQ(output.Failure(), "");
  EXPECT_EQ(server.Ptt(), "1");
}

TEST_F(CatOutput, AnUnknownRigModelIsReported) {
  TCatOutput output(987654, "/dev/null", 9600);
  try {
    output.Open();
    FAIL() << "opened a rig Hamlib does not know";
  } catch (const EKeyingOutput& error) {
    EXPECT_STREQ(error.what(), "CAT: Hamlib knows no rig model 987654");
  }
  EXPECT_EQ(output.State(), TState::kUnavailable);
}

}  // namespace

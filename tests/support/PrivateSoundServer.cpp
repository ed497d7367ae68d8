/*
 * Starts a private PulseAudio daemon in a scratch folder and points this process's environment at
 * it. The environment change reaches every later audio client and spawned program, and nothing
 * here restores it. TBackgroundProgram spawns a command with its output sent to a log and stops it
 * on destruction. RunProgram runs a command to its end and collects its output. The server loads
 * sinks on demand and plays generated tones through paplay.
 */
#include "support/PrivateSoundServer.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <numbers>
#include <thread>

#include "audio/AudioDevicePulse.h"

// Passed to posix_spawnp so that the PULSE and XDG variables set below reach the spawned programs.
extern char** environ;

namespace {

using namespace std::chrono_literals;

// The pointers refer into argv's strings, so argv must outlive the result; posix_spawn does not
// write through them.
std::vector<char*> ArgvOf(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  return args;
}

// With PATH "/a:/b", this checks "/a/program" then "/b/program"; a trailing ':' adds a check of
// "/program".
bool OnPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  for (std::size_t start = 0; start <= dirs.size();) {
    // Past the last ':', find answers npos, and min clamps it to the string's end.
    const std::size_t end = std::min(dirs.find(':', start), dirs.size());
    if (access((dirs.substr(start, end - start) + "/" + program).c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

// Lowest byte first: 0x12345678 over 4 bytes writes 78 56 34 12.
void PutLittleEndian(std::ofstream& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.put(char((value >> (8 * i)) & 0xFF));
}

// A mono 16-bit 44.1 kHz WAV file.
void WriteTone(const std::string& path, int bin, double seconds, double dBFS) {
  const std::uint32_t rate = 44100;
  // Truncated to whole samples: 0.5 s gives 22050.
  const auto count = std::uint32_t(seconds * rate);
  // -6 dBFS gives about 0.501 of 32767, near 16422.
  const double amplitude = std::pow(10.0, dBFS / 20.0) * 32767.0;
  std::ofstream out(path, std::ios::binary);
  out.write("RIFF", 4);
  // The RIFF size counts the 36 header bytes after this field plus 2 bytes per sample.
  PutLittleEndian(out, 36 + count * 2, 4);
  out.write("WAVEfmt ", 8);
  PutLittleEndian(out, 16, 4);
  PutLittleEndian(out, 1, 2);  // PCM
  PutLittleEndian(out, 1, 2);  // mono
  PutLittleEndian(out, rate, 4);
  // The byte rate and block alignment are for 2-byte mono frames, at 16 bits per sample.
  PutLittleEndian(out, rate * 2, 4);
  PutLittleEndian(out, 2, 2);
  PutLittleEndian(out, 16, 2);
  out.write("data", 4);
  PutLittleEndian(out, count * 2, 4);
  for (std::uint32_t n = 0; n < count; ++n) {
    // The period is 1024/bin samples, so the tone falls exactly on bin bin of a 1024-point
    // transform; bin 24 is about 1033.6 Hz.
    const double v = amplitude * std::sin(2.0 * std::numbers::pi * bin * n / 1024.0);
    // The cast and mask keep the two's-complement low 16 bits, so -1 is written as FF FF.
    PutLittleEndian(out, std::uint32_t(std::int16_t(std::lround(v))) & 0xFFFF, 2);
  }
}

}  // namespace

// stdin reads /dev/null, stdout is appended to the log (created 0600), and stderr is duplicated
// onto it; posix_spawnp searches PATH.
TBackgroundProgram::TBackgroundProgram(const std::vector<std::string>& argv, const std::string& logFile) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, logFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  std::vector<char*> args = ArgvOf(argv);
  // A failed spawn leaves pid_ at -1, so Running is false and the destructor sends nothing.
  if (posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), environ) != 0) pid_ = -1;
  posix_spawn_file_actions_destroy(&actions);
}

TBackgroundProgram::~TBackgroundProgram() {
  // Sends SIGTERM and allows 5 s, then sends SIGKILL and allows 5 s more.
  if (Running()) {
    kill(pid_, SIGTERM);
    if (!Wait(5)) {
      kill(pid_, SIGKILL);
      Wait(5);
    }
  }
}

bool TBackgroundProgram::Running() {
  // Once reaped, the status is kept and waitpid is not called again for that pid.
  if (pid_ <= 0 || status_) return false;
  int status = 0;
  if (waitpid(pid_, &status, WNOHANG) == pid_) {
    // Shell convention: exit(3) gives 3, and SIGTERM (15) gives 143.
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return false;
  }
  return true;
}

std::optional<int> TBackgroundProgram::Wait(double seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (Running()) {
    // nullopt means it is still running; the program is not signalled here.
    if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
    std::this_thread::sleep_for(10ms);
  }
  return status_;
}

TRunResult RunProgram(const std::vector<std::string>& argv) {
  TScratchFolder folder;
  const std::string output = folder / "output";
  TBackgroundProgram child(argv, output);
  TRunResult result;
  if (!child.Started()) return result;
  // A program still running after 10 s reports -1, and child's destructor ends it after its output
  // has been read.
  result.Status = child.Wait(10).value_or(-1);
  result.Output = FileText(output);
  return result;
}

bool TPrivateSoundServer::Installed() { return OnPath("pulseaudio") && OnPath("pactl") && OnPath("paplay"); }

// The variables are set before the Installed check, so even without PulseAudio no client reaches a
// real user's server.
TPrivateSoundServer::TPrivateSoundServer(const std::string& asoundrc) {
  const std::string home = folder_ / "home";
  const std::string runtime = folder_ / "runtime";
  mkdir(home.c_str(), 0700);
  mkdir(runtime.c_str(), 0700);
  mkdir((runtime + "/pulse").c_str(), 0700);
  PutFileText(home + "/.asoundrc", asoundrc);
  const std::string socket = folder_ / "pulse.sock";
  // Two null sinks, radio and speakers, each fed silence through a loopback. The default source is
  // the speakers monitor, so recording the default hears what is played to speakers.
  PutFileText(folder_ / "pulse.pa", "load-module module-native-protocol-unix socket=" + socket +
                                        " auth-anonymous=1\n"
                                        "load-module module-null-sink sink_name=radio rate=44100 channels=1\n"
                                        "load-module module-null-sink sink_name=speakers rate=44100 channels=1\n"
                                        "load-module module-null-source source_name=silence rate=44100 channels=1\n"
                                        "load-module module-loopback source=silence sink=radio latency_msec=20\n"
                                        "load-module module-loopback source=silence sink=speakers latency_msec=20\n"
                                        "set-default-sink speakers\n"
                                        "set-default-source speakers.monitor\n");
  // Without autospawn, clients that find no server fail instead of starting one of their own.
  PutFileText(folder_ / "client.conf", "autospawn = no\n");
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
  setenv("PULSE_RUNTIME_PATH", (runtime + "/pulse").c_str(), 1);
  setenv("PULSE_CLIENTCONFIG", (folder_ / "client.conf").c_str(), 1);
  setenv("PULSE_SERVER", ("unix:" + socket).c_str(), 1);
  // An inherited PULSE_SOURCE would override the default source set in pulse.pa.
  unsetenv("PULSE_SOURCE");

  if (!Installed()) {
    problem_ = "pulseaudio, pactl or paplay is not installed";
    return;
  }
  // -n skips the default script and -F loads pulse.pa. Without daemonizing, the spawned pid is the
  // daemon itself and can be stopped and reaped.
  daemon_ = std::make_unique<TBackgroundProgram>(
      std::vector<std::string>{"pulseaudio", "--system=false", "--exit-idle-time=-1", "--disallow-exit", "-n", "-F",
                               folder_ / "pulse.pa", "--daemonize=no", "--log-target=stderr"},
      folder_ / "pulse.log");
  // Probes for the speakers monitor for up to 15 s, each probe bounded to 500 ms, and gives up
  // early if the daemon exits.
  const auto deadline = std::chrono::steady_clock::now() + 15s;
  while (!running_ && daemon_->Running() && std::chrono::steady_clock::now() < deadline) {
    running_ = PulseSourceExists("speakers.monitor", 500ms);
    if (!running_) std::this_thread::sleep_for(100ms);
  }
  // The daemon's log is put in the message so that a failed start explains itself.
  if (!running_) problem_ = "PulseAudio did not come up: " + FileText(folder_ / "pulse.log");
}

TPrivateSoundServer::~TPrivateSoundServer() = default;

// pactl load-module prints the new module's index, which atoi reads; a failure gives an empty list
// for Unload to accept.
std::vector<int> TPrivateSoundServer::LoadSink(const std::string& name) {
  const TRunResult result =
      RunProgram({"pactl", "load-module", "module-null-sink", "sink_name=" + name, "rate=44100", "channels=1"});
  if (result.Status != 0) return {};
  return {std::atoi(result.Output.c_str())};
}

bool TPrivateSoundServer::Unload(const std::vector<int>& modules) {
  bool ok = true;
  // The call comes before && ok, so every module is unloaded even after a failure.
  for (int module : modules) ok = RunProgram({"pactl", "unload-module", std::to_string(module)}).Status == 0 && ok;
  return ok;
}

std::unique_ptr<TBackgroundProgram> TPrivateSoundServer::Play(const std::string& sink, int bin, double seconds,
                                                              double dBFS) {
  // Each play numbers its file, so a play still running keeps its own file.
  const std::string file = folder_ / ("tone" + std::to_string(++plays_) + ".wav");
  WriteTone(file, bin, seconds, dBFS);
  // Dropping the returned handle stops paplay through the destructor's SIGTERM.
  return std::make_unique<TBackgroundProgram>(std::vector<std::string>{"paplay", "--device=" + sink, file},
                                              folder_ / "paplay.log");
}

#pragma once
// A private PulseAudio daemon for tests that record real audio: null sinks
// "radio" and "speakers", each fed with silence so their monitors deliver at
// once, on a socket in a scratch folder. The process's environment is pointed
// at it (PULSE_SERVER, HOME with the given ALSA configuration in ~/.asoundrc),
// so create it before anything in the test program uses ALSA or PortAudio.

#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/ScratchFolder.h"

// A program run in the background (unlike TChild, which runs a function of the
// test in a forked child); stopped and reaped when the object goes.
class TBackgroundProgram {
 public:
  explicit TBackgroundProgram(const std::vector<std::string>& argv, const std::string& logFile = "/dev/null");
  ~TBackgroundProgram();
  TBackgroundProgram(const TBackgroundProgram&) = delete;
  TBackgroundProgram& operator=(const TBackgroundProgram&) = delete;

  bool Started() const { return pid_ > 0; }
  bool Running();
  // Waits for the end; the exit status, or nothing when it did not end in time.
  std::optional<int> Wait(double seconds);

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
};

// Runs a program to its end (at most 10 s); its exit status and standard output.
struct TRunResult {
  int Status = -1;
  std::string Output;
};
TRunResult RunProgram(const std::vector<std::string>& argv);

class TPrivateSoundServer {
 public:
  explicit TPrivateSoundServer(const std::string& asoundrc = "");
  ~TPrivateSoundServer();

  // Whether pulseaudio is installed at all (a PipeWire desktop has pactl only).
  static bool Installed();
  bool Running() const { return running_; }
  const std::string& Problem() const { return problem_; }

  // A further null sink, fed with nothing; its module numbers, to unload it.
  std::vector<int> LoadSink(const std::string& name);
  bool Unload(const std::vector<int>& modules);

  // A sine centred on FFT bin `bin` (bin × 44100 / 1024 Hz) for `seconds` at
  // peak dBFS, played into the sink in the background.
  std::unique_ptr<TBackgroundProgram> Play(const std::string& sink, int bin, double seconds, double dBFS);

 private:
  TScratchFolder folder_;
  std::unique_ptr<TBackgroundProgram> daemon_;
  bool running_ = false;
  std::string problem_;
  int plays_ = 0;
};

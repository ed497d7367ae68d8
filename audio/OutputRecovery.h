#pragma once
// Keeps the sound output that feeds the radio playing through the faults of
// a desktop's sound, as the capture's recovery does for the input: a card
// unplugged or a named sink removed, a sound server restarted, a stream that
// ends by itself or stops asking for audio. Once a second it looks at the
// output; one that has ended is reopened at once and then every second, or
// every two seconds while a device chosen by name is missing. Each fault is
// told once, through the report, and so is the output's return.
//
// While the output is down the VOX must not key: a keyed radio that gets no
// audio sends dead carrier. The recovery says so through its hold, with the
// line that tells why, at once when it goes down and again when it is back.
//
// Runs on the main thread, driven by the timer it is given.

#include <cstdint>
#include <functional>
#include <string>

#include "engine/AudioSink.h"

class TTimer;

class TOutputRecovery {
 public:
  using TReport = std::function<void(const std::string& line)>;
  // down: the output can not carry audio now; why: the line that says so.
  using THold = std::function<void(bool down, const std::string& why)>;

  static constexpr unsigned kCheckMs = 1000;
  static constexpr unsigned kMissingDeviceMs = 2000;
  // Checks in a row that find the output asking for nothing before it is told.
  static constexpr int kStallChecks = 3;

  struct TOutput {
    TAudioSink& Sink;
    std::function<std::uint64_t()> Blocks;  // blocks asked for so far: they show it plays
    std::function<bool()> Restart;          // stops the sink and starts it again
  };
  // The timer must outlive the recovery; it is the recovery's alone.
  TOutputRecovery(TOutput output, TTimer& timer, TReport report, THold hold);
  ~TOutputRecovery();
  TOutputRecovery(const TOutputRecovery&) = delete;
  TOutputRecovery& operator=(const TOutputRecovery&) = delete;

  // Watches the output start-up began (started: whether it plays). One that
  // does not is told at once and looked for from then on.
  void Start(bool started);
  void Stop();

  bool Down() const { return state_ == TState::Down || state_ == TState::Stalled; }
  // The line that tells why it is down; empty while it plays.
  const std::string& Why() const { return why_; }

  static std::string LostLine(const TAudioDevice& device, const std::string& reason);
  static std::string BackLine(const TAudioDevice& device);

 private:
  enum class TState { Idle, Playing, Stalled, Down };

  void OnTimer();
  void CheckPlaying();
  bool BlocksCame();
  void TryReopen();
  void Recover();
  void Lose(TState state, const std::string& reason);
  void Schedule();

  TOutput output_;
  TTimer& timer_;
  TReport report_;
  THold hold_;
  TState state_ = TState::Idle;
  std::uint64_t blocksSeen_ = 0;
  int stalledChecks_ = 0;
  std::string why_;
};

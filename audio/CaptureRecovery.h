#pragma once
// Keeps the capture recording through the faults of a desktop's sound: a
// device unplugged or a named source removed, a sound server restarted, a
// stream that ends by itself. Once a second it looks at the channel; a
// recording that has ended is reopened at once and then every second, or
// every two seconds while a device chosen by name is missing. Each fault is
// told once, through the report, and so is the return of the capture; the
// same fault is not told again until the capture has been back.
//
// While the capture is down no audio comes, so no step runs and no keying
// follows stale audio (the keying thread releases a keyed transmitter). A
// recording that stalls (its stream runs but no step comes, as with a sound
// server that hangs) is told but not reopened: closing such a stream blocks
// until the server's own time-out, half a minute, and would freeze the
// window. It is reopened once it ends, or is back when audio flows again.
//
// Runs on the main thread, driven by the timer it is given.

#include <functional>
#include <string>

#include <cstdint>

#include "engine/AudioSource.h"

class TTimer;

class TCaptureRecovery {
 public:
  using TReport = std::function<void(const std::string& line)>;

  static constexpr unsigned kCheckMs = 1000;
  static constexpr unsigned kMissingDeviceMs = 2000;
  // Checks in a row that find the channel stalled before it is told.
  static constexpr int kStallChecks = 3;

  struct TCapture {
    TAudioSource& Source;
    std::function<std::uint64_t()> Steps;  // steps run so far: they show audio flows
    std::function<bool()> Restart;         // stops the source and starts it again
  };
  // The timer must outlive the recovery; it is the recovery's alone.
  TCaptureRecovery(TCapture capture, TTimer& timer, TReport report);
  ~TCaptureRecovery();
  TCaptureRecovery(const TCaptureRecovery&) = delete;
  TCaptureRecovery& operator=(const TCaptureRecovery&) = delete;

  // Watches the recording start-up began. A named device missing now is told
  // at once and looked for from then on.
  void Start();
  // Records from another device from now on, as the sound settings choose.
  void SwitchDevice(const TAudioDevice& device);
  // Stops watching; shutdown calls it before the capture goes.
  void Stop();

  // True while the capture is not recording fresh audio.
  bool CaptureDown() const { return state_ == TState::Down || state_ == TState::Stalled; }

  // The lines told.
  static std::string LostLine(const TAudioDevice& device, const std::string& reason);
  static std::string BackLine(const TAudioDevice& device);

 private:
  enum class TState { Idle, Recording, Stalled, Down };

  void OnTimer();
  void CheckRecording();
  bool StepsCame();
  void CheckStalled();
  void TryReopen();
  // The capture is back: told when it was down.
  void Recover();
  void Lose(const std::string& reason);
  void Schedule();
  void Tell(const std::string& line);

  TCapture capture_;
  std::uint64_t stepsSeen_ = 0;
  TTimer& timer_;
  TReport report_;
  TState state_ = TState::Idle;
  int stalledChecks_ = 0;
};

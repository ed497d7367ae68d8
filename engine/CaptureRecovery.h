#pragma once
// Keeps the capture recording through the faults of a desktop's sound: a
// device unplugged or a named source removed, a sound server restarted, a
// stream that ends by itself. Once a second it looks at the channel; a
// recording that has ended is reopened at once and then every second, or
// every two seconds while a device chosen by name is missing. Each fault is
// told once, through the report, and so is the return of the capture; the
// same fault is not told again until the capture has been back.
//
// While the capture is down the channel answers "not active", so the sound
// tick does nothing and no keying follows stale audio. A channel that stalls
// (its stream runs but delivers nothing, as with a sound server that hangs)
// is told but not reopened: closing such a stream blocks until the server's
// own time-out, half a minute, and would freeze the window. It is reopened
// once it ends, or is back when audio flows again.
//
// Runs on the UI thread, driven by the timer it is given.

#include <functional>
#include <string>

#include "engine/AudioDevice.h"

class TPortAudioCapture;
class TTimer;

class TCaptureRecovery {
 public:
  using TReport = std::function<void(const std::string& line)>;

  static constexpr unsigned kCheckMs = 1000;
  static constexpr unsigned kMissingDeviceMs = 2000;
  // Checks in a row that find the channel stalled before it is told.
  static constexpr int kStallChecks = 3;

  // The timer must outlive the recovery; it is the recovery's alone.
  TCaptureRecovery(TPortAudioCapture& capture, TTimer& timer, TReport report);
  ~TCaptureRecovery();
  TCaptureRecovery(const TCaptureRecovery&) = delete;
  TCaptureRecovery& operator=(const TCaptureRecovery&) = delete;

  // Watches the channel start-up made (none: nothing to watch). A named
  // device missing now is told at once and looked for from then on.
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
  void CheckStalled();
  void TryReopen();
  // The capture is back: told when it was down.
  void Recover();
  void Lose(const std::string& reason);
  void Schedule();
  void Tell(const std::string& line);

  TPortAudioCapture& capture_;
  TTimer& timer_;
  TReport report_;
  TState state_ = TState::Idle;
  int stalledChecks_ = 0;
};

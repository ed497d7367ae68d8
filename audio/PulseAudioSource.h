#pragma once
// Recording from the sound server (PulseAudio, or PipeWire through its pulse
// service) with libpulse: one mono float32 stream at 44100 Hz from a source
// by name, or from the server's default source.
//
// The stream asks for 10 ms fragments (441 frames) with the latency adjusted
// to them, so that the server hands audio on as often as the VOX steps and
// holds back no more than that, whichever server it is: through ALSA's pulse
// plugin the fragment was PortAudio's period, 20 ms, and PipeWire's pulse
// service ran the stream at that, where PulseAudio still sent in smaller
// pieces.
//
// Blocks go to the handler on libpulse's loop thread ("talmo capture") as the
// server sends them, straight from the stream's buffer: nothing is copied or
// allocated on the way. A recording from a named source ends when that
// source goes or the stream is moved away from it, rather than follow the
// server to another source; any recording ends with the connection to the
// server.
//
// Open, Close, CanRecord, Start and Stop belong to one thread (the window's);
// State and LatencyNs may be asked from any thread.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>

#include "engine/AudioSource.h"

struct pa_threaded_mainloop;
struct pa_context;
struct pa_stream;

class TPulseAudioSource : public TAudioSource {
 public:
  // The fragment the stream asks the server for: one step of the VOX.
  static constexpr std::uint32_t kFragmentFrames = 441;

  TPulseAudioSource() = default;
  ~TPulseAudioSource() override;
  TPulseAudioSource(const TPulseAudioSource&) = delete;
  TPulseAudioSource& operator=(const TPulseAudioSource&) = delete;

  bool Open() override;
  void Close() override;
  // The server answers and has the source (for the default: any source).
  bool CanRecord() override;
  bool Start(TBlockHandler handler, void* context) override;
  void Stop() override;
  TState State() override;
  std::int64_t LatencyNs() const override;

  // Whether a sound server answers now, within the time limit.
  static bool ServerAnswers();

 private:
  // Connects the context, finds the source and starts the stream, with the
  // loop locked; false when any of it fails or takes too long.
  bool ConnectLocked(std::chrono::steady_clock::time_point deadline);
  // With the loop locked: lets the loop run until done() or the deadline.
  template <typename TDone>
  bool WaitLocked(TDone done, std::chrono::steady_clock::time_point deadline);
  void End() { ended_.store(true, std::memory_order_release); }
  bool HasEnded() const { return ended_.load(std::memory_order_acquire); }

  // libpulse's callbacks, on the loop's thread.
  friend struct TPulseCallbacks;

  pa_threaded_mainloop* loop_ = nullptr;
  pa_context* context_ = nullptr;
  pa_stream* stream_ = nullptr;
  TBlockHandler handler_ = nullptr;
  void* handlerContext_ = nullptr;
  // The source recorded by name, and its index on the server; empty for the
  // default source, which the recording follows when the server changes it.
  std::string sourceName_;
  std::uint32_t sourceIndex_ = UINT32_MAX;
  // Set once the stream runs; cleared by Stop.
  std::atomic<bool> running_{false};
  // Set on the loop's thread when the recording ended by itself.
  std::atomic<bool> ended_{false};
  // The source's latency for the stream, as the server last reported it.
  std::atomic<std::int64_t> latencyUs_{0};
};

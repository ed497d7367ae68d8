#pragma once
// Watches one source or sink of the sound server from a thread of its own
// and tells when it has gone. A stream recording from a source that goes
// away is not ended by the server but moved to the default source, where it
// would go on recording another input, and a stream playing to a sink that
// goes is moved to the default sink, which is not the radio; the watch lets
// the stream end instead.
//
// Start and Stop belong to one thread (the window's); Gone may be asked from
// any thread, the audio thread included.

#include <pulse/pulseaudio.h>

#include <atomic>
#include <chrono>
#include <string>

class TAudioDeviceWatch {
 public:
  TAudioDeviceWatch() = default;
  ~TAudioDeviceWatch() { Stop(); }
  TAudioDeviceWatch(const TAudioDeviceWatch&) = delete;
  TAudioDeviceWatch& operator=(const TAudioDeviceWatch&) = delete;

  enum class TKind { kSource, kSink };

  // Connects to the server and finds the source (or sink); false, watching
  // nothing, when the server does not answer within the limit or has no such one.
  bool Start(const std::string& name, std::chrono::milliseconds limit, TKind kind = TKind::kSource);
  void Stop();

  // True once the source has been removed or the server has gone.
  bool Gone() const { return gone_.load(std::memory_order_relaxed); }

 private:
  static void OnState(pa_context* context, void* self);
  static void OnSource(pa_context* context, const pa_source_info* info, int eol, void* self);
  static void OnSink(pa_context* context, const pa_sink_info* info, int eol, void* self);
  static void OnEvent(pa_context* context, pa_subscription_event_type_t type, std::uint32_t index, void* self);
  // With the loop locked: lets the loop run until done() or the deadline.
  template <typename TDone>
  bool WaitLocked(TDone done, std::chrono::steady_clock::time_point deadline);

  pa_threaded_mainloop* loop_ = nullptr;
  pa_context* context_ = nullptr;
  // Written and read on the loop's thread, or with the loop locked.
  std::uint32_t index_ = PA_INVALID_INDEX;
  TKind kind_ = TKind::kSource;
  bool looked_ = false;
  std::atomic<bool> gone_{false};
};

#include "audio/PulseAudioSource.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <thread>

#include "audio/AudioDevicePulse.h"

namespace {
// How long connecting to the server and starting the stream may hold up the
// window; a server that has hung is tried again a second later.
constexpr std::chrono::milliseconds kConnectLimit{1000};
// How long asking whether a server answers may take.
constexpr std::chrono::milliseconds kAskLimit{500};
// How often a bounded wait looks whether the loop has got there.
constexpr std::chrono::milliseconds kWaitStep{2};

bool Ended(pa_context_state_t state) { return state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED; }
bool Ended(pa_stream_state_t state) { return state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED; }

// The client's and the stream's names, as the server's mixer shows them.
constexpr const char* kClientName = "TALMO";
constexpr const char* kStreamName = "VOX input";
}  // namespace

// libpulse's callbacks, on the loop's thread.
struct TPulseCallbacks {
  static void OnContextState(pa_context* context, void* self) {
    if (Ended(pa_context_get_state(context))) static_cast<TPulseAudioSource*>(self)->End();
  }

  static void OnStreamState(pa_stream* stream, void* self) {
    if (Ended(pa_stream_get_state(stream))) static_cast<TPulseAudioSource*>(self)->End();
  }

  // Hands on every fragment the stream holds, in place. A hole (data lost on
  // the server) is skipped. Once the recording has ended, nothing is handed
  // on: it may be another source's audio.
  static void OnRead(pa_stream* stream, std::size_t, void* self) {
    auto* source = static_cast<TPulseAudioSource*>(self);
    while (pa_stream_readable_size(stream) > 0) {
      const void* data = nullptr;
      std::size_t bytes = 0;
      if (pa_stream_peek(stream, &data, &bytes) < 0) {
        source->End();
        return;
      }
      if (bytes == 0) break;
      if (data && !source->HasEnded())
        source->handler_(static_cast<const float*>(data), bytes / sizeof(float), source->handlerContext_);
      pa_stream_drop(stream);
    }
    // The source's latency as the server set it up for this stream (a
    // fragment) or reports it now, whichever is longer, and the way to us.
    // (The stream's whole latency, pa_stream_get_latency, also counts what
    // waits unread, here nothing, from timing that lags the reads: it comes
    // out negative as often as not.)
    if (const pa_timing_info* timing = pa_stream_get_timing_info(stream)) {
      const pa_usec_t latency = std::max(timing->source_usec, timing->configured_source_usec) + timing->transport_usec;
      source->latencyUs_.store(static_cast<std::int64_t>(latency), std::memory_order_relaxed);
    }
  }

  // A named source's recording ends when the server moves it elsewhere.
  static void OnMoved(pa_stream* stream, void* self) {
    auto* source = static_cast<TPulseAudioSource*>(self);
    if (!source->sourceName_.empty() && pa_stream_get_device_index(stream) != source->sourceIndex_) source->End();
  }

  static void OnEvent(pa_context*, pa_subscription_event_type_t type, std::uint32_t index, void* self) {
    auto* source = static_cast<TPulseAudioSource*>(self);
    const bool sourceRemoved = (type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK) == PA_SUBSCRIPTION_EVENT_SOURCE &&
                               (type & PA_SUBSCRIPTION_EVENT_TYPE_MASK) == PA_SUBSCRIPTION_EVENT_REMOVE;
    if (sourceRemoved && index == source->sourceIndex_) source->End();
  }

  static void OnSourceInfo(pa_context*, const pa_source_info* info, int eol, void* found) {
    if (eol == 0 && info) *static_cast<std::uint32_t*>(found) = info->index;
  }
};

TPulseAudioSource::~TPulseAudioSource() { Close(); }

bool TPulseAudioSource::ServerAnswers() { return PulseSources(kAskLimit).has_value(); }

bool TPulseAudioSource::Open() {
  if (loop_) return true;
  loop_ = pa_threaded_mainloop_new();
  if (!loop_) return false;
  pa_threaded_mainloop_set_name(loop_, "talmo capture");
  if (pa_threaded_mainloop_start(loop_) < 0) {
    pa_threaded_mainloop_free(loop_);
    loop_ = nullptr;
    return false;
  }
  return true;
}

void TPulseAudioSource::Close() {
  Stop();
  if (!loop_) return;
  pa_threaded_mainloop_stop(loop_);
  pa_threaded_mainloop_free(loop_);
  loop_ = nullptr;
}

bool TPulseAudioSource::CanRecord() {
  switch (Device().Kind) {
    case TAudioDevice::TKind::Default: {
      const auto sources = PulseSources(kAskLimit);
      return sources && !sources->empty();
    }
    case TAudioDevice::TKind::Pulse: return PulseSourceExists(Device().Name, kAskLimit);
    default: return false;
  }
}

template <typename TDone>
bool TPulseAudioSource::WaitLocked(TDone done, std::chrono::steady_clock::time_point deadline) {
  // The loop's own wait has no time limit: give it the lock in short turns.
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    pa_threaded_mainloop_unlock(loop_);
    std::this_thread::sleep_for(kWaitStep);
    pa_threaded_mainloop_lock(loop_);
  }
  return true;
}

bool TPulseAudioSource::Start(TBlockHandler handler, void* context) {
  if (!loop_ || context_ || !handler) return false;
  const TAudioDevice& device = Device();
  if (device.Kind != TAudioDevice::TKind::Default && device.Kind != TAudioDevice::TKind::Pulse) return false;
  handler_ = handler;
  handlerContext_ = context;
  sourceName_ = device.Kind == TAudioDevice::TKind::Pulse ? device.Name : std::string();
  sourceIndex_ = PA_INVALID_INDEX;
  ended_.store(false, std::memory_order_release);
  latencyUs_.store(0, std::memory_order_relaxed);
  pa_threaded_mainloop_lock(loop_);
  const bool started = ConnectLocked(std::chrono::steady_clock::now() + kConnectLimit);
  pa_threaded_mainloop_unlock(loop_);
  if (!started) Stop();
  return started;
}

bool TPulseAudioSource::ConnectLocked(std::chrono::steady_clock::time_point deadline) {
  context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), kClientName);
  if (!context_) return false;
  pa_context_set_state_callback(context_, &TPulseCallbacks::OnContextState, this);
  pa_context_set_subscribe_callback(context_, &TPulseCallbacks::OnEvent, this);
  // Never start a server of our own: no server means nothing to record.
  if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) return false;
  if (!WaitLocked([&] { return pa_context_get_state(context_) == PA_CONTEXT_READY || HasEnded(); }, deadline) ||
      HasEnded())
    return false;

  const bool named = !sourceName_.empty();
  if (named) {
    // Listening first, then looking: a removal after the look is heard.
    if (pa_operation* o = pa_context_subscribe(context_, PA_SUBSCRIPTION_MASK_SOURCE, nullptr, nullptr))
      pa_operation_unref(o);
    std::uint32_t found = PA_INVALID_INDEX;
    pa_operation* look =
        pa_context_get_source_info_by_name(context_, sourceName_.c_str(), &TPulseCallbacks::OnSourceInfo, &found);
    if (!look) return false;
    const bool looked =
        WaitLocked([&] { return pa_operation_get_state(look) != PA_OPERATION_RUNNING || HasEnded(); }, deadline);
    if (!looked) pa_operation_cancel(look);
    pa_operation_unref(look);
    if (!looked || found == PA_INVALID_INDEX || HasEnded()) return false;
    sourceIndex_ = found;
  }

  const pa_sample_spec format{PA_SAMPLE_FLOAT32LE, static_cast<std::uint32_t>(kSampleRate), 1};
  pa_channel_map map;
  pa_channel_map_init_mono(&map);
  stream_ = pa_stream_new(context_, kStreamName, &format, &map);
  if (!stream_) return false;
  pa_stream_set_state_callback(stream_, &TPulseCallbacks::OnStreamState, this);
  pa_stream_set_read_callback(stream_, &TPulseCallbacks::OnRead, this);
  pa_stream_set_moved_callback(stream_, &TPulseCallbacks::OnMoved, this);
  // Only the fragment matters for a recording: the server sends each one as
  // soon as it is full, and with the latency adjusted it also runs its source
  // (PipeWire: the graph) at that size rather than its own default.
  pa_buffer_attr attr;
  attr.maxlength = static_cast<std::uint32_t>(-1);
  attr.tlength = static_cast<std::uint32_t>(-1);
  attr.prebuf = static_cast<std::uint32_t>(-1);
  attr.minreq = static_cast<std::uint32_t>(-1);
  attr.fragsize = kFragmentFrames * sizeof(float);
  // Timing updates bring the latency that LatencyNs() tells.
  auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_AUTO_TIMING_UPDATE);
  // A named source: killed with it rather than moved to another.
  if (named) flags = static_cast<pa_stream_flags_t>(flags | PA_STREAM_DONT_MOVE);
  if (pa_stream_connect_record(stream_, named ? sourceName_.c_str() : nullptr, &attr, flags) < 0) return false;
  if (!WaitLocked([&] { return pa_stream_get_state(stream_) == PA_STREAM_READY || HasEnded(); }, deadline) ||
      HasEnded())
    return false;
  if (named && pa_stream_get_device_index(stream_) != sourceIndex_) return false;
  running_.store(true, std::memory_order_release);
  return true;
}

void TPulseAudioSource::Stop() {
  running_.store(false, std::memory_order_release);
  if (!loop_ || !context_) return;
  pa_threaded_mainloop_lock(loop_);
  // Neither waits for the server: a server that hangs holds nothing up.
  if (stream_) {
    pa_stream_set_state_callback(stream_, nullptr, nullptr);
    pa_stream_set_read_callback(stream_, nullptr, nullptr);
    pa_stream_set_moved_callback(stream_, nullptr, nullptr);
    pa_stream_disconnect(stream_);
    pa_stream_unref(stream_);
    stream_ = nullptr;
  }
  pa_context_set_state_callback(context_, nullptr, nullptr);
  pa_context_set_subscribe_callback(context_, nullptr, nullptr);
  pa_context_disconnect(context_);
  pa_context_unref(context_);
  context_ = nullptr;
  pa_threaded_mainloop_unlock(loop_);
  handler_ = nullptr;
  latencyUs_.store(0, std::memory_order_relaxed);
}

TAudioSource::TState TPulseAudioSource::State() {
  if (!running_.load(std::memory_order_acquire)) return TState::kStopped;
  return ended_.load(std::memory_order_acquire) ? TState::kEnded : TState::kRunning;
}

std::int64_t TPulseAudioSource::LatencyNs() const {
  if (!running_.load(std::memory_order_acquire)) return 0;
  return latencyUs_.load(std::memory_order_relaxed) * 1000;
}

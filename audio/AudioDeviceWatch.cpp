/*
 * Keeps a threaded libpulse loop running for one source or sink. Start connects, waits for the
 * context to be ready, subscribes to removals of that kind, then looks up the device's index, all
 * while holding the loop's lock, which it hands back to the loop in short turns. After that, the
 * callbacks on the loop's thread set gone_ when that index is removed or the connection ends. Stop
 * detaches the callbacks before it frees anything, and Start calls Stop first, so one watch can be
 * started again.
 */
#include "audio/AudioDeviceWatch.h"

#include <thread>

namespace {
// How often a bounded wait looks whether the loop has got there.
constexpr std::chrono::milliseconds kWaitStep{2};

bool EndedState(pa_context_state_t state) { return state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED; }
}  // namespace

// Must be called with the lock held, and returns with it held. Each time done() is false, the loop
// thread gets the lock for about 2 ms so it can run its callbacks. Returns false once the deadline
// has passed.
template <typename TDone>
bool TAudioDeviceWatch::WaitLocked(TDone done, std::chrono::steady_clock::time_point deadline) {
  // The loop's own wait has no time limit: give it the lock in short turns.
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    pa_threaded_mainloop_unlock(loop_);
    std::this_thread::sleep_for(kWaitStep);
    pa_threaded_mainloop_lock(loop_);
  }
  return true;
}

bool TAudioDeviceWatch::Start(const std::string& name, std::chrono::milliseconds limit, TKind kind) {
  Stop();
  kind_ = kind;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // Resets what the callbacks write, so that nothing from an earlier watch counts.
  gone_ = false;
  index_ = PA_INVALID_INDEX;
  looked_ = false;
  loop_ = pa_threaded_mainloop_new();
  if (!loop_) return false;
  context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "TALMO source watch");
  if (!context_) {
    Stop();
    return false;
  }
  pa_context_set_state_callback(context_, &OnState, this);
  pa_context_set_subscribe_callback(context_, &OnEvent, this);
  if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0 ||
      pa_threaded_mainloop_start(loop_) < 0) {
    Stop();
    return false;
  }

  pa_threaded_mainloop_lock(loop_);
  bool found = WaitLocked(
      [&] {
        const pa_context_state_t state = pa_context_get_state(context_);
        return state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state);
      },
      deadline);
  // Found is false here when the wait timed out or the context ended before becoming ready.
  if (found && pa_context_get_state(context_) == PA_CONTEXT_READY) {
    // Listening first, then looking: a removal after the look is heard.
    const bool sink = kind == TKind::kSink;
    if (pa_operation* o = pa_context_subscribe(context_, sink ? PA_SUBSCRIPTION_MASK_SINK : PA_SUBSCRIPTION_MASK_SOURCE,
                                               nullptr, nullptr))
      pa_operation_unref(o);
    pa_operation* look = sink ? pa_context_get_sink_info_by_name(context_, name.c_str(), &OnSink, this)
                              : pa_context_get_source_info_by_name(context_, name.c_str(), &OnSource, this);
    // Counts as found only if the lookup finished, delivered an index, and neither a removal nor a
    // lost connection has marked it gone meanwhile.
    found = look && WaitLocked([&] { return looked_; }, deadline) && index_ != PA_INVALID_INDEX && !Gone();
    if (look) {
      // An unfinished lookup is cancelled so that OnSource or OnSink is not called later.
      if (!looked_) pa_operation_cancel(look);
      pa_operation_unref(look);
    }
  } else {
    found = false;
  }
  pa_threaded_mainloop_unlock(loop_);
  if (!found) Stop();
  return found;
}

void TAudioDeviceWatch::Stop() {
  if (!loop_) return;
  if (context_) {
    // The callbacks are cleared under the lock before disconnecting, so none of them can run on a
    // watch that is being stopped. The lock is released before the loop is stopped, since stopping
    // waits for the loop's thread to end.
    pa_threaded_mainloop_lock(loop_);
    pa_context_set_state_callback(context_, nullptr, nullptr);
    pa_context_set_subscribe_callback(context_, nullptr, nullptr);
    pa_context_disconnect(context_);
    pa_context_unref(context_);
    context_ = nullptr;
    pa_threaded_mainloop_unlock(loop_);
  }
  pa_threaded_mainloop_stop(loop_);
  pa_threaded_mainloop_free(loop_);
  loop_ = nullptr;
}

// The loop's thread, from here on.

void TAudioDeviceWatch::OnState(pa_context* context, void* self) {
  // A failed or terminated context counts as gone; during Start this also makes its final Gone
  // check fail.
  if (EndedState(pa_context_get_state(context))) static_cast<TAudioDeviceWatch*>(self)->gone_ = true;
}

void TAudioDeviceWatch::OnSource(pa_context*, const pa_source_info* info, int eol, void* self) {
  auto* watch = static_cast<TAudioDeviceWatch*>(self);
  if (eol != 0) {
    watch->looked_ = true;
    return;
  }
  watch->index_ = info->index;
}

void TAudioDeviceWatch::OnSink(pa_context*, const pa_sink_info* info, int eol, void* self) {
  auto* watch = static_cast<TAudioDeviceWatch*>(self);
  if (eol != 0) {
    watch->looked_ = true;
    return;
  }
  watch->index_ = info->index;
}

// Only a removal of the watched kind whose index matches the looked-up one sets gone; the changes
// and additions of other devices are ignored.
void TAudioDeviceWatch::OnEvent(pa_context*, pa_subscription_event_type_t type, std::uint32_t index, void* self) {
  auto* watch = static_cast<TAudioDeviceWatch*>(self);
  const auto facility = watch->kind_ == TKind::kSink ? PA_SUBSCRIPTION_EVENT_SINK : PA_SUBSCRIPTION_EVENT_SOURCE;
  const bool removed = (type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK) == facility &&
                       (type & PA_SUBSCRIPTION_EVENT_TYPE_MASK) == PA_SUBSCRIPTION_EVENT_REMOVE;
  if (removed && index == watch->index_) watch->gone_ = true;
}

/*
 * Asks the sound server one question at a time on the caller's thread. Each call builds a
 * TPulseQuestion with one deadline that covers both connecting and listing; its private main loop
 * is stepped until the list callback reports the end, or until the time is up. A missing server, a
 * failed connection, a failed list or a timeout all yield nullopt.
 */
#include "audio/AudioDevicePulse.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <memory>

namespace {

using TClock = std::chrono::steady_clock;

struct TFreeLoop {
  void operator()(pa_mainloop* loop) const { pa_mainloop_free(loop); }
};
struct TDropContext {
  void operator()(pa_context* context) const {
    pa_context_disconnect(context);
    pa_context_unref(context);
  }
};

struct TSourceList {
  std::vector<TPulseSource> Sources;
  bool Done = false;
  bool Failed = false;
};

// An eol of zero delivers one entry; a positive eol ends the list normally and a negative one ends
// it with an error. A null name or description becomes an empty string.
void OnSource(pa_context*, const pa_source_info* info, int eol, void* data) {
  auto* list = static_cast<TSourceList*>(data);
  if (eol != 0) {
    list->Done = true;
    list->Failed = eol < 0;
    return;
  }
  list->Sources.push_back({info->name ? info->name : "", info->description ? info->description : "",
                           info->monitor_of_sink != PA_INVALID_INDEX});
}

void OnSink(pa_context*, const pa_sink_info* info, int eol, void* data) {
  auto* list = static_cast<TSourceList*>(data);
  if (eol != 0) {
    list->Done = true;
    list->Failed = eol < 0;
    return;
  }
  list->Sources.push_back({info->name ? info->name : "", info->description ? info->description : "", false});
}

// One private main loop, run on the caller's thread only until the deadline.
class TPulseQuestion {
 public:
  explicit TPulseQuestion(std::chrono::milliseconds limit) : deadline_(TClock::now() + limit) {}

  std::optional<std::vector<TPulseSource>> Sources() { return List(false); }
  std::optional<std::vector<TPulseSource>> Sinks() { return List(true); }

 private:
  // A list that has not ended is cancelled, so its callback is never run later on the local list
  // that is about to go.
  std::optional<std::vector<TPulseSource>> List(bool sinks) {
    if (!Connect()) return std::nullopt;
    TSourceList list;
    pa_operation* operation = sinks ? pa_context_get_sink_info_list(context_.get(), &OnSink, &list)
                                    : pa_context_get_source_info_list(context_.get(), &OnSource, &list);
    if (!operation) return std::nullopt;
    while (!list.Done && Step()) {
    }
    if (!list.Done) pa_operation_cancel(operation);
    pa_operation_unref(operation);
    if (!list.Done || list.Failed) return std::nullopt;
    return std::move(list.Sources);
  }

  bool Connect() {
    if (!loop_) return false;
    context_.reset(pa_context_new(pa_mainloop_get_api(loop_.get()), "TALMO"));
    // Never start a server of our own: no server means no sources.
    if (!context_ || pa_context_connect(context_.get(), nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) return false;
    // Steps the loop until the context is ready; it gives up as soon as the state turns failed or
    // terminated or the deadline passes.
    for (;;) {
      const pa_context_state_t state = pa_context_get_state(context_.get());
      if (state == PA_CONTEXT_READY) return true;
      if (!PA_CONTEXT_IS_GOOD(state) || !Step()) return false;
    }
  }

  // Waits for and handles the next events; false once the time is up.
  bool Step() {
    // The timeout for pa_mainloop_prepare is in microseconds and is capped at one second: with
    // 2000 ms left it is 1,000,000, not 2,000,000. An error in preparing, polling or dispatching
    // also ends the waiting.
    const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline_ - TClock::now());
    if (left.count() <= 0) return false;
    const int timeout = int(std::min<std::chrono::microseconds::rep>(left.count(), 1'000'000));
    return pa_mainloop_prepare(loop_.get(), timeout) >= 0 && pa_mainloop_poll(loop_.get()) >= 0 &&
           pa_mainloop_dispatch(loop_.get()) >= 0;
  }

  TClock::time_point deadline_;
  std::unique_ptr<pa_mainloop, TFreeLoop> loop_{pa_mainloop_new()};
  std::unique_ptr<pa_context, TDropContext> context_;  // declared last: goes before the loop
};

}  // namespace

std::optional<std::vector<TPulseSource>> PulseSources(std::chrono::milliseconds limit) {
  return TPulseQuestion(limit).Sources();
}

std::optional<std::vector<TPulseSource>> PulseSinks(std::chrono::milliseconds limit) {
  return TPulseQuestion(limit).Sinks();
}

bool PulseSourceExists(const std::string& name, std::chrono::milliseconds limit) {
  const auto sources = PulseSources(limit);
  return sources &&
         std::any_of(sources->begin(), sources->end(), [&](const TPulseSource& s) { return s.Name == name; });
}

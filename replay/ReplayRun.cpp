#include "replay/ReplayRun.h"

#include <algorithm>
#include <memory>

#include "engine/PortAudioCapture.h"
#include "engine/VoxCore.h"
#include "platform/SimulatedClock.h"
#include "ptt/NoOutput.h"
#include "replay/RecordingInput.h"

namespace {

constexpr std::size_t kFramesPerTick = TPortAudioCapture::kSampleRate / 100;  // 441: 10 ms

class TTraceListener final : public TVoxListener {
 public:
  void LevelMeasured(std::int32_t level) override { lastLevel = level; }
  void Event(TVoxEvent event, const std::string&) override {
    if (event == TVoxEvent::kTimedOut) timedOut = true;
  }
  std::int32_t lastLevel = 0;
  bool timedOut = false;
};

}  // namespace

TTickTrace RunReplay(TRecording recording, const TReplayRunSettings& settings) {
  TSimulatedClock clock;  // before every timer of the core
  auto owned = std::make_unique<TRecordingInput>(std::move(recording));
  TRecordingInput& feed = *owned;
  TPortAudioCapture capture(std::move(owned));
  TNoOutput output;  // replays key nothing: the trace reads the core's keying state
  TTraceListener listener;
  TVoxCore vox(capture, output, listener);

  capture.BASS_Init(-1, TPortAudioCapture::kSampleRate, 0, nullptr, nullptr);
  capture.BASS_RecordInit(-1);
  vox.RecordChannel = capture.BASS_RecordStart(TPortAudioCapture::kSampleRate, 1, 0, &RecordProc, nullptr);
  vox.Threshold = settings.threshold;
  vox.HangTimeMs = settings.hangTimeMs;
  vox.Timeout.LimitSeconds = settings.timeOutS;
  // As the live program after its start-up: idle, the hang timer stopped.
  vox.TimerLED.SetEnabled(false);
  vox.TimerLED.SetInterval(settings.hangTimeMs);

  TTickTrace trace;
  // Room for the ticks the header promises, up to an hour's: a header may
  // claim far more than the file holds, and the trace grows as needed.
  constexpr std::size_t kMostTicksReserved = 60 * 60 * 100;
  trace.Reserve(std::min(feed.Recording().ExpectedSamples() / kFramesPerTick + 1, kMostTicksReserved));
  while (feed.DeliverBlock(kFramesPerTick) > 0) {
    listener.timedOut = false;
    clock.Advance(TVoxCore::kSoundTickMs);
    trace.Add({clock.Now() / 1000.0, listener.lastLevel, settings.threshold, vox.TxActive,
               listener.timedOut || vox.LockedOut()});
  }
  capture.BASS_Free();
  return trace;
}

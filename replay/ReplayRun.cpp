#include "replay/ReplayRun.h"

#include <cmath>

#include "engine/LevelMeter.h"
#include "engine/VoxCore.h"
#include "replay/RecordingInput.h"

namespace {
// The spectrum entries the level reads: the window's bin step.
constexpr int kBinStep = 2;

void FeedCore(const float* samples, std::size_t count, void* core) {
  static_cast<TVoxCore*>(core)->TakeSamples(samples, count);
}

}  // namespace

// The same steps as the live program, on the file's samples: one step for
// every 441 of them, each at its own sample time. A tail shorter than a step
// makes no step, as it would make none live.
TTickTrace RunReplay(TRecording recording, const TReplayRunSettings& settings) {
  TRecordingInput feed(std::move(recording));
  TVoxCore vox;
  vox.SetThreshold(settings.Threshold);
  vox.SetHangTimeMs(settings.HangTimeMs);
  vox.SetTimeoutSeconds(settings.TimeOutS);
  vox.SetDetector(settings.Detector);
  vox.SetMarginDb(settings.MarginDb);
  const bool speech = settings.Detector == TDetector::kSpeech;

  TTickTrace trace;
  if (speech) trace.SetSpeechMargin(settings.MarginDb);
  // Room for the steps the header promises, up to an hour's: a header may
  // claim far more than the file holds, and the trace grows as needed.
  constexpr std::size_t kMostStepsReserved = 60 * 60 * 100;
  trace.Reserve(std::min(feed.Recording().ExpectedSamples() / TVoxCore::kStepSamples + 1, kMostStepsReserved));
  feed.Open();
  vox.StartRecording();
  feed.Start(&FeedCore, &vox);
  std::uint64_t steps = 0;
  while (feed.DeliverBlock(TVoxCore::kStepSamples) > 0) {
    if (vox.Steps() == steps) continue;
    steps = vox.Steps();
    bool timedOut = false;
    TVoxCore::TStepEvent event;
    while (vox.NextEvent(event)) timedOut = timedOut || event.Event == TVoxEvent::kTimedOut;
    // The step's own level, from its spectrum as the core's level reads it.
    TFFTBlock spectrum{};
    vox.TakeSpectrum(spectrum);
    const double timeS = double(steps) * TVoxCore::kStepMs / 1000.0;
    const bool timeOut = timedOut || vox.LockedOut();
    const double bandDb = vox.BandDb();
    const double floorDb = vox.FloorDb();
    if (speech) {
      // What the speech detector compares with its margin: the band over the floor.
      const int aboveDb = int(std::lround(bandDb - floorDb));
      trace.Add({timeS, aboveDb, settings.MarginDb, vox.Keyed(), timeOut, aboveDb, bandDb, floorDb});
    } else {
      trace.Add({timeS, vox.Level(), settings.Threshold, vox.Keyed(), timeOut, TickLevel(spectrum, kBinStep), bandDb,
                 floorDb});
    }
  }
  feed.Close();
  return trace;
}

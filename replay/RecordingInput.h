#pragma once
// Plays a recording into the capture layer in place of the sound card. Nothing
// runs by itself: each DeliverBlock hands the next samples to the block handler
// on the caller's thread, so a replay decides how much audio lies between two
// ticks of its simulated clock and runs as fast as the machine can.

#include <cstddef>
#include <vector>

#include "engine/AudioInput.h"
#include "replay/Recording.h"

class TRecordingInput : public TAudioInput {
 public:
  explicit TRecordingInput(TRecording recording);

  bool Initialize() override;
  void Terminate() override;
  // Only the recording's own rate: it has been converted to it already.
  bool CanRecord(double sampleRate) override;
  bool Start(double sampleRate, TBlockHandler handler, void* context) override;
  // From Start until a DeliverBlock finds the recording used up or the handler
  // asks to stop, so the tick after the last block still sees a running channel.
  bool IsRunning() override { return running_; }
  void Stop() override;

  // Calls the block handler once with up to frames of the next samples and
  // answers how many it got: fewer only for the last block, 0 when nothing is
  // left or no recording runs. Throws EReplayInput when the file fails.
  std::size_t DeliverBlock(std::size_t frames);

  const TRecording& Recording() const { return recording_; }
  // Samples handed to the block handler so far.
  std::size_t Delivered() const { return delivered_; }
  bool AtEnd() const { return atEnd_; }

 private:
  TRecording recording_;
  std::vector<float> block_;
  bool initialized_ = false;
  bool running_ = false;
  bool atEnd_ = false;
  std::size_t delivered_ = 0;
  TBlockHandler handler_ = nullptr;
  void* context_ = nullptr;
};

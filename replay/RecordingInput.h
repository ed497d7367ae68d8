#pragma once
// Plays a recording as an audio source, in place of the sound card. Nothing
// runs by itself: each DeliverBlock hands the next samples to the block
// handler on the caller's thread, so a replay runs as fast as the machine can.

#include <cstddef>
#include <vector>

#include "engine/AudioSource.h"
#include "replay/Recording.h"

class TRecordingInput : public TAudioSource {
 public:
  explicit TRecordingInput(TRecording recording);

  bool Open() override;
  void Close() override;
  // The recording has been converted to the program's rate already.
  bool CanRecord() override { return opened_; }
  bool Start(TBlockHandler handler, void* context) override;
  void Stop() override;
  // Running from Start until a DeliverBlock finds the recording used up.
  TState State() override;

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
  bool opened_ = false;
  bool running_ = false;
  bool atEnd_ = false;
  std::size_t delivered_ = 0;
  TBlockHandler handler_ = nullptr;
  void* context_ = nullptr;
};

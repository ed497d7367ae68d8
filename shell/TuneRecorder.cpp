/*
 * Records one take from a TAudioSource into a buffer sized before starting. TakeBlock runs on the
 * source's thread and copies into the buffer. It then publishes the new count with a release
 * store, which Recorded reads with acquire. Start must succeed before Recording can answer true.
 * Finish, or destruction, stops and closes the source, and Finish hands over the samples trimmed
 * to the count.
 */
#include "shell/TuneRecorder.h"

#include <algorithm>

TTuneRecorder::TTuneRecorder(std::unique_ptr<TAudioSource> source, std::size_t capacity)
    : source_(std::move(source)), samples_(capacity, 0.0f) {}

TTuneRecorder::~TTuneRecorder() { Close(); }

std::string TTuneRecorder::Start() {
  if (!source_) return "There is no sound device to record from.";
  if (!source_->Open()) return "The sound system cannot be started.";
  if (!source_->CanRecord())
    return "The sound device cannot record " + std::to_string(int(TAudioSource::kSampleRate)) + " Hz mono.";
  // this is the user data handed back to TakeBlock.
  if (!source_->Start(&TakeBlock, this)) return "The sound device does not start recording.";
  started_ = true;
  return {};
}

bool TTuneRecorder::Recording() const {
  // Before a successful Start, or after Close, this is false.
  return started_ && Recorded() < Capacity() && source_->State() == TAudioSource::TState::kRunning;
}

std::vector<float> TTuneRecorder::Finish() {
  Close();
  // The source is stopped: nothing writes any more.
  samples_.resize(Recorded());
  return std::move(samples_);
}

void TTuneRecorder::Close() {
  // Without a source there is nothing to stop.
  if (!source_) return;
  source_->Stop();
  source_->Close();
  started_ = false;
}

// Runs on the source's thread; once the take is full, the rest is not kept.
void TTuneRecorder::TakeBlock(const float* samples, std::size_t count, void* self) {
  auto& recorder = *static_cast<TTuneRecorder*>(self);
  const std::size_t done = recorder.recorded_.load(std::memory_order_relaxed);
  // Blocks past the end are clipped. For example, with capacity 100, 90 done and 32 arriving, only
  // 10 are kept, and later blocks keep 0.
  const std::size_t take = std::min(count, recorder.samples_.size() - done);
  std::copy_n(samples, take, recorder.samples_.begin() + std::ptrdiff_t(done));
  // The release store makes the copied samples visible before the count that covers them.
  recorder.recorded_.store(done + take, std::memory_order_release);
}

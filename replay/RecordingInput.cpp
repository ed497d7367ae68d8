/*
 * Hands a recording to a block handler one block per DeliverBlock call, tracking opened, running
 * and ended flags; Start refuses once the end is reached, so a used-up recording never restarts.
 */
#include "replay/RecordingInput.h"

TRecordingInput::TRecordingInput(TRecording recording) : recording_(std::move(recording)) {}

bool TRecordingInput::Open() {
  opened_ = true;
  return true;
}

void TRecordingInput::Close() {
  Stop();
  opened_ = false;
}

bool TRecordingInput::Start(TBlockHandler handler, void* context) {
  if (!opened_ || running_ || atEnd_ || !handler) return false;
  handler_ = handler;
  context_ = context;
  running_ = true;
  return true;
}

void TRecordingInput::Stop() {
  running_ = false;
  handler_ = nullptr;
  context_ = nullptr;
}

TAudioSource::TState TRecordingInput::State() {
  if (running_) return TState::kRunning;
  return atEnd_ ? TState::kEnded : TState::kStopped;
}

std::size_t TRecordingInput::DeliverBlock(std::size_t frames) {
  if (!running_ || frames == 0) return 0;
  // The buffer only grows, so later smaller blocks reuse it without reallocating.
  if (block_.size() < frames) block_.resize(frames);
  const std::size_t got = recording_.Read(block_.data(), frames);
  // Stop clears running, so State answers kEnded from here on.
  if (got == 0) {
    atEnd_ = true;
    Stop();
    return 0;
  }
  delivered_ += got;
  handler_(block_.data(), got, context_);
  return got;
}

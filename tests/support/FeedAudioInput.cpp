/*
 * Stands in for a sound device whose script decides whether Initialize and Start succeed, counting
 * each attempt. Start needs a successful Initialize and stores the handler. Feed then pushes
 * sample blocks into that handler synchronously, on the caller's thread. Terminate calls Stop
 * first, so no stream stays running after termination.
 */
#include "FeedAudioInput.h"

#include <algorithm>

bool TFeedAudioInput::Initialize() {
  if (!initialized_ && script_.initializeWorks) {
    initialized_ = true;
    ++initializeCount_;
  }
  return initialized_;
}

void TFeedAudioInput::Terminate() {
  Stop();
  // Counts only terminations of an initialized input, so a repeated Terminate counts once.
  if (initialized_) ++terminateCount_;
  initialized_ = false;
}

bool TFeedAudioInput::CanRecord(double) { return initialized_ && script_.canRecord; }

bool TFeedAudioInput::Start(double sampleRate, TBlockHandler handler, void* context) {
  if (!initialized_ || running_) return false;
  // The attempt is counted before the script is consulted, so a refused Start still shows in
  // StartCount.
  ++startCount_;
  if (!script_.startWorks) return false;
  sampleRate_ = sampleRate;
  handler_ = handler;
  context_ = context;
  running_ = true;
  return true;
}

void TFeedAudioInput::Stop() {
  running_ = false;
  handler_ = nullptr;
}

std::size_t TFeedAudioInput::Feed(std::span<const float> samples, std::size_t blockSize) {
  std::size_t delivered = 0;
  while (running_ && handler_ && delivered < samples.size()) {
    // 600 samples with blockSize 256 arrive as blocks of 256, 256 and 88.
    const std::size_t count = std::min(blockSize, samples.size() - delivered);
    const bool goOn = handler_(samples.data() + delivered, count, context_);
    delivered += count;
    // A handler answering false still has its block counted as delivered, then the loop ends.
    if (!goOn) running_ = false;
  }
  return delivered;
}

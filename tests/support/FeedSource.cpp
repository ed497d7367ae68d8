/*
 * Stands in for an audio source whose script decides whether Open and Start succeed, counting each
 * attempt. Feed pushes blocks synchronously into the handler stored by Start. State is derived
 * from two flags: Vanish sets ended_ while running_ stays set, so State reports kEnded until Stop
 * or a new Start clears it. Sine builds test signals at the source's own sample rate.
 */
#include "support/FeedSource.h"

#include <algorithm>
#include <cmath>
#include <numbers>

bool TFeedSource::Open() {
  if (!opened_ && script_.OpenWorks) {
    opened_ = true;
    ++openCount_;
  }
  return opened_;
}

void TFeedSource::Close() {
  Stop();
  if (opened_) ++closeCount_;
  opened_ = false;
}

bool TFeedSource::Start(TBlockHandler handler, void* context) {
  if (!opened_ || running_) return false;
  ++startCount_;
  if (!script_.StartWorks) return false;
  handler_ = handler;
  context_ = context;
  running_ = true;
  // A Start after Vanish clears the ended flag, so the new stream reports kRunning.
  ended_ = false;
  return true;
}

void TFeedSource::Stop() {
  running_ = false;
  // Clearing ended_ here makes State answer kStopped, not kEnded, after a stop.
  ended_ = false;
  handler_ = nullptr;
}

TAudioSource::TState TFeedSource::State() {
  if (!running_) return TState::kStopped;
  return ended_ ? TState::kEnded : TState::kRunning;
}

std::size_t TFeedSource::Feed(std::span<const float> samples, std::size_t blockSize) {
  std::size_t delivered = 0;
  // The handler's answer is not read; only Stop or Vanish, even from inside the handler, halts a
  // feed part-way.
  while (running_ && !ended_ && handler_ && delivered < samples.size()) {
    const std::size_t count = std::min(blockSize, samples.size() - delivered);
    handler_(samples.data() + delivered, count, context_);
    delivered += count;
  }
  return delivered;
}

std::size_t TFeedSource::FeedSilence(std::size_t count, std::size_t blockSize) {
  const std::vector<float> zeros(count, 0.0f);
  return Feed(zeros, blockSize);
}

// A frequency of a quarter of kSampleRate gives 0, amplitude, about 0, minus amplitude, and so on.
std::vector<float> Sine(double hz, float amplitude, std::size_t n) {
  std::vector<float> samples(n);
  for (std::size_t i = 0; i < n; ++i)
    samples[i] = amplitude * float(std::sin(2.0 * std::numbers::pi * hz * double(i) / TAudioSource::kSampleRate));
  return samples;
}

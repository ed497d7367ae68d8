#include "replay/RecordingInput.h"

TRecordingInput::TRecordingInput(TRecording recording) : recording_(std::move(recording)) {}

bool TRecordingInput::Initialize() {
  initialized_ = true;
  return true;
}

void TRecordingInput::Terminate() {
  Stop();
  initialized_ = false;
}

bool TRecordingInput::CanRecord(double sampleRate) {
  return initialized_ && sampleRate == TRecording::kSampleRate;
}

bool TRecordingInput::Start(double sampleRate, TBlockHandler handler, void* context) {
  if (!CanRecord(sampleRate) || running_ || atEnd_ || !handler) return false;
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

std::size_t TRecordingInput::DeliverBlock(std::size_t frames) {
  if (!running_ || frames == 0) return 0;
  if (block_.size() < frames) block_.resize(frames);
  const std::size_t got = recording_.Read(block_.data(), frames);
  if (got == 0) {
    atEnd_ = true;
    Stop();
    return 0;
  }
  delivered_ += got;
  if (!handler_(block_.data(), got, context_)) Stop();
  return got;
}

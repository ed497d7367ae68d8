#pragma once
// One take from an audio input into memory set aside beforehand: the input's
// thread only copies and publishes how far it got, so it never allocates,
// locks or waits. The take ends when the memory is full, when the input stops
// by itself, or when Finish is called.

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine/AudioInput.h"

class TTuneRecorder {
 public:
  TTuneRecorder(std::unique_ptr<TAudioInput> Input, std::size_t Capacity);
  ~TTuneRecorder();
  TTuneRecorder(const TTuneRecorder&) = delete;
  TTuneRecorder& operator=(const TTuneRecorder&) = delete;

  // Brings the input up and starts it at SampleRate, one channel; answers what
  // went wrong in the user's words, or nothing when the take is running.
  std::string Start(double SampleRate);
  // Samples in the take so far.
  std::size_t Recorded() const { return FRecorded.load(std::memory_order_acquire); }
  std::size_t Capacity() const { return FSamples.size(); }
  // False once the take is full or the input has stopped.
  bool Recording() const;
  // Stops and shuts the input down, and hands over the take.
  std::vector<float> Finish();

 private:
  static bool OnBlock(const float* Samples, std::size_t Count, void* Self);
  void Close();

  std::unique_ptr<TAudioInput> FInput;
  std::vector<float> FSamples;
  // Written only by the input's thread (release); the take up to here is complete.
  std::atomic<std::size_t> FRecorded{0};
  bool FStarted = false;
};

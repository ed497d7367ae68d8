#pragma once
// One take from an audio source into memory set aside beforehand: the
// source's thread only copies and publishes how far it got, so it never
// allocates, locks or waits. The take ends when the memory is full, when the
// source stops by itself, or when Finish is called.

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine/AudioSource.h"

class TTuneRecorder {
 public:
  TTuneRecorder(std::unique_ptr<TAudioSource> source, std::size_t capacity);
  ~TTuneRecorder();
  TTuneRecorder(const TTuneRecorder&) = delete;
  TTuneRecorder& operator=(const TTuneRecorder&) = delete;

  // Brings the source up and starts it; answers what went wrong in the
  // user's words, or nothing when the take is running.
  std::string Start();
  // Samples in the take so far.
  std::size_t Recorded() const { return recorded_.load(std::memory_order_acquire); }
  std::size_t Capacity() const { return samples_.size(); }
  // False once the take is full or the source has stopped.
  bool Recording() const;
  // Stops and shuts the source down, and hands over the take.
  std::vector<float> Finish();

 private:
  static void TakeBlock(const float* samples, std::size_t count, void* self);
  void Close();

  std::unique_ptr<TAudioSource> source_;
  std::vector<float> samples_;
  // Written only by the source's thread (release); the take up to here is complete.
  std::atomic<std::size_t> recorded_{0};
  bool started_ = false;
};

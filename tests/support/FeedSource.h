#pragma once
// An audio source that delivers known samples when a test says so, on the
// test's own thread, through the same block handler as the sound card.

#include <cstddef>
#include <span>
#include <vector>

#include "engine/AudioSource.h"

class TFeedSource : public TAudioSource {
 public:
  struct TScript {
    bool OpenWorks = true;
    bool CanRecord = true;
    bool StartWorks = true;
  };
  TFeedSource() = default;
  explicit TFeedSource(TScript script) : script_(script) {}

  bool Open() override;
  void Close() override;
  bool CanRecord() override { return opened_ && script_.CanRecord; }
  bool Start(TBlockHandler handler, void* context) override;
  void Stop() override;
  TState State() override;

  // Delivers the samples in blocks of blockSize, as a sound card would.
  // Answers how many samples were delivered (none while not running).
  std::size_t Feed(std::span<const float> samples, std::size_t blockSize = 256);
  // The same number of zeros.
  std::size_t FeedSilence(std::size_t count, std::size_t blockSize = 256);
  // The device goes away: the stream ends without anyone stopping it.
  void Vanish() { ended_ = true; }
  // Whether the device is there for the next Start (a device unplugged or back).
  void SetStartWorks(bool works) { script_.StartWorks = works; }

  int StartCount() const { return startCount_; }
  bool Opened() const { return opened_; }
  int OpenCount() const { return openCount_; }
  int CloseCount() const { return closeCount_; }

 private:
  TScript script_;
  bool opened_ = false;
  bool running_ = false;
  bool ended_ = false;
  int openCount_ = 0;
  int closeCount_ = 0;
  int startCount_ = 0;
  TBlockHandler handler_ = nullptr;
  void* context_ = nullptr;
};

// n samples of a sine at hz, peak amplitude, from sample 0.
std::vector<float> Sine(double hz, float amplitude, std::size_t n);

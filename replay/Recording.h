#pragma once
// A sound file read as the capture layer would record it: one channel of
// float samples at 44100 Hz. Whatever libsndfile reads (WAV, FLAC, Ogg, ...)
// at whatever rate is streamed from the file, its channels averaged and its
// rate converted by libsamplerate, so even hours of audio take little memory.
// A take already in memory (recorded from the sound card for tuning) reads
// the same way, so everything that runs a recording runs it too.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TRecording {
 public:
  static constexpr int kSampleRate = 44100;

  // Opens the file; throws EReplayInput with the reason in words when it is
  // missing, unreadable, no audio, empty or at a rate that cannot be converted.
  explicit TRecording(const std::string& path);
  // Samples at kSampleRate, one channel, shared rather than copied so the same
  // take can run again and again; name stands in for the path.
  TRecording(const std::string& name, std::shared_ptr<const std::vector<float>> samples);
  ~TRecording();
  TRecording(TRecording&&) noexcept;
  TRecording& operator=(TRecording&&) noexcept;

  const std::string& Path() const;
  int SourceRate() const;
  int SourceChannels() const;
  // The frames the file holds (the header's count, where that is more, cut
  // to what is there).
  std::int64_t SourceFrames() const;
  double DurationSeconds() const;
  // The frames the header claims: more than SourceFrames for a file cut short
  // or a header that lies (libsndfile keeps to what is there).
  std::int64_t ClaimedFrames() const;
  double ClaimedSeconds() const;
  // How many samples Read delivers in all, give or take the converter's rounding.
  std::size_t ExpectedSamples() const;

  // Writes up to count of the next samples to out and answers how many; fewer
  // than asked only at the end, 0 once it is reached. Throws EReplayInput when
  // the file fails part way.
  std::size_t Read(float* out, std::size_t count);

 private:
  struct TSource;
  std::unique_ptr<TSource> source_;
};

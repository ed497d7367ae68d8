/*
 * Builds audio fixtures and measures what a recording yields. WriteSoundFile renders tone bursts
 * into an interleaved float buffer of silence and writes it through libsndfile in the shape's
 * format, rate and channel count. ReadAll drains a TRecording block by block. Rms takes the level
 * of a time window of those samples at TRecording::kSampleRate.
 */
#include "SoundFiles.h"

#include <cmath>
#include <numbers>
#include <stdexcept>

#include "replay/Recording.h"

std::string WriteSoundFile(const std::string& path, const TSoundFileShape& shape,
                           const std::vector<TToneBurst>& bursts) {
  // Rounded to whole frames, so 1.0 s at 44100 Hz gives 44100 frames.
  const auto frames = std::size_t(std::llround(shape.DurationS * shape.Rate));
  std::vector<float> interleaved(frames * std::size_t(shape.Channels), 0.0f);
  for (const TToneBurst& burst : bursts) {
    // The end is clamped to the file length, so a burst with EndS 1.2 in a 1 s file at 44100 Hz
    // stops at frame 44100. A start at or past the end writes nothing.
    const auto first = std::size_t(std::llround(burst.StartS * shape.Rate));
    const auto last = std::min(frames, std::size_t(std::llround(burst.EndS * shape.Rate)));
    for (std::size_t n = first; n < last; ++n) {
      // The phase comes from the absolute frame index, as if the tone began at time zero.
      // Overlapping bursts add, so a sum can exceed either amplitude.
      const auto value =
          float(burst.Amplitude * std::sin(2 * std::numbers::pi * burst.FrequencyHz * double(n) / shape.Rate));
      for (int c = 0; c < shape.Channels; ++c)
        if (burst.Channel < 0 || burst.Channel == c)
          interleaved[n * std::size_t(shape.Channels) + std::size_t(c)] += value;
    }
  }
  SF_INFO info{};
  info.samplerate = shape.Rate;
  info.channels = shape.Channels;
  info.format = shape.Format;
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!file) throw std::runtime_error("cannot write " + path + ": " + sf_strerror(nullptr));
  // Vorbis takes a quality instead of a bit depth; the default is rough on short tones.
  double quality = 0.9;
  sf_command(file, SFC_SET_VBR_ENCODING_QUALITY, &quality, sizeof quality);
  // Counts whole frames; libsndfile reads frames times channels floats from the buffer.
  sf_writef_float(file, interleaved.data(), sf_count_t(frames));
  sf_close(file);
  return path;
}

std::vector<float> ReadAll(TRecording& recording, std::size_t blockSize) {
  std::vector<float> samples;
  std::vector<float> block(blockSize);
  // Repeats until Read answers 0, keeping only the first got floats of each block.
  while (const std::size_t got = recording.Read(block.data(), block.size()))
    samples.insert(samples.end(), block.begin(), block.begin() + std::ptrdiff_t(got));
  return samples;
}

double Rms(const std::vector<float>& samples, double fromS, double toS) {
  // Both bounds are truncated to sample indices, so 0.5 s to 1.0 s at 44100 Hz covers samples
  // 22050 to 44099. An empty window, or one starting past the end, answers -1, which no real RMS
  // can be.
  const auto first = std::size_t(fromS * TRecording::kSampleRate);
  const auto last = std::min(samples.size(), std::size_t(toS * TRecording::kSampleRate));
  if (last <= first) return -1;
  double sum = 0;
  for (std::size_t n = first; n < last; ++n) sum += double(samples[n]) * samples[n];
  return std::sqrt(sum / double(last - first));
}

/*
 * Tests TRecording, which opens a sound file, or takes a shared buffer of samples, and hands it
 * out through Read as mono float samples at 44100 Hz. Each test writes a file into its scratch
 * folder with WriteSoundFile, opens it, checks the rate, channels, frames and duration it reports,
 * then drains it with ReadAll. Rms over time windows then shows where the tone bursts landed. The
 * failure tests check the exact text of the EReplayInput that the constructor throws.
 */
#include "replay/Recording.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>

#include "SoundFiles.h"
#include "replay/ReplayError.h"
#include "support/ScratchFolder.h"

namespace {

using testing::HasSubstr;
using testing::StartsWith;

// This is 1/√2, so a burst of amplitude a should measure a·kSineRms: 0.25 gives about 0.177.
constexpr double kSineRms = 0.70710678;  // of a sine with amplitude 1

class RecordingTest : public testing::Test {
 protected:
  // gtest builds a new fixture for each test, so every test writes its files into a folder of its
  // own.
  TScratchFolder folder_;
};

// At the output rate no conversion happens: 2 s × 44100 = 88200 frames, and ExpectedSamples equals
// SourceFrames.
TEST_F(RecordingTest, MonoFileAtOurRateArrivesSampleForSample) {
  const std::string path = WriteSoundFile(folder_ / "mono.wav", {.DurationS = 2.0}, {{0.5, 1.5, 0.25}});
  TRecording recording(path);
  EXPECT_EQ(recording.Path(), path);
  EXPECT_EQ(recording.SourceRate(), 44100);
  EXPECT_EQ(recording.SourceChannels(), 1);
  EXPECT_EQ(recording.SourceFrames(), 88200);
  EXPECT_DOUBLE_EQ(recording.DurationSeconds(), 2.0);
  EXPECT_EQ(recording.ExpectedSamples(), 88200u);

  // Reads in blocks of 441 samples, one 10 ms step at 44100 Hz.
  const std::vector<float> samples = ReadAll(recording, 441);
  ASSERT_EQ(samples.size(), 88200u);
  // Float WAV at 44100 Hz is neither converted nor rescaled.
  EXPECT_FLOAT_EQ(samples[22050 + 10], float(0.25 * std::sin(2 * M_PI * 1000 * (22050 + 10) / 44100.0)));
  // The silent margins must be exactly 0, not merely near it, because the samples pass through
  // unchanged.
  EXPECT_EQ(Rms(samples, 0.0, 0.5), 0.0);
  EXPECT_NEAR(Rms(samples, 0.5, 1.5), 0.25 * kSineRms, 1e-4);
  EXPECT_EQ(Rms(samples, 1.5, 2.0), 0.0);
  float more[16];
  // Once drained, a further Read returns 0 rather than failing.
  EXPECT_EQ(recording.Read(more, 16), 0u);
}

// ExpectedSamples is counted at the output rate: 3 s × 44100 = 132300, not 3 × 48000 = 144000.
TEST_F(RecordingTest, StereoAt48kIsAveragedAndConvertedWithItsTimingKept) {
  // Tone on the left only: the mono mix carries half its amplitude.
  const std::string path = WriteSoundFile(folder_ / "stereo.wav", {.Rate = 48000, .Channels = 2, .DurationS = 3.0},
                                          {{1.0, 2.0, 0.8, 1000, 0}});
  TRecording recording(path);
  EXPECT_EQ(recording.SourceRate(), 48000);
  EXPECT_EQ(recording.SourceChannels(), 2);
  EXPECT_EQ(recording.ExpectedSamples(), 132300u);

  const std::vector<float> samples = ReadAll(recording, 441);
  // The two-sample tolerance lets the converted count differ slightly from the expected one.
  EXPECT_NEAR(double(samples.size()), 132300.0, 2.0);
  // The left channel's 0.8 averaged with the silent right gives 0.4. The window stays 20 ms inside
  // the burst so that its edges are left out.
  EXPECT_NEAR(Rms(samples, 1.02, 1.98), 0.4 * kSineRms, 0.002);
  // The burst begins and ends where it did at 48 kHz.
  EXPECT_LT(Rms(samples, 0.2, 0.99), 1e-3);
  EXPECT_LT(Rms(samples, 2.01, 2.8), 1e-3);
  // This 20 ms window straddles the onset at 1.0 s, half silence and half tone. The mean square
  // halves, so the RMS is scaled by √0.5.
  EXPECT_NEAR(Rms(samples, 0.99, 1.01), 0.4 * kSineRms * std::sqrt(0.5), 0.02);
}

// One recording is read in 441-sample blocks. The other is read with a single request of 1048576
// samples, more than the whole converted second. Every 97th sample must agree within 1e-6.
TEST_F(RecordingTest, ConvertedSamplesDoNotDependOnTheReadSize) {
  const std::string path =
      WriteSoundFile(folder_ / "steady.wav", {.Rate = 32000, .DurationS = 1.0}, {{0.1, 0.9, 0.5, 440}});
  TRecording small(path);
  TRecording large(path);
  const std::vector<float> inTicks = ReadAll(small, 441);
  const std::vector<float> inOne = ReadAll(large, 1 << 20);
  ASSERT_EQ(inTicks.size(), inOne.size());
  for (std::size_t n = 0; n < inOne.size(); n += 97) ASSERT_NEAR(inTicks[n], inOne[n], 1e-6) << "sample " << n;
}

// Name serves both as the file name and as the test's suffix. Ogg Vorbis is lossy, so it gets a
// tolerance of 0.02 against 0.002 for the others.
struct TFormatCase {
  const char* Name;
  TSoundFileShape Shape;
  double RmsTolerance;
};

class RecordingFormatTest : public RecordingTest, public testing::WithParamInterface<TFormatCase> {};

// Each format spans a different rate and channel count, yet every one must come out at 44100 Hz.
// Two seconds gives 88200 ± 3 samples.
TEST_P(RecordingFormatTest, ReadsTheBurstAtItsLevel) {
  const TFormatCase& format = GetParam();
  const std::string path = WriteSoundFile(folder_ / format.Name, format.Shape, {{0.5, 1.5, 0.5, 800}});
  TRecording recording(path);
  EXPECT_EQ(recording.SourceRate(), format.Shape.Rate);
  EXPECT_EQ(recording.SourceChannels(), format.Shape.Channels);
  EXPECT_NEAR(recording.DurationSeconds(), 2.0, 0.001);

  const std::vector<float> samples = ReadAll(recording, 441);
  EXPECT_NEAR(double(samples.size()), 88200.0, 3.0);
  // The windows sit 50 ms inside the burst from 0.5 s to 1.5 s, away from its edges.
  EXPECT_NEAR(Rms(samples, 0.55, 1.45), 0.5 * kSineRms, format.RmsTolerance);
  EXPECT_LT(Rms(samples, 0.1, 0.45), 0.005);
  EXPECT_LT(Rms(samples, 1.55, 1.9), 0.005);
}

// The SF_FORMAT_ constants are libsndfile's major format OR'd with its encoding. The last lambda
// names each instance after its case, for example …/flac.
INSTANTIATE_TEST_SUITE_P(Formats, RecordingFormatTest,
                         testing::Values(TFormatCase{"flac", {SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 22050, 1, 2.0}, 0.002},
                                         TFormatCase{"ogg", {SF_FORMAT_OGG | SF_FORMAT_VORBIS, 48000, 2, 2.0}, 0.02},
                                         TFormatCase{"wav16", {SF_FORMAT_WAV | SF_FORMAT_PCM_16, 8000, 1, 2.0}, 0.002},
                                         TFormatCase{
                                             "aiff", {SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 96000, 2, 2.0}, 0.002}),
                         [](const testing::TestParamInfo<TFormatCase>& info) { return std::string(info.param.Name); });

// The cases are a missing path, a text file, a file of zero bytes, a valid WAV with no frames, the
// folder itself, a 100 Hz rate, a named pipe and /dev/null. The empty file and the frameless WAV
// give the same "holds no audio" message.
TEST_F(RecordingTest, RefusesWhatItCannotPlayInWordsNamingTheFile) {
  const std::string missing = folder_ / "missing.wav";
  const std::string text = folder_ / "text.wav";
  PutFileText(text, "This is a shopping list, not a recording.\nmilk\neggs\n");
  const std::string empty = folder_ / "empty.wav";
  PutFileText(empty, "");
  const std::string noFrames = WriteSoundFile(folder_ / "noframes.wav", {.DurationS = 0});
  const std::string tooSlow = WriteSoundFile(folder_ / "slow.wav", {.Rate = 100, .DurationS = 1});
  // Without a writer: opened the usual way, it would never return.
  const std::string pipe = folder_ / "pipe.wav";
  // mkfifo creates the pipe with owner read and write, and its message must name it as a named
  // pipe.
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);

  struct TCase {
    std::string Path;
    std::string Message;
  };
  const TCase cases[] = {
      {missing, "Cannot read " + missing + ": No such file or directory"},
      {text, "Cannot read " + text + ": not a sound file (libsndfile: Format not recognised.)"},
      {empty, empty + " holds no audio"},
      {noFrames, noFrames + " holds no audio"},
      {folder_.Path(), "Cannot read " + folder_.Path() + ": Is a directory"},
      {tooSlow, tooSlow + ": its sample rate of 100 Hz cannot be converted to 44100 Hz"},
      {pipe, "Cannot read " + pipe + ": not a regular file (a named pipe)"},
      {"/dev/null", "Cannot read /dev/null: not a regular file"},
  };
  // An accepted path only adds a failure, so every case is still tried. An exception of any other
  // type escapes and fails the test.
  for (const TCase& c : cases) {
    try {
      TRecording recording(c.Path);
      ADD_FAILURE() << c.Path << " was accepted";
    } catch (const EReplayInput& error) {
      EXPECT_EQ(std::string(error.what()), c.Message);
    }
  }
}

TEST_F(RecordingTest, UnreadableFileGivesTheSystemsReason) {
  // chmod 0 removes every permission, but root can read the file anyway, so the test would prove
  // nothing.
  if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
  const std::string path = WriteSoundFile(folder_ / "locked.wav", {});
  ASSERT_EQ(chmod(path.c_str(), 0), 0);
  // The inner catch checks the message and rethrows, so EXPECT_THROW also sees the exception leave
  // the constructor.
  EXPECT_THROW(
      {
        try {
          TRecording recording(path);
        } catch (const EReplayInput& error) {
          EXPECT_EQ(std::string(error.what()), "Cannot read " + path + ": Permission denied");
          throw;
        }
      },
      EReplayInput);
}

// Puts a claim of `frames` frames into the WAV's header (RIFF and data chunk
// sizes, 8-bit mono: one byte a frame).
void ClaimFrames(const std::string& path, std::uint32_t frames) {
  std::string bytes = FileText(path);
  // This takes the first "data" in the file as the chunk tag.
  const std::size_t data = bytes.find("data");
  ASSERT_NE(data, std::string::npos);
  // The value is written least significant byte first, as RIFF sizes are stored: 1u << 31 becomes
  // 00 00 00 80.
  auto put = [&bytes](std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = char((value >> (8 * i)) & 0xFF);
  };
  // The RIFF size at byte 4 becomes the tag's offset plus the claimed frames. The four bytes after
  // the tag, the data chunk size, become the frame count itself.
  put(4, std::uint32_t(data) + frames);
  put(data + 4, frames);
  PutFileText(path, bytes);
}

TEST_F(RecordingTest, AFileShorterThanItsHeaderClaimsReadsWhatIsThereAndTellsTheClaim) {
  // Two seconds of float samples, the second one cut off.
  const std::string cut = WriteSoundFile(folder_ / "cut.wav", {.DurationS = 2.0}, {{0.2, 1.8, 0.5}});
  // Removing 44100 four-byte floats cuts off one second of mono samples, leaving 44100 of the
  // 88200 frames the header names.
  std::filesystem::resize_file(cut, std::filesystem::file_size(cut) - 44100 * sizeof(float));
  TRecording shortened(cut);
  EXPECT_EQ(shortened.SourceFrames(), 44100);
  EXPECT_EQ(shortened.ClaimedFrames(), 88200);
  EXPECT_DOUBLE_EQ(shortened.ClaimedSeconds(), 2.0);
  EXPECT_EQ(ReadAll(shortened).size(), 44100u);

  // The default shape holds one second, 44100 frames. The header is then made to claim 2³¹ frames,
  // which needs the 64-bit ClaimedFrames.
  const std::string huge = WriteSoundFile(folder_ / "huge.wav", {.Format = SF_FORMAT_WAV | SF_FORMAT_PCM_U8});
  ClaimFrames(huge, 1u << 31);
  TRecording claimed(huge);
  EXPECT_EQ(claimed.SourceFrames(), 44100);
  EXPECT_EQ(claimed.ClaimedFrames(), std::int64_t(1) << 31);
  EXPECT_EQ(ReadAll(claimed).size(), 44100u);

  const std::string whole = WriteSoundFile(folder_ / "whole.wav", {});
  // For an intact file the claim matches the frames.
  EXPECT_EQ(TRecording(whole).ClaimedFrames(), 44100);
}

// The source is at 16000 Hz, so the move happens partway through a conversion. The moved-to
// recording must deliver the other 43100 of the 44100 output samples, within 2.
TEST_F(RecordingTest, MovedRecordingReadsOnWhereItWas) {
  const std::string path = WriteSoundFile(folder_ / "move.wav", {.Rate = 16000}, {{0.0, 1.0, 0.5}});
  TRecording first(path);
  float head[1000];
  ASSERT_EQ(first.Read(head, 1000), 1000u);
  TRecording second(std::move(first));
  EXPECT_NEAR(double(ReadAll(second).size()), 44100.0 - 1000.0, 2.0);
}

}  // namespace

// An in-memory take counts as 44100 Hz mono, and its first argument serves as its path. Here 1000
// samples last 1000/44100 s, about 22.7 ms.
TEST_F(RecordingTest, TakeInMemoryReadsLikeAFileAtOurRateAndCanRunAgain) {
  auto take = std::make_shared<std::vector<float>>(1000);
  for (std::size_t n = 0; n < take->size(); ++n) (*take)[n] = float(n) / 1000.0f;
  TRecording first("sound card recording", take);
  EXPECT_EQ(first.Path(), "sound card recording");
  EXPECT_EQ(first.SourceRate(), 44100);
  EXPECT_EQ(first.SourceChannels(), 1);
  EXPECT_EQ(first.SourceFrames(), 1000);
  EXPECT_EQ(first.ExpectedSamples(), 1000u);
  EXPECT_DOUBLE_EQ(first.DurationSeconds(), 1000.0 / 44100.0);
  EXPECT_EQ(ReadAll(first, 300), *take);
  float more[4];
  EXPECT_EQ(first.Read(more, 4), 0u);

  // A second recording of the same take starts from its beginning.
  TRecording second("again", take);
  ASSERT_EQ(second.Read(more, 4), 4u);
  EXPECT_EQ(std::vector<float>(more, more + 4), std::vector<float>(take->begin(), take->begin() + 4));

  // An empty vector and a null pointer are both refused, with the same message built from the
  // name.
  for (const auto& nothing :
       {std::make_shared<const std::vector<float>>(), std::shared_ptr<const std::vector<float>>()}) {
    try {
      TRecording empty("empty take", nothing);
      ADD_FAILURE() << "an empty take was accepted";
    } catch (const EReplayInput& error) {
      EXPECT_EQ(std::string(error.what()), "empty take holds no audio");
    }
  }
}

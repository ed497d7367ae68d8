#include "replay/Recording.h"

#include <fcntl.h>
#include <samplerate.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "replay/ReplayError.h"

namespace {
// Frames taken from the file at a time: small enough to stay in cache.
constexpr std::size_t kChunkFrames = 4096;

// The frames the file's header claims. Where a data chunk runs past the end
// of the file, libsndfile keeps to the frames that are there and says so only
// in its log, as "data : <bytes claimed> (should be <bytes there>)" (WAV,
// W64) or "SSND : ..." (AIFF); the claim is scaled from that.
std::int64_t ClaimedFramesOf(SNDFILE* file, const SF_INFO& info) {
  std::vector<char> log(16384);
  sf_command(file, SFC_GET_LOG_INFO, log.data(), int(log.size()));
  log.back() = '\0';
  for (const char* line = log.data(); *line != '\0';) {
    char marker[8] = {};
    long long claimed = 0;
    long long there = 0;
    if (std::sscanf(line, "%7s : %lld (should be %lld)", marker, &claimed, &there) == 3 &&
        (std::strcmp(marker, "data") == 0 || std::strcmp(marker, "SSND") == 0) && there > 0 && claimed > there)
      return std::int64_t(std::llround(double(info.frames) * double(claimed) / double(there)));
    const char* next = std::strchr(line, '\n');
    if (!next) break;
    line = next + 1;
  }
  return info.frames;
}
}  // namespace

struct TRecording::TSource {
  explicit TSource(const std::string& path);
  TSource(const std::string& name, std::shared_ptr<const std::vector<float>> samples);
  ~TSource();
  TSource(const TSource&) = delete;
  TSource& operator=(const TSource&) = delete;

  [[noreturn]] void Fail(const std::string& reason) const { throw EReplayInput("Cannot read " + Path + ": " + reason); }
  // Up to frames of the file's next frames, channels averaged; 0 at the end.
  std::size_t ReadMono(float* out, std::size_t frames);
  // libsamplerate pulls the file's samples through this as it needs them.
  static long Supply(void* self, float** data);

  std::string Path;
  int Descriptor = -1;
  SNDFILE* File = nullptr;
  SF_INFO Info{};
  std::int64_t ClaimedFrames = 0;
  // Only when the file's rate is not already ours.
  SRC_STATE* Converter = nullptr;
  double Ratio = 1.0;
  std::vector<float> Interleaved;
  std::vector<float> Mono;
  // A failure inside Supply waits here: no exception may cross libsamplerate's C frames.
  std::string SupplyFailure;
  // A take in memory instead of a file.
  std::shared_ptr<const std::vector<float>> Memory;
  std::size_t MemoryNext = 0;
};

TRecording::TSource::TSource(const std::string& path) : Path(path) {
  // Opening the file ourselves gives the system's own words for a missing or
  // forbidden file, which libsndfile would wrap in its own.
  // O_NONBLOCK: a named pipe without a writer would hold the open for ever.
  Descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (Descriptor < 0) Fail(std::strerror(errno));
  struct stat status {};
  if (::fstat(Descriptor, &status) != 0) Fail(std::strerror(errno));
  if (S_ISDIR(status.st_mode)) Fail(std::strerror(EISDIR));
  // A pipe or a device has no end to seek and no length to report.
  if (S_ISFIFO(status.st_mode)) Fail("not a regular file (a named pipe)");
  if (!S_ISREG(status.st_mode)) Fail("not a regular file");
  if (status.st_size == 0) throw EReplayInput(path + " holds no audio");

  File = sf_open_fd(Descriptor, SFM_READ, &Info, SF_FALSE);
  if (!File) {
    if (sf_error(nullptr) == SF_ERR_UNRECOGNISED_FORMAT)
      Fail("not a sound file (libsndfile: " + std::string(sf_strerror(nullptr)) + ")");
    Fail(sf_strerror(nullptr));
  }
  if (Info.frames <= 0 || Info.channels < 1) throw EReplayInput(path + " holds no audio");
  ClaimedFrames = ClaimedFramesOf(File, Info);

  Ratio = double(kSampleRate) / double(Info.samplerate);
  if (Info.samplerate <= 0 || !src_is_valid_ratio(Ratio))
    throw EReplayInput(path + ": its sample rate of " + std::to_string(Info.samplerate) +
                       " Hz cannot be converted to " + std::to_string(kSampleRate) + " Hz");
  Interleaved.resize(kChunkFrames * std::size_t(Info.channels));
  if (Info.samplerate != kSampleRate) {
    Mono.resize(kChunkFrames);
    int error = 0;
    Converter = src_callback_new(&Supply, SRC_SINC_MEDIUM_QUALITY, 1, &error, this);
    if (!Converter) Fail(std::string("sample rate conversion: ") + src_strerror(error));
  }
}

TRecording::TSource::TSource(const std::string& name, std::shared_ptr<const std::vector<float>> samples)
    : Path(name), Memory(std::move(samples)) {
  if (!Memory || Memory->empty()) throw EReplayInput(Path + " holds no audio");
  Info.samplerate = kSampleRate;
  Info.channels = 1;
  Info.frames = sf_count_t(Memory->size());
  ClaimedFrames = Info.frames;
}

TRecording::TSource::~TSource() {
  if (Converter) src_delete(Converter);
  if (File) sf_close(File);
  if (Descriptor >= 0) ::close(Descriptor);
}

std::size_t TRecording::TSource::ReadMono(float* out, std::size_t frames) {
  const auto channels = std::size_t(Info.channels);
  const sf_count_t got = sf_readf_float(File, Interleaved.data(), sf_count_t(frames));
  if (got < sf_count_t(frames) && sf_error(File) != SF_ERR_NO_ERROR) Fail(sf_strerror(File));
  const auto count = std::size_t(std::max<sf_count_t>(got, 0));
  for (std::size_t frame = 0; frame < count; ++frame) {
    const float* first = Interleaved.data() + frame * channels;
    float sum = 0;
    for (std::size_t c = 0; c < channels; ++c) sum += first[c];
    out[frame] = sum / float(channels);
  }
  return count;
}

long TRecording::TSource::Supply(void* self, float** data) {
  auto* source = static_cast<TSource*>(self);
  *data = source->Mono.data();
  try {
    return long(source->ReadMono(source->Mono.data(), source->Mono.size()));
  } catch (const EReplayInput& failure) {
    source->SupplyFailure = failure.what();
    return 0;
  }
}

TRecording::TRecording(const std::string& path) : source_(std::make_unique<TSource>(path)) {}
TRecording::TRecording(const std::string& name, std::shared_ptr<const std::vector<float>> samples)
    : source_(std::make_unique<TSource>(name, std::move(samples))) {}
TRecording::~TRecording() = default;
TRecording::TRecording(TRecording&&) noexcept = default;
TRecording& TRecording::operator=(TRecording&&) noexcept = default;

const std::string& TRecording::Path() const { return source_->Path; }
int TRecording::SourceRate() const { return source_->Info.samplerate; }
int TRecording::SourceChannels() const { return source_->Info.channels; }
std::int64_t TRecording::SourceFrames() const { return source_->Info.frames; }

double TRecording::DurationSeconds() const { return double(source_->Info.frames) / double(source_->Info.samplerate); }

std::int64_t TRecording::ClaimedFrames() const { return source_->ClaimedFrames; }

double TRecording::ClaimedSeconds() const { return double(source_->ClaimedFrames) / double(source_->Info.samplerate); }

std::size_t TRecording::ExpectedSamples() const {
  return std::size_t(std::llround(double(source_->Info.frames) * source_->Ratio));
}

std::size_t TRecording::Read(float* out, std::size_t count) {
  TSource& source = *source_;
  if (source.Memory) {
    const std::size_t got = std::min(count, source.Memory->size() - source.MemoryNext);
    std::copy_n(source.Memory->begin() + std::ptrdiff_t(source.MemoryNext), got, out);
    source.MemoryNext += got;
    return got;
  }
  if (!source.Converter) {
    std::size_t done = 0;
    while (done < count) {
      const std::size_t got = source.ReadMono(out + done, std::min(kChunkFrames, count - done));
      if (got == 0) break;
      done += got;
    }
    return done;
  }
  const long got = src_callback_read(source.Converter, source.Ratio, long(count), out);
  if (!source.SupplyFailure.empty()) throw EReplayInput(source.SupplyFailure);
  if (got < 0 || src_error(source.Converter) != 0)
    source.Fail(std::string("sample rate conversion: ") + src_strerror(src_error(source.Converter)));
  return std::size_t(got);
}

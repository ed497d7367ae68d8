#include "engine/DelayLine.h"

#include <samplerate.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {
constexpr double kNsPerSecond = 1e9;
// The newest samples are not asked for: the capture hands them over a block
// at a time, and one of its blocks (10 ms) may be on its way.
constexpr double kCaptureHeadroom = TVoxCore::kStepSamples;
// A reader that meets the capture's thread writing tries again; it never waits
// long.
constexpr int kCaptureReadTries = 16;
// One period of the tone: 10 ms holds exactly 10 cycles of 1 kHz.
constexpr std::size_t kTonePeriod = TVoxCore::kStepSamples;
}  // namespace

TDelayLine::TDelayLine(const TVoxCore& core, TAudioGate& gate)
    : core_(core), gate_(gate), scratch_(kLongestBlock * 2 + 16), tone_(kTonePeriod) {
  int error = 0;
  // Linear interpolation: the radio's audio band (up to 3 kHz) is far below
  // the 22 kHz where it would show, and it holds its input for one sample
  // only, so the delay through it is known to the sample.
  converter_ = src_new(SRC_LINEAR, 1, &error);
  if (!converter_) throw std::runtime_error(std::string("resampler: ") + src_strerror(error));
  for (std::size_t i = 0; i < kTonePeriod; ++i)
    tone_[i] = kToneAmplitude * float(std::sin(2 * M_PI * kToneHz * double(i) / kSampleRate));
}

TDelayLine::~TDelayLine() { src_delete(converter_); }

void TDelayLine::SetLevelDb(int db) noexcept {
  threshold_.store(float(std::pow(10.0, db / 20.0)), std::memory_order_relaxed);
}

void TDelayLine::NoteCaptured(std::uint64_t written, std::int64_t nowNs, std::int64_t latencyNs) noexcept {
  // When sample 0 would have been handed over, by this hand-over; the
  // earliest of the window is the capture's pace.
  if (captureRestarted_.exchange(false, std::memory_order_relaxed)) paceCount_ = 0;
  pace_[paceNext_] = {nowNs, double(nowNs) - double(written) * kNsPerSecond / kSampleRate};
  paceNext_ = (paceNext_ + 1) % kPaceEntries;
  paceCount_ = std::min(paceCount_ + 1, kPaceEntries);
  double sampleZeroNs = pace_[(paceNext_ + kPaceEntries - 1) % kPaceEntries].SampleZeroNs;
  for (std::size_t i = 0; i < paceCount_; ++i) {
    const TPace& entry = pace_[(paceNext_ + kPaceEntries - 1 - i) % kPaceEntries];
    if (nowNs - entry.Ns > kPaceWindowNs) break;
    sampleZeroNs = std::min(sampleZeroNs, entry.SampleZeroNs);
  }
  const auto came = std::int64_t(sampleZeroNs + double(written) * kNsPerSecond / kSampleRate);

  const std::uint32_t sequence = captureSequence_.load(std::memory_order_relaxed);
  captureSequence_.store(sequence + 1, std::memory_order_relaxed);
  std::atomic_thread_fence(std::memory_order_release);
  captureWritten_.store(written, std::memory_order_relaxed);
  captureNs_.store(came, std::memory_order_relaxed);
  captureLatencyNs_.store(latencyNs, std::memory_order_relaxed);
  captureSequence_.store(sequence + 2, std::memory_order_release);
}

bool TDelayLine::LatestCapture(TCapture& capture) const noexcept {
  for (int i = 0; i < kCaptureReadTries; ++i) {
    const std::uint32_t before = captureSequence_.load(std::memory_order_acquire);
    if (before & 1) continue;
    capture.Written = captureWritten_.load(std::memory_order_relaxed);
    capture.Ns = captureNs_.load(std::memory_order_relaxed);
    capture.LatencyNs = captureLatencyNs_.load(std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_acquire);
    if (captureSequence_.load(std::memory_order_relaxed) == before) return before != 0;
  }
  return false;
}

void TDelayLine::FillBlock(float* out, std::size_t count, std::int64_t nowNs, std::int64_t playoutNs,
                           void* context) noexcept {
  auto* line = static_cast<TDelayLine*>(context);
  // A long block in turns, each heard a little later.
  for (std::size_t done = 0; done < count;) {
    const std::size_t part = std::min(count - done, kLongestBlock);
    line->Fill(out + done, part, nowNs, playoutNs + std::int64_t(double(done) * kNsPerSecond / kSampleRate));
    done += part;
  }
}

void TDelayLine::Fill(float* out, std::size_t count, std::int64_t, std::int64_t playoutNs) noexcept {
  blocks_.fetch_add(1, std::memory_order_relaxed);
  count = std::min(count, kLongestBlock);
  const bool open = gate_.Enter();
  TCapture capture;
  if (!LatestCapture(capture)) {  // nothing captured yet
    std::fill_n(out, count, 0.0f);
    gate_.Leave(0);
    return;
  }

  // The input sample whose delay to this block is the lead: the newest
  // capture was at the input `latency` before it came, and comes `age`
  // samples before the block is heard.
  const double lead = leadMs_.load(std::memory_order_relaxed) * kSampleRate / 1000;
  const double age = double(playoutNs - capture.Ns + capture.LatencyNs) * kSampleRate / kNsPerSecond;
  const double newest = double(capture.Written) - 1;
  // A lead shorter than the streams' latencies: as short as they allow.
  const double target = std::min(newest + age - lead, newest + 1 - double(count) - kCaptureHeadroom);
  const double measured = target - position_;
  if (fresh_ || std::abs(measured) >= kStartAfresh) {
    position_ = std::round(target);
    error_ = 0;
    fresh_ = false;
    resampling_ = false;
    jumps_.fetch_add(1, std::memory_order_relaxed);
  } else {
    error_ += std::min(1.0, double(count) / (kSmoothSeconds * kSampleRate)) * (measured - error_);
  }

  const bool releasing = core_.ReleasingAtOnce();
  const bool tone = open && !releasing && toneLeft_.load(std::memory_order_relaxed) > 0;
  const bool audio = open && !releasing && !tone && core_.Keyed();
  double correction = 0;
  if (audio) {
    // Pulled back by resampling, so that the speech never jumps.
    if (std::abs(error_) >= kKeyedSlack)
      correction = std::clamp(error_ / (kPullSeconds * kSampleRate), -kMostCorrection, kMostCorrection);
    Resample(out, count, correction);
  } else {
    // Nothing is heard: the delay is put right at once.
    if (std::abs(error_) >= kReleasedSlack) {
      const double jump = std::round(error_);
      position_ += jump;
      error_ -= jump;
      jumps_.fetch_add(1, std::memory_order_relaxed);
    }
    resampling_ = false;
    position_ += double(count);
    if (tone)
      FillTone(out, count);
    else
      std::fill_n(out, count, 0.0f);
  }
  const bool sending = audio || tone;
  if (sending) {
    if (!sending_) fade_ = 0;
    Level(out, count);
  }
  sending_ = sending;
  correction_.store(correction, std::memory_order_relaxed);
  delayUs_.store(std::int64_t((newest + age - target + error_) * 1e6 / kSampleRate), std::memory_order_relaxed);
  gate_.Leave(sending ? playoutNs + std::int64_t(double(count) * kNsPerSecond / kSampleRate) : 0);
}

// Output sample i carries input sample position_ + i × (1 + correction). The
// converter holds one input sample: right after a reset its output starts one
// sample behind what it is fed.
void TDelayLine::Resample(float* out, std::size_t count, double correction) noexcept {
  if (!resampling_) {
    src_reset(converter_);
    position_ = std::round(position_);
    fed_ = std::int64_t(position_) + 1;
    resampling_ = true;
  }
  const double ratio = 1.0 / (1.0 + correction);
  std::size_t made = 0;
  for (int turn = 0; made < count && turn < 8; ++turn) {
    const auto wanted = std::size_t(std::ceil(double(count - made) * (1.0 + correction))) + 2;
    const std::size_t given = std::min(wanted, scratch_.size());
    ReadInput(fed_, scratch_.data(), given);
    SRC_DATA data{};
    data.data_in = scratch_.data();
    data.input_frames = long(given);
    data.data_out = out + made;
    data.output_frames = long(count - made);
    data.src_ratio = ratio;
    src_set_ratio(converter_, ratio);
    if (src_process(converter_, &data) != 0) break;
    fed_ += data.input_frames_used;
    made += std::size_t(data.output_frames_gen);
    if (data.input_frames_used == 0 && data.output_frames_gen == 0) break;
  }
  std::fill(out + made, out + count, 0.0f);
  position_ += double(count) * (1.0 + correction);
}

void TDelayLine::ReadInput(std::int64_t first, float* out, std::size_t count) const noexcept {
  const TSampleRing& ring = core_.Samples();
  const auto written = std::int64_t(ring.Written());
  // What the ring still holds, less a block the capture may be overwriting;
  // before the first sample, silence.
  const auto kept = std::int64_t(ring.Capacity() - TVoxCore::kStepSamples * 4);
  const std::int64_t oldest = std::max<std::int64_t>(0, written - kept);
  const std::int64_t end = first + std::int64_t(count);
  const std::int64_t from = std::clamp(first, std::min(oldest, end), end);
  const std::int64_t to = std::clamp(written, from, end);
  std::fill_n(out, count, 0.0f);
  if (to > from && !ring.Read(std::uint64_t(from), out + (from - first), std::size_t(to - from)))
    std::fill_n(out + (from - first), std::size_t(to - from), 0.0f);
}

void TDelayLine::FillTone(float* out, std::size_t count) noexcept {
  for (std::size_t i = 0; i < count; ++i) {
    out[i] = tone_[tonePhase_];
    tonePhase_ = (tonePhase_ + 1) % kTonePeriod;
  }
  // The main thread may set a new length meanwhile: that one counts.
  std::size_t left = toneLeft_.load(std::memory_order_relaxed);
  while (!toneLeft_.compare_exchange_weak(left, left > count ? left - count : 0, std::memory_order_relaxed)) {
  }
}

void TDelayLine::Level(float* out, std::size_t count) noexcept {
  const float gain = threshold_.load(std::memory_order_relaxed);
  for (std::size_t i = 0; i < count; ++i) {
    const float fade = fade_ < kFadeSamples ? float(fade_++) / float(kFadeSamples) : 1.0f;
    out[i] *= gain * fade;
  }
}

// The audio passed to the radio through the lead, on a fed stream: the
// delay to the sample, no audio while the radio is not keyed, the release
// after the last triggering audio has been played out plus the hang time,
// the guards when either stream stalls, the ways out that silence at once,
// and the delay pulled back after an underrun, an overrun or two clocks
// that disagree. Times are the simulated clock's; counts are samples.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "core/PassRig.h"

namespace {

using TState = TKeyingOutput::TState;
constexpr double kRate = TPassRig::kRate;
constexpr std::int64_t kMs = TPassRig::kMs;

double Samples(double ms) { return ms * kRate / 1000; }

// A loud 1 kHz tone between two times (s), silence around it.
std::function<float(std::uint64_t)> Burst(double fromS, double toS) {
  return [fromS, toS](std::uint64_t n) {
    const double t = double(n) / kRate;
    return t >= fromS && t < toS ? 0.5f * float(std::sin(2 * std::numbers::pi * 1000 * t)) : 0.0f;
  };
}

// The first and last output samples that carry sound; both -1 when none does.
std::pair<long, long> Sounding(const TPassRig& rig) {
  long first = -1, last = -1;
  for (std::size_t m = 0; m < rig.Heard.size(); ++m)
    if (rig.Heard[m] != 0.0f) {
      if (first < 0) first = long(m);
      last = long(m);
    }
  return {first, last};
}

// The last sample of the last step whose smoothed level reached the threshold.
double LastTriggeringSample(const TPassRig& rig, int threshold) {
  for (std::size_t step = rig.StepLevels.size(); step-- > 0;)
    if (rig.StepLevels[step] >= threshold) return double((step + 1) * TPassRig::kInBlock - 1);
  return -1;
}

TEST(DelayLine, TheLeadIsExactToTheSample) {
  struct Case {
    unsigned LeadMs;
    std::int64_t InLatencyMs, OutLatencyMs;
    std::size_t OutBlock;
  };
  for (const Case c : {Case{300, 10, 20, 256}, Case{1000, 5, 50, 441}, Case{100, 0, 0, 64}, Case{70, 10, 20, 128}}) {
    TPassRig rig(c.LeadMs, 500, 0);  // threshold 0: keyed from the first step on
    rig.InLatencyNs = c.InLatencyMs * kMs;
    rig.OutLatencyNs = c.OutLatencyMs * kMs;
    rig.OutBlock = c.OutBlock;
    rig.RunFor(3.0);
    const auto [first, last] = Sounding(rig);
    ASSERT_GE(first, 0) << c.LeadMs;
    // Input sample n is heard at output sample n + lead - output latency, to
    // the sample.
    const double offset = Samples(c.OutLatencyMs) - Samples(c.LeadMs);
    long checked = 0;
    for (long m = first + long(TDelayLine::kFadeSamples); m <= last; ++m) {
      const double carried = rig.Carried(std::size_t(m), double(m) + offset);
      ASSERT_EQ(carried, double(m) + offset) << c.LeadMs << " ms, output sample " << m;
      ++checked;
    }
    EXPECT_GT(checked, long(kRate * 2)) << c.LeadMs;
  }
}

// A lead shorter than the streams' latencies: as short as they let it be,
// never reading audio that has not come yet.
TEST(DelayLine, ALeadShorterThanTheLatenciesIsAsShortAsTheyAllow) {
  TPassRig rig(0, 500, 0);
  rig.RunFor(2.0);
  const auto [first, last] = Sounding(rig);
  ASSERT_GE(first, 0);
  long silent = 0;
  for (long m = first + long(TDelayLine::kFadeSamples); m <= last; ++m) silent += rig.Heard[std::size_t(m)] == 0.0f;
  EXPECT_EQ(silent, 0);
  const double delay = rig.DelaySamples(std::size_t(last), rig.Carried(std::size_t(last), double(last)));
  EXPECT_GE(delay, Samples(30));  // both latencies
  EXPECT_LE(delay, Samples(30) + 256 + 3 * 441);
}

// Silence while the radio is not keyed: the VOX does not key, or keys an
// output that has not taken it (a failed port, a rig that has not answered).
TEST(DelayLine, SilentWhileTheRadioIsNotKeyed) {
  TPassRig quiet(300, 500, 100);  // the threshold is never reached
  quiet.Signal = Burst(0.5, 2.5);
  quiet.RunFor(3.0);
  EXPECT_EQ(Sounding(quiet).first, -1);

  TPassRig refused(300, 500, 10);
  refused.Output.Failing = true;
  refused.Signal = Burst(0.5, 2.5);
  refused.RunFor(3.0);
  EXPECT_TRUE(refused.Vox.Keyed());
  EXPECT_EQ(Sounding(refused).first, -1);
}

// A burst keys the radio before its first sample reaches it; the whole
// burst is sent, its start included; the radio is released one hang time
// after the last triggering sample has been played out, once the audio
// already sent has been heard; no audio before the key or after the release.
TEST(DelayLine, ReleasedAfterThePlayOutOfTheLastTriggerPlusTheHangTime) {
  struct Case {
    unsigned LeadMs, HangMs;
  };
  for (const Case c : {Case{300, 500}, Case{1000, 200}, Case{150, 1000}}) {
    TPassRig rig(c.LeadMs, c.HangMs, 10);
    rig.Signal = Burst(1.0, 2.0);
    rig.RunFor(5.0);
    const std::int64_t keyed = rig.FirstNs(TState::kKeyed);
    const std::int64_t released = rig.FirstNs(TState::kIdle, keyed);
    ASSERT_NE(released, TPassRig::kNever) << c.LeadMs;
    const auto [first, last] = Sounding(rig);
    ASSERT_GE(first, 0);
    // The burst from its first sample to its last, one lead later.
    EXPECT_NEAR(rig.HeardNs(std::size_t(first)), rig.InputNs(kRate * 1.0) + c.LeadMs * kMs, 1e9 / kRate) << c.LeadMs;
    EXPECT_NEAR(rig.HeardNs(std::size_t(last)), rig.InputNs(kRate * 2.0 - 1) + c.LeadMs * kMs, 1e9 / kRate);
    EXPECT_GT(rig.HeardNs(std::size_t(first)), double(keyed));
    EXPECT_LE(rig.HeardNs(std::size_t(last)) + 1e9 / kRate, double(released));
    const double playedOut = rig.InputNs(LastTriggeringSample(rig, 10)) + c.LeadMs * kMs;
    EXPECT_GE(double(released), playedOut + c.HangMs * kMs) << c.LeadMs;
    EXPECT_LE(double(released), playedOut + c.HangMs * kMs + 30 * kMs + double(rig.OutLatencyNs)) << c.LeadMs;
    EXPECT_EQ(rig.Count(TVoxEvent::kAudioStalled), 0);
  }
}

// A stalled output must not hold the transmitter: released when the lead and
// the hang time have passed, as if it had played. A stalled capture: the
// keying thread releases lead + hang time after the last trigger.
TEST(DelayLine, GuardsWhenEitherStreamStalls) {
  for (const bool outputStalls : {true, false}) {
    TPassRig rig(300, 500, 10);
    rig.Signal = Burst(1.0, 3.0);
    rig.RunFor(1.5);
    ASSERT_EQ(rig.Output.State(), TState::kKeyed);
    (outputStalls ? rig.OutputRuns : rig.CaptureRuns) = false;
    rig.RunFor(3.0);
    const std::int64_t released = rig.FirstNs(TState::kIdle, rig.FirstNs(TState::kKeyed));
    ASSERT_NE(released, TPassRig::kNever) << outputStalls;
    const double lastTrigger = outputStalls ? rig.InputNs(LastTriggeringSample(rig, 10)) + 10 * kMs
                                            : double(rig.Vox.Demand().LastTriggerNs.load());
    // Then the audio already sent is played out (none while the output stalls).
    EXPECT_GE(double(released), lastTrigger + 800 * kMs - 1e3) << outputStalls;
    EXPECT_LE(double(released), lastTrigger + 800 * kMs + double(rig.OutLatencyNs) + 20 * kMs) << outputStalls;
    EXPECT_EQ(rig.Count(TVoxEvent::kAudioStalled), outputStalls ? 0 : 1);
  }
}

// With the audio passed on, a mute, an inhibit, the sound output going down,
// the end of the run and the time-out each release at once and silence the
// next block; the radio hears nothing after it is released.
TEST(DelayLine, TheWaysOutReleaseAndSilenceAtOnce) {
  enum class TWay { kMute, kInhibit, kOutputDown, kShutdown, kTimeout };
  for (const TWay way : {TWay::kMute, TWay::kInhibit, TWay::kOutputDown, TWay::kShutdown, TWay::kTimeout}) {
    TPassRig rig(300, 1000, 0);
    if (way == TWay::kTimeout) rig.Vox.SetTimeoutSeconds(10);
    rig.RunFor(way == TWay::kTimeout ? 9.5 : 2.0);
    ASSERT_EQ(rig.Output.State(), TState::kKeyed);
    std::int64_t asked = rig.Now;
    switch (way) {
      case TWay::kMute: rig.Vox.SetMuted(true); break;
      case TWay::kInhibit: rig.Vox.SetInhibited(true); break;
      case TWay::kOutputDown: rig.Vox.SetAudioOutputDown(true); break;
      case TWay::kShutdown: rig.Vox.Shutdown(); break;
      case TWay::kTimeout: break;  // it comes 10 s after the key, by the steps
    }
    rig.RunFor(1.0);
    if (way == TWay::kTimeout) asked = rig.EventNs(TVoxEvent::kTimedOut);
    const std::int64_t released = rig.FirstNs(TState::kIdle, asked);
    ASSERT_NE(released, TPassRig::kNever) << int(way);
    // At once: no hang time, only the audio already sent played out.
    EXPECT_LE(released - asked, rig.OutLatencyNs + 20 * kMs) << int(way);
    // Silence from the block after.
    const double blockNs = double(rig.OutBlock) * 1e9 / kRate;
    std::size_t sentAfter = 0;
    for (std::size_t m = 0; m < rig.Heard.size(); ++m)
      sentAfter += rig.Heard[m] != 0.0f && rig.HeardNs(m) - double(rig.OutLatencyNs) >= double(asked) + blockNs;
    EXPECT_EQ(sentAfter, 0u) << int(way);
    EXPECT_LE(rig.HeardNs(std::size_t(Sounding(rig).second)), double(released)) << int(way);
  }
}

// The delay pulled back to the lead. Keyed: by resampling, never faster or
// slower than 0.5 %, never a jump. Released: at once, found right at the
// next key. Each case in sample counts.
TEST(DelayLine, TheDelayIsPulledBackToTheLead) {
  struct Case {
    const char* What;
    double OutLostMs;  // an underrun at the output
    double InLostMs;   // an overrun at the input
    double InClock;    // the input's clock against the output's
    double LateMs;     // the capture's hand-overs come up to this late
    bool Keyed;
    double SettleS;  // how long it may take
    double WithinSamples;
  };
  const Case cases[] = {
      {"underrun, keyed", 20, 0, 1, 0, true, 12, Samples(0.5)},
      {"overrun, keyed", 0, 30, 1, 0, true, 15, Samples(0.5)},
      {"input 0.1 % fast, keyed", 0, 0, 1.001, 0, true, 10, Samples(2.5)},
      {"input 0.1 % slow, keyed", 0, 0, 0.999, 0, true, 10, Samples(2.5)},
      {"capture up to 20 ms late, keyed", 0, 0, 1, 20, true, 3, Samples(2)},
      {"underrun, released", 20, 0, 1, 0, false, 3, Samples(1.1)},
      {"overrun, released", 0, 30, 1, 0, false, 5, Samples(1.1)},
      {"input 0.1 % fast, released", 0, 0, 1.001, 0, false, 20, Samples(2.5)},
  };
  const double lead = Samples(300);
  for (const Case& c : cases) {
    TPassRig rig(300, 500, c.Keyed ? 0 : 100);
    rig.InRate = kRate * c.InClock;
    rig.CaptureLateNs = std::int64_t(c.LateMs * 1e6);
    rig.RunFor(3.0);
    const std::size_t from = rig.Heard.size();
    rig.Underrun(c.OutLostMs);
    rig.Overrun(c.InLostMs);
    rig.RunFor(c.SettleS);
    if (!c.Keyed) {
      rig.Vox.SetThreshold(0);  // keyed now: the first audio shows the delay it had
      rig.RunFor(0.2);
    }
    const std::size_t settled = rig.Heard.size() - std::size_t(kRate * 0.1);
    rig.RunFor(30.0);  // and it stays there: no growing delay

    double worstStep = 0;               // from one sample to the next: a jump shows here
    double worstRate = 0;               // over 441 samples: the resampling's rate
    std::vector<double> span(441, -1);  // the last 441 samples' positions, -1 where unread
    double worstAfter = 0;
    double previous = -1;
    std::size_t checked = 0;
    std::size_t sounding = 0;
    for (std::size_t m = from; m < rig.Heard.size(); ++m) {
      const double near = double(m) + Samples(20) - lead;
      const double carried = rig.Carried(m, near);
      sounding = carried < 0 ? 0 : sounding + 1;
      // Not in silence, the fade-in or near where the ramp wraps, which
      // resampling blurs (the sample is within a few thousand of near).
      const double ramp = std::fmod(near, 65536.0);
      if (sounding <= TDelayLine::kFadeSamples || ramp < 4000 || ramp > 61536) {
        previous = -1;
        span[m % span.size()] = -1;
        continue;
      }
      if (previous >= 0 && c.Keyed) worstStep = std::max(worstStep, std::abs(carried - previous - 1));
      previous = carried;
      const double spanStart = span[(m + 1) % span.size()];  // 440 samples back
      span[m % span.size()] = carried;
      if (spanStart >= 0 && c.Keyed) worstRate = std::max(worstRate, std::abs((carried - spanStart) / 440 - 1));
      if (m >= settled) {
        worstAfter = std::max(worstAfter, std::abs(rig.DelaySamples(m, carried) - lead));
        ++checked;
      }
    }
    EXPECT_GT(checked, std::size_t(kRate * 20)) << c.What;
    EXPECT_LE(worstAfter, c.WithinSamples) << c.What;
    if (c.Keyed) {
      // No jump (the ramp reads to 1/128 sample, its float's precision), and at
      // most 0.5 %.
      EXPECT_LE(worstStep, TDelayLine::kMostCorrection + 1.0 / 128) << c.What;
      EXPECT_LE(worstRate, TDelayLine::kMostCorrection + 1e-4) << c.What;
      EXPECT_GT(worstRate, 0.0) << c.What;  // it did resample
    }
  }
}

// The test tone takes the audio's place while the radio is held keyed.
TEST(DelayLine, TheTestToneIsSentOnlyWhileHeldKeyed) {
  TPassRig rig(300, 500, 100);
  rig.Line.PlayTone(std::size_t(kRate));
  rig.RunFor(0.5);
  EXPECT_EQ(Sounding(rig).first, -1);  // not held: silence, and the tone waits
  rig.Keying.Hold(true);
  rig.RunFor(2.0);
  rig.Keying.Hold(false);
  rig.RunFor(0.5);
  const auto [first, last] = Sounding(rig);
  ASSERT_GE(first, 0);
  EXPECT_NEAR(double(last - first), kRate, 2 * double(rig.OutBlock));
  float peak = 0;
  for (float v : rig.Heard) peak = std::max(peak, std::abs(v));
  EXPECT_NEAR(20 * std::log10(peak), -20.0, 0.1);  // -20 dBFS
  EXPECT_FALSE(rig.Line.TonePlaying());
}

}  // namespace

// When tones reach a client of the sound server: the least any program can
// do to hear a source as soon as the server lets it. Records the source named
// by the first argument (or the server's default source) through libpulse's
// simple interface: mono float at 44100 Hz, fragments of 441 frames (10 ms)
// with the latency adjusted to them, as the program asks for them. Prints
// one line for each block whose peak crosses the level (0.1, -20 dBFS) from
// below ("<CLOCK_MONOTONIC seconds> start") and for the first quiet block
// after loud ones ("... end"), each stamped when the read returns it. Runs
// until SIGTERM or SIGINT; ends with status 1 when the recording fails.
#include <pulse/error.h>
#include <pulse/simple.h>
#include <time.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>

namespace {
constexpr unsigned kFrames = 441;
constexpr float kLevel = 0.1f;

volatile std::sig_atomic_t stopRequested = 0;

void OnSignal(int) { stopRequested = 1; }

double MonotonicSeconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}
}  // namespace

int main(int argc, char** argv) {
  std::signal(SIGTERM, &OnSignal);
  std::signal(SIGINT, &OnSignal);
  const pa_sample_spec format{PA_SAMPLE_FLOAT32LE, 44100, 1};
  pa_buffer_attr attr{};
  attr.maxlength = static_cast<std::uint32_t>(-1);
  attr.tlength = attr.prebuf = attr.minreq = static_cast<std::uint32_t>(-1);
  attr.fragsize = kFrames * sizeof(float);
  int error = 0;
  pa_simple* stream = pa_simple_new(nullptr, "tone_arrivals", PA_STREAM_RECORD, argc > 1 ? argv[1] : nullptr,
                                    "tone arrivals", &format, nullptr, &attr, &error);
  if (!stream) {
    std::fprintf(stderr, "tone_arrivals: %s\n", pa_strerror(error));
    return 1;
  }
  std::printf("recording\n");
  std::fflush(stdout);
  std::array<float, kFrames> block{};
  bool loud = false;
  while (!stopRequested) {
    if (pa_simple_read(stream, block.data(), sizeof(block), &error) < 0) {
      if (stopRequested) break;
      std::fprintf(stderr, "tone_arrivals: %s\n", pa_strerror(error));
      pa_simple_free(stream);
      return 1;
    }
    const double now = MonotonicSeconds();
    float peak = 0;
    for (const float sample : block) peak = std::max(peak, std::fabs(sample));
    if ((peak >= kLevel) != loud) {
      loud = !loud;
      std::printf("%.4f %s\n", now, loud ? "start" : "end");
      std::fflush(stdout);
    }
  }
  pa_simple_free(stream);
  return 0;
}

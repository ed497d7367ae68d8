// The floor of the whole-program benchmark: the least a program can do to
// hear the default input every 10 ms. PortAudio capture of the default input
// at 44100 Hz, one channel, 32-bit float, with the device's default low input
// latency, read in blocking reads of 441 frames (10 ms) on the main thread;
// the samples are only counted. Runs until SIGTERM or SIGINT, or for the
// number of seconds given as the first argument; then prints the frames
// captured and ends with status 0 (1 when capture could not start).
#include <portaudio.h>

#include <array>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace {
constexpr double kSampleRate = 44100.0;
constexpr unsigned long kFramesPerRead = 441;

std::atomic<bool> stopRequested{false};

void OnSignal(int) { stopRequested = true; }

int Fail(const char* what, PaError error) {
  std::fprintf(stderr, "capture_floor: %s: %s\n", what, Pa_GetErrorText(error));
  Pa_Terminate();
  return 1;
}
}  // namespace

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 0.0;
  std::signal(SIGTERM, OnSignal);
  std::signal(SIGINT, OnSignal);

  if (PaError e = Pa_Initialize(); e != paNoError) {
    std::fprintf(stderr, "capture_floor: Pa_Initialize: %s\n", Pa_GetErrorText(e));
    return 1;
  }
  PaStreamParameters parameters{};
  parameters.device = Pa_GetDefaultInputDevice();
  if (parameters.device == paNoDevice) return Fail("no default input", paInvalidDevice);
  parameters.channelCount = 1;
  parameters.sampleFormat = paFloat32;
  parameters.suggestedLatency = Pa_GetDeviceInfo(parameters.device)->defaultLowInputLatency;

  PaStream* stream = nullptr;
  if (PaError e = Pa_OpenStream(&stream, &parameters, nullptr, kSampleRate, kFramesPerRead, paNoFlag, nullptr, nullptr);
      e != paNoError)
    return Fail("Pa_OpenStream", e);
  if (PaError e = Pa_StartStream(stream); e != paNoError) return Fail("Pa_StartStream", e);
  std::printf("capture_floor: recording from \"%s\", %.1f ms suggested, %.1f ms input latency\n",
              Pa_GetDeviceInfo(parameters.device)->name, parameters.suggestedLatency * 1000,
              Pa_GetStreamInfo(stream)->inputLatency * 1000);
  std::fflush(stdout);

  std::array<float, kFramesPerRead> block{};
  unsigned long long framesCaptured = 0, overflows = 0;
  const auto start = std::chrono::steady_clock::now();
  while (!stopRequested) {
    const PaError e = Pa_ReadStream(stream, block.data(), kFramesPerRead);
    if (e == paInputOverflowed)
      ++overflows;
    else if (e != paNoError)
      return Fail("Pa_ReadStream", e);
    framesCaptured += kFramesPerRead;
    if (seconds > 0 && std::chrono::steady_clock::now() - start >= std::chrono::duration<double>(seconds)) break;
  }
  Pa_AbortStream(stream);
  Pa_CloseStream(stream);
  Pa_Terminate();
  std::printf("capture_floor: %llu frames, %llu overflows\n", framesCaptured, overflows);
  return 0;
}

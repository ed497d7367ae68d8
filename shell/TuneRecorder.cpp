#include "shell/TuneRecorder.h"

#include <algorithm>

TTuneRecorder::TTuneRecorder(std::unique_ptr<TAudioInput> Input, std::size_t Capacity)
    : FInput(std::move(Input)), FSamples(Capacity, 0.0f) {}

TTuneRecorder::~TTuneRecorder() { Close(); }

std::string TTuneRecorder::Start(double SampleRate) {
  if (!FInput) return "There is no sound device to record from.";
  if (!FInput->Initialize()) return "The sound system cannot be started.";
  if (!FInput->CanRecord(SampleRate))
    return "The sound device cannot record " + std::to_string(int(SampleRate)) + " Hz mono.";
  if (!FInput->Start(SampleRate, &OnBlock, this)) return "The sound device does not start recording.";
  FStarted = true;
  return {};
}

bool TTuneRecorder::Recording() const { return FStarted && Recorded() < Capacity() && FInput->IsRunning(); }

std::vector<float> TTuneRecorder::Finish() {
  Close();
  // The input is stopped: nothing writes any more.
  FSamples.resize(Recorded());
  return std::move(FSamples);
}

void TTuneRecorder::Close() {
  if (!FInput) return;
  FInput->Stop();
  FInput->Terminate();
  FStarted = false;
}

// Runs on the input's thread.
bool TTuneRecorder::OnBlock(const float* Samples, std::size_t Count, void* Self) {
  auto& recorder = *static_cast<TTuneRecorder*>(Self);
  const std::size_t done = recorder.FRecorded.load(std::memory_order_relaxed);
  const std::size_t take = std::min(Count, recorder.FSamples.size() - done);
  std::copy_n(Samples, take, recorder.FSamples.begin() + std::ptrdiff_t(done));
  recorder.FRecorded.store(done + take, std::memory_order_release);
  return done + take < recorder.FSamples.size();
}

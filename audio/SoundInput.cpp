#include "audio/SoundInput.h"

TSoundInput::~TSoundInput() { Close(); }

// The sound system is there when a sound server answers or PortAudio
// starts. PortAudio is started only for a device that goes through it: its
// start-up opens every ALSA plug-in the system's configuration names, some
// megabytes a program that records from the sound server never needs.
bool TSoundInput::Open() {
  if (Device().Kind != TAudioDevice::TKind::Alsa && TPulseAudioSource::ServerAnswers()) return true;
  return soundCard_.Open();
}

void TSoundInput::Close() {
  Stop();
  soundServer_.Close();
  soundCard_.Close();
}

TAudioSource& TSoundInput::WayFor(const TAudioDevice& device) {
  switch (device.Kind) {
    case TAudioDevice::TKind::Pulse: return soundServer_;
    case TAudioDevice::TKind::Default:
      return TPulseAudioSource::ServerAnswers() ? static_cast<TAudioSource&>(soundServer_) : soundCard_;
    default: return soundCard_;
  }
}

bool TSoundInput::CanRecord() {
  TAudioSource& way = WayFor(Device());
  way.SetDevice(Device());
  return way.Open() && way.CanRecord();
}

bool TSoundInput::Start(TBlockHandler handler, void* context) {
  if (active_.load(std::memory_order_acquire)) return false;
  TAudioSource& way = WayFor(Device());
  way.SetDevice(Device());
  if (!way.Open() || !way.Start(handler, context)) return false;
  active_.store(&way, std::memory_order_release);
  return true;
}

void TSoundInput::Stop() {
  if (TAudioSource* way = active_.exchange(nullptr, std::memory_order_acq_rel)) way->Stop();
}

TAudioSource::TState TSoundInput::State() {
  TAudioSource* way = active_.load(std::memory_order_acquire);
  return way ? way->State() : TState::kStopped;
}

std::int64_t TSoundInput::LatencyNs() const {
  const TAudioSource* way = active_.load(std::memory_order_acquire);
  return way ? way->LatencyNs() : 0;
}

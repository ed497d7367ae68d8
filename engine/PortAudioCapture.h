#pragma once
// The program's capture library: records the selected sound input (at first
// the default one) through PortAudio into a lock-free ring and answers spectrum
// fetches with an FFTW analysis of the newest 1024 samples. One recording
// channel at a time.
//
// Device -1 of BASS_RecordInit is the selected device. The default input
// behaves as the library always did: when it can not record, BASS_RecordInit
// or BASS_RecordStart fails. A device chosen by name may be missing now and
// come later, so its channel is made anyway and waits, not active, until
// Reopen finds the device (TCaptureRecovery does that).
//
// All calls come from the UI thread; only the block handler runs on the
// audio thread, and it touches nothing but the ring, a block counter and the
// record procedure.

#include <atomic>
#include <memory>

#include "engine/AudioInput.h"
#include "engine/CaptureLibrary.h"
#include "engine/SampleRing.h"
#include "engine/SpectrumAnalyzer.h"

class TPortAudioCapture : public TCaptureLibrary {
 public:
  static constexpr DWORD kSampleRate = 44100;
  // About 0.7 s of audio: room for the UI thread to be late by many ticks.
  static constexpr std::size_t kRingCapacity = 32768;
  // BASS_ChannelIsActive calls in a row that find no new audio before the
  // channel counts as stalled. The sound tick asks every 10 ms; blocks come
  // every 6 ms, through a sound server in bursts up to about 35 ms apart.
  static constexpr int kStallCalls = 25;

  // Records from the sound card. Makes the FFT plan, so construct it on the UI thread.
  TPortAudioCapture();
  // Records from the given input instead (tests feed known samples through it).
  explicit TPortAudioCapture(std::unique_ptr<TAudioInput> input);
  ~TPortAudioCapture() override;
  TPortAudioCapture(const TPortAudioCapture&) = delete;
  TPortAudioCapture& operator=(const TPortAudioCapture&) = delete;

  bool BASS_Init(int Device, DWORD Freq, DWORD Flags, void* Win, const void* Clsid) override;
  bool BASS_RecordInit(int Device) override;
  HRECORD BASS_RecordStart(DWORD Freq, DWORD Chans, DWORD Flags, RECORDPROC* Proc, void* User) override;
  DWORD BASS_ChannelIsActive(HRECORD Handle) override;
  int BASS_ChannelGetData(HRECORD Handle, void* Buffer, DWORD Length) override;
  bool BASS_Free() override;

  // The device BASS_RecordInit(-1) and the recordings after it use. The
  // recording that runs keeps its device until Reopen.
  void SelectDevice(const TAudioDevice& device) { input_->SelectDevice(device); }
  const TAudioDevice& SelectedDevice() const { return input_->SelectedDevice(); }

  // The channel BASS_RecordStart made, recording or waiting; 0 when none.
  HRECORD Channel() const { return channel_; }
  // Closes the channel's recording, if any, and starts it again on the
  // selected device, under the same handle; false while that device can not
  // record. Audio of the old recording is dropped.
  bool Reopen();

  // Blocks recorded since the capture was made.
  std::uint64_t BlocksRecorded() const { return blocks_.load(std::memory_order_relaxed); }
  // Samples lost because the UI thread fell too far behind.
  std::uint64_t DroppedSamples() const { return ring_.Dropped(); }

 private:
  static bool OnBlock(const float* samples, std::size_t count, void* self);
  HRECORD NextChannel();
  // Starts the input for the channel from an empty ring and spectrum.
  bool StartInput();

  std::unique_ptr<TAudioInput> input_;
  TSampleRing ring_{kRingCapacity};
  TSpectrumAnalyzer analyzer_;
  bool initialized_ = false;
  bool recordReady_ = false;
  HRECORD lastChannel_ = 0;
  DWORD freq_ = kSampleRate;
  // Blocks delivered, counted on the audio thread; the UI thread only watches
  // it move, so relaxed order is enough.
  std::atomic<std::uint64_t> blocks_{0};
  std::uint64_t blocksSeen_ = 0;
  int quietCalls_ = 0;
  // Set only while no recording runs; the audio thread reads them.
  HRECORD channel_ = 0;
  RECORDPROC* proc_ = nullptr;
  void* user_ = nullptr;
};

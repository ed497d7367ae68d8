#pragma once
// One station: the settings read once, the keying output they ask for, the
// audio source, the VOX core clocked by that audio, the keying thread, the
// capture's recovery and the trace log. The window, the service and the
// keying commands each build one and are views of it.
//
// Start-up, in this order: ReadSettings, OpenOutput, StartCapture. The end,
// in this order, whatever ended the run: StopKeying (the output drops and
// nothing keys again), Save, Close.
//
// Events of the core (from the audio thread) and of the keying thread reach
// the listeners on the main thread, in the order each of them told them. The
// newest level and spectrum are read from the core when a front end draws.
//
// With [AUDIO] OUTPUT set, the station also carries the audio on to the
// radio: a sound output of its own (separate from the capture's stream),
// playing the captured audio one lead later through the delay line, keyed
// together with the transmitter through the audio gate. That output is
// watched as the capture is; while it is down nothing keys.
//
// With the speech detector and [VOX] ANTIVOX set, the station also records
// that source (the receiver's audio) on a capture of its own: the anti-VOX
// meter hands its level to the core. A source that cannot record, or stops,
// counts as silent (it only ever raises the margin) and is tried again every
// second.

#include <QObject>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/AntiVoxMeter.h"
#include "engine/AudioGate.h"
#include "engine/AudioSink.h"
#include "engine/AudioSource.h"
#include "engine/DelayLine.h"
#include "engine/KeyingDriver.h"
#include "engine/KeyingOutput.h"
#include "engine/VoxCore.h"
#include "engine/Wakeup.h"
#include "platform/ComPort.h"
#include "platform/Timer.h"
#include "settings/Log.h"
#include "settings/SettingsSource.h"
#include "station/StationSettings.h"
#include "station/TraceWriter.h"
#include "stats/TransmitStats.h"

class QSocketNotifier;
class TCaptureRecovery;
class TOutputRecovery;

class TStation : public QObject {
 public:
  using TReport = std::function<void(const std::string& line)>;

  enum class TCaptureStart {
    kRecording,
    kWaiting,        // a device chosen by name is missing: looked for every few seconds
    kNoSoundSystem,  // the sound system or the default input can not be had
    kCannotRecord,   // the default input would not start
  };

  enum class TThreads {
    kOwn,           // the keying thread and the trace writer run by themselves
    kCallerDriven,  // none: the caller calls Service() (tests drive it step by step)
  };

  explicit TStation(std::unique_ptr<TAudioSource> source, TThreads threads = TThreads::kOwn);
  ~TStation() override;
  TStation(const TStation&) = delete;
  TStation& operator=(const TStation&) = delete;

  // ---- Start-up.
  // Reads the settings file; the trace log (logFileName) starts or stays off
  // as TRACE says, and gets the parameter block. Invalid [PTT] values are
  // told through report, once each, and so go to the log too.
  // A file that cannot be read (source.Problem) reads as the defaults and is
  // never written over: Save leaves it alone.
  void ReadSettings(const TSettingsSource& source, const std::string& logFileName, const TReport& report);
  // Makes the output the settings ask for and opens it; the keying thread
  // starts. When it can not open, the exception says why: the caller tells
  // the user, and the output is retried every second without another word.
  // The serial port's own errors come as EComPort.
  void OpenOutput();
  // The same with an output made elsewhere (a test's).
  void OpenOutput(std::unique_ptr<TKeyingOutput> output);
  // Starts the capture and, when the audio goes on to the radio, its sound
  // output first (one that can not start is told and looked for, as a
  // missing capture device is).
  TCaptureStart StartCapture();
  // The sound output the audio goes to the radio by (a test's); the sound
  // card's by default. Before StartCapture.
  void SetSink(std::unique_ptr<TAudioSink> sink);
  // Lines about the capture going and coming back.
  void SetCaptureReport(TReport report);
  // The capture the anti-VOX records by (a test's); the sound card's by
  // default. Before StartCapture.
  void SetAntiVoxSource(std::unique_ptr<TAudioSource> source);
  // Whether the anti-VOX source records now.
  bool AntiVoxRecording();

  // ---- While running, on the main thread.
  TVoxCore& Core() { return core_; }
  const TVoxCore& Core() const { return core_; }
  TKeyingDriver& Keying() { return *keying_; }
  TKeyingOutput& Output() { return *output_; }
  const TKeyingOutput& Output() const { return *output_; }
  TComPort& Port() { return port_; }
  TAudioSource& Source() { return *source_; }
  TLog& Log() { return log_; }
  const TStationSettings& Settings() const { return settings_; }
  // The transmissions counted (TALMO.STATS beside the settings file).
  const TTransmitStats& Stats() const { return stats_; }
  // Whether the capture is down (its device gone), and how often it was started again.
  bool CaptureDown() const;
  std::uint64_t CaptureRestarts() const { return captureRestarts_; }

  // Threshold (GAIN) and hang time (DELAY, 20 ms steps), kept for the save.
  void SetThreshold(int position);
  void SetDelay(int position);
  // The speech detector's margin ([VOX] MARGIN, dB), kept for the save.
  void SetMargin(int marginDb);
  // What the Gain slider (and the web's threshold) sets: the threshold, or
  // with the speech detector the margin in dB.
  void SetGainPosition(int position);
  // The Gain slider's position and band as the window and the web page show
  // them: the threshold and the smoothed level, or with the speech detector
  // the margin and how far the speech band stands above its floor (whole dB).
  int GainPosition() const;
  int GainBand() const;
  bool DetectsSpeech() const { return settings_.Detector.Detector == TDetector::kSpeech; }
  // Tracing as the settings dialog sets it.
  void SetTraceEnabled(bool on);
  // The serial port's name as a dialog chose it: outputs made from now on use
  // it, and the settings file gets it.
  void SetPortName(const std::string& name) { settings_.Vox.ComPort = name; }
  // New [PTT] settings: the old output is dropped and closed, the new one
  // opened (the exception, if any, as in OpenOutput).
  void ApplyPttSettings(const TPttSettings& ptt);
  // Records from another device from now on.
  void SwitchDevice(const TAudioDevice& device);
  // New [AUDIO] OUTPUT, LEAD and OUTLEVEL: the sound output to the radio
  // restarts as they say (a transmission going on is released first).
  void ApplyPassThrough(const TPassThroughSettings& passThrough);

  // ---- The audio passed to the radio.
  bool PassingAudio() const { return settings_.PassThrough.Output.has_value(); }
  // Whether its sound output is down now, and the line that tells why.
  bool SoundOutputDown() const;
  std::string SoundOutputWhy() const;
  // "PULSE:radio, lead 300 ms, level 0 dB", or "none" while the program only listens.
  std::string PassThroughText() const;
  TDelayLine& DelayLine() { return line_; }
  TAudioSink* Sink() { return sink_.get(); }
  // The test tone: 1 kHz at -20 dBFS for 2 s (at most the time-out) to the
  // radio, keyed as Test PTT keys. It does not start, and stops, while
  // keying is held off (locked out after a time-out, inhibited, muted, the
  // sound output down); false when it did not start, with why.
  static constexpr unsigned kTestToneMs = 2000;
  bool StartTestTone(std::string* why = nullptr);
  void StopTestTone();
  bool TestTonePlaying() const { return tonePlaying_; }

  void AddListener(TVoxListener& listener);
  void RemoveListener(TVoxListener& listener);
  // Hands out what the core and the keying thread told since the last call
  // (the main thread's wake-up does this by itself).
  void DeliverEvents();
  // Caller-driven: what the keying thread and the trace writer would do now,
  // then the events.
  void Service();

  // ---- The end.
  // Drops the output and stops the keying: from here on nothing keys, whatever follows.
  void StopKeying();
  bool KeyingStopped() const { return keyingStopped_; }
  // Writes the settings file back in one replace; false (nothing written)
  // when it was never read or could not be read. Throws EIniFileException.
  bool Save();
  // Stops the capture and the trace, closes the output and the sound system.
  void Close();

 private:
  static void TakeBlock(const float* samples, std::size_t count, void* station);
  bool RestartCapture();
  void UsePassThrough();
  void StartAntiVox();
  void WatchAntiVox();
  bool StartSoundOutput();
  bool RestartSoundOutput();
  void WatchTestTone();
  void UseOutput(std::unique_ptr<TKeyingOutput> output);
  void StartKeying();
  void Tell(const TVoxEventRecord& record);

  TThreads threads_;
  TStationSettings settings_;
  TComPort port_;
  std::unique_ptr<TAudioSource> source_;
  TVoxCore core_;
  TWakeup frontEndWakeup_;
  std::unique_ptr<TKeyingOutput> output_;
  std::unique_ptr<TKeyingDriver> keying_;
  TLog log_;
  TTraceWriter trace_{core_, log_};
  TTimer recoveryTimer_{1000, false};
  std::unique_ptr<TCaptureRecovery> recovery_;
  // The audio to the radio: the gate the keying thread holds, the delay
  // line the sink's thread reads, the sink and its recovery.
  TAudioGate gate_;
  TDelayLine line_{core_, gate_};
  std::unique_ptr<TAudioSink> sink_;
  TTimer outputTimer_{1000, false};
  std::unique_ptr<TOutputRecovery> outputRecovery_;
  TTimer toneTimer_{50, false};
  // The anti-VOX: its capture, the meter on that capture's thread, and the
  // timer that starts it again when it stopped.
  std::unique_ptr<TAudioSource> antiVoxSource_;
  TAntiVoxMeter antiVox_{core_};
  TTimer antiVoxTimer_{1000, false};
  bool antiVoxTold_ = false;
  bool tonePlaying_ = false;
  std::int64_t toneEndNs_ = 0;
  bool captureStarted_ = false;
  TReport captureReport_;
  std::uint64_t captureRestarts_ = 0;
  TTransmitStats stats_;
  QSocketNotifier* notifier_ = nullptr;
  std::vector<TVoxListener*> listeners_;
  bool keyingStopped_ = false;
  bool settingsReadable_ = true;
  bool closed_ = false;
};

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

#include <QObject>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/AudioSource.h"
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

class QSocketNotifier;
class TCaptureRecovery;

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
  TCaptureStart StartCapture();
  // Lines about the capture going and coming back.
  void SetCaptureReport(TReport report);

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

  // Threshold (GAIN) and hang time (DELAY, 20 ms steps), kept for the save.
  void SetGain(int position);
  void SetDelay(int position);
  // Tracing as the settings dialog sets it.
  void SetTraceEnabled(bool on);
  // New [PTT] settings: the old output is dropped and closed, the new one
  // opened (the exception, if any, as in OpenOutput).
  void ApplyPttSettings(const TPttSettings& ptt);
  // Records from another device from now on.
  void SwitchDevice(const TAudioDevice& device);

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
  static void TakeBlock(const float* samples, std::size_t count, void* core);
  bool RestartCapture();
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
  TReport captureReport_;
  QSocketNotifier* notifier_ = nullptr;
  std::vector<TVoxListener*> listeners_;
  bool keyingStopped_ = false;
  bool settingsReadable_ = true;
  bool closed_ = false;
};

#pragma once
// "Tune from a recording": a take of the user's voice (30 s from the sound
// device, or a sound file) runs through the VOX core at the Gain and Delay on
// the dialog's sliders, and the plot shows where it would key. Moving a slider
// runs the take again at once; "Apply" hands the values to the window.

#include <QDialog>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/AudioSource.h"
#include "replay/SpeechLoss.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QSlider;
class TTunePlot;
class TTuneRecorder;

// The window's Gain (threshold) and Delay (hang time in 20 ms steps) positions, 0..100.
struct TTuneValues {
  int Gain = 10;
  int Delay = 50;
  bool operator==(const TTuneValues&) const = default;
};

// Where takes come from. Empty members stand for the program's own: a second
// PortAudio capture of the device the window listens to, and the file dialog.
struct TTuneSources {
  // A fresh input for each take; the dialog brings it up and shuts it down.
  std::function<std::unique_ptr<TAudioSource>()> MakeInput;
  // The sound file the user picks, or an empty string.
  std::function<QString(QWidget* Parent)> ChooseFile;
};

class TTuneDialog : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kRecordSeconds = 30;
  // Of a longer file only the start is taken: enough to tune by, and every
  // slider move still runs it in a moment.
  static constexpr int kLongestTakeSeconds = 300;
  static constexpr int kMsPerDelayStep = 20;

  // TimeOutS is the window's transmit time-out (0: none), so the take keys as the window would.
  TTuneDialog(TTuneValues Current, int TimeOutS, TTuneSources Sources = {}, QWidget* Parent = nullptr);
  ~TTuneDialog() override;

  TTuneValues Values() const;
  // The lead and the radio's switching time the lost speech of each span is
  // reckoned with (none and 150 ms until set); the take runs again.
  void SetLead(const TLeadSettings& Lead);
  // Its Trace() is the replay of the take on show.
  TTunePlot* Plot() const { return FPlot; }
  bool IsRecording() const { return FRecorder != nullptr; }

  QPushButton* RecordButton() const { return FRecord; }
  QPushButton* OpenButton() const { return FOpen; }
  QProgressBar* Progress() const { return FProgress; }
  QSlider* GainSlider() const { return FGain; }
  QSlider* DelaySlider() const { return FDelay; }
  QLabel* GainText() const { return FGainText; }
  QLabel* DelayText() const { return FDelayText; }
  QLabel* SummaryText() const { return FSummary; }
  QLabel* NoteText() const { return FNote; }
  // "span 1: 0 ms of speech lost (without lead: 180 ms)", a line per span.
  QLabel* LossText() const { return FLoss; }
  QLabel* ErrorText() const { return FError; }
  QPushButton* ApplyButton() const { return FApply; }
  QPushButton* CancelButton() const { return FCancel; }

  // Stops a take that is still recording, whatever closes the dialog.
  void done(int Result) override;

 private:
  void CreateTakeRow();
  void CreateSliders(TTuneValues Current);
  void CreateButtons();

  void RecordClicked();
  void StartRecording();
  void WatchRecording();
  void FinishRecording();
  void OpenClicked();
  void LoadFile(const QString& Path);
  void UseTake(std::vector<float> Samples, const std::string& Name);
  void SlidersMoved();
  void Replay();
  void ShowError(const QString& Text);

  TTuneSources FSources;
  int FTimeOutS;
  std::unique_ptr<TTuneRecorder> FRecorder;
  // Checks on the take while it records; the input's thread cannot tell the window.
  QTimer FWatch;
  std::shared_ptr<const std::vector<float>> FTake;
  std::string FTakeName;

  QPushButton* FRecord = nullptr;
  QPushButton* FOpen = nullptr;
  QProgressBar* FProgress = nullptr;
  TTunePlot* FPlot = nullptr;
  QSlider* FGain = nullptr;
  QSlider* FDelay = nullptr;
  QLabel* FGainText = nullptr;
  QLabel* FDelayText = nullptr;
  QLabel* FSummary = nullptr;
  QLabel* FNote = nullptr;
  QLabel* FLoss = nullptr;
  TLeadSettings FLead;
  QLabel* FError = nullptr;
  QPushButton* FApply = nullptr;
  QPushButton* FCancel = nullptr;
};

// Runs the dialog and returns its result (QDialog::Accepted or Rejected); the
// program runs it modally, tests work it and press a button instead.
using TTuneRunner = std::function<int(TTuneDialog&)>;

// The chosen Gain and Delay on "Apply", nothing on "Cancel".
std::optional<TTuneValues> ShowTuneDialog(TTuneValues Current, int TimeOutS, QWidget* Parent,
                                          TTuneSources Sources = {}, const TTuneRunner& Run = nullptr,
                                          const TLeadSettings& Lead = {});

#pragma once
// "Tune from a recording": a take of the user's voice (30 s from the sound
// device, or a sound file) runs through the VOX core at the Gain and Delay on
// the dialog's sliders, and the plot shows where it would key. With the
// speech detector the first slider is its margin in dB, the plot shows the
// speech band over its floor, and there is no threshold to suggest. Moving a slider
// runs the take again at once; "Apply" hands the values to the window.

#include <QDialog>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/AudioSource.h"
#include "engine/SpeechDetector.h"
#include "replay/SpeechLoss.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QSlider;
class QVBoxLayout;
class TTunePlot;
class TTuneRecorder;

// The window's Gain and Delay (hang time in 20 ms steps) positions, 0..100.
// Gain is the threshold, or with the speech detector the margin in dB.
struct TTuneValues {
  int Threshold = 10;
  int Delay = 50;
  TDetector Detector = TDetector::kLevel;
  bool operator==(const TTuneValues&) const = default;
};

// Where takes come from. Empty members stand for the program's own: a second
// PortAudio capture of the device the window listens to, and the file dialog.
struct TTuneSources {
  // A fresh input for each take; the dialog brings it up and shuts it down.
  std::function<std::unique_ptr<TAudioSource>()> MakeInput;
  // The sound file the user picks, or an empty string.
  std::function<QString(QWidget* parent)> ChooseFile;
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
  TTuneDialog(TTuneValues current, int timeOutS, TTuneSources sources = {}, QWidget* parent = nullptr);
  ~TTuneDialog() override;

  TTuneValues Values() const;
  // The lead and the radio's switching time the lost speech of each span is
  // reckoned with (none and 150 ms until set); the take runs again.
  void SetLead(const TLeadSettings& lead);
  // Its Trace() is the replay of the take on show.
  TTunePlot* Plot() const { return plot_; }
  bool IsRecording() const { return recorder_ != nullptr; }

  QPushButton* RecordButton() const { return record_; }
  QPushButton* OpenButton() const { return open_; }
  QProgressBar* Progress() const { return progress_; }
  QSlider* ThresholdSlider() const { return threshold_; }
  QSlider* DelaySlider() const { return delay_; }
  QLabel* ThresholdText() const { return thresholdText_; }
  QLabel* DelayText() const { return delayText_; }
  QLabel* SummaryText() const { return summary_; }
  QLabel* NoteText() const { return note_; }
  // "span 1: 0 ms of speech lost (without lead: 180 ms)", a line per span.
  QLabel* LossText() const { return loss_; }
  QLabel* ErrorText() const { return error_; }
  // "suggested: --gain 8 --delay 40" for the take, and the button that moves the sliders there.
  QLabel* SuggestionText() const { return suggestion_; }
  QPushButton* UseSuggestionButton() const { return useSuggestion_; }
  QPushButton* ApplyButton() const { return apply_; }
  QPushButton* CancelButton() const { return cancel_; }

  // Stops a take that is still recording, whatever closes the dialog.
  void done(int result) override;

 private:
  void CreateTakeRow();
  void CreateSliders(TTuneValues current);
  void CreateButtons();

  void RecordClicked();
  void StartRecording();
  void WatchRecording();
  void FinishRecording();
  void OpenClicked();
  void LoadFile(const QString& path);
  void UseTake(std::vector<float> samples, const std::string& name);
  void SlidersMoved();
  void Replay();
  void ShowError(const QString& text);

  TTuneSources sources_;
  int timeOutS_;
  std::unique_ptr<TTuneRecorder> recorder_;
  // Checks on the take while it records; the input's thread cannot tell the window.
  QTimer watch_;
  std::shared_ptr<const std::vector<float>> take_;
  std::string takeName_;

  QPushButton* record_ = nullptr;
  QPushButton* open_ = nullptr;
  QProgressBar* progress_ = nullptr;
  TTunePlot* plot_ = nullptr;
  QSlider* threshold_ = nullptr;
  QSlider* delay_ = nullptr;
  QLabel* thresholdText_ = nullptr;
  QLabel* delayText_ = nullptr;
  QVBoxLayout* body_ = nullptr;  // what scrolls; Apply and Cancel stay below it
  QLabel* summary_ = nullptr;
  QLabel* suggestion_ = nullptr;
  QPushButton* useSuggestion_ = nullptr;
  TTuneValues suggested_{};
  TDetector detector_;
  QLabel* note_ = nullptr;
  QLabel* loss_ = nullptr;
  TLeadSettings lead_;
  QLabel* error_ = nullptr;
  QPushButton* apply_ = nullptr;
  QPushButton* cancel_ = nullptr;
};

// Runs the dialog and returns its result (QDialog::Accepted or Rejected); the
// program runs it modally, tests work it and press a button instead.
using TTuneRunner = std::function<int(TTuneDialog&)>;

// The chosen Gain and Delay on "Apply", nothing on "Cancel".
std::optional<TTuneValues> ShowTuneDialog(TTuneValues current, int timeOutS, QWidget* parent, TTuneSources sources = {},
                                          const TTuneRunner& run = nullptr, const TLeadSettings& lead = {});

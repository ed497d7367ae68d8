/*
 * Lets the user try Gain and Delay against a take of their voice. A take comes from a 30 s
 * recording through TTuneRecorder or from a sound file read through TRecording, and is kept as
 * shared samples. Each new take, slider move or SetLead calls Replay. Replay runs the take through
 * RunReplay at the slider values and refreshes the summary, the speech losses, the suggestion
 * (level detector only) and the plot. While recording, a timer polls the recorder. done() stops
 * that timer and drops the recorder however the dialog closes. ShowTuneDialog returns the slider
 * values only on Apply.
 */
#include "shell/TuneDialog.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>
#include <algorithm>

#include "audio/SoundInput.h"
#include "replay/LevelPlot.h"
#include "replay/Recording.h"
#include "replay/ReplayError.h"
#include "replay/ReplayRun.h"
#include "replay/Suggestion.h"
#include "shell/DialogFit.h"
#include "shell/TunePlot.h"
#include "shell/TuneRecorder.h"

namespace {

// The recording is checked, and its progress redrawn, every 100 ms.
constexpr int kWatchMs = 100;
constexpr const char* kRecordCaption = "Record 30 s";
constexpr const char* kStopCaption = "Stop";
// How a take from the sound card is named in the plot's title.
constexpr const char* kRecordingName = "sound card recording";
// LoadFile reads the file in blocks of this many samples.
constexpr std::size_t kReadBlock = 65536;

std::unique_ptr<TAudioSource> SoundCardInput() { return std::make_unique<TSoundInput>(); }

QString ChooseSoundFile(QWidget* parent) {
  return QFileDialog::getOpenFileName(
      parent, "Open a recording", QString(),
      "Sound files (*.wav *.flac *.ogg *.oga *.opus *.mp3 *.aif *.aiff);;All files (*)");
}

// Whole seconds, rounded down, so the countdown shows "30 s left" until a full second is in.
int SecondsOf(std::size_t samples) { return int(samples / TRecording::kSampleRate); }

QSlider* PositionSlider(int value, QWidget* parent) {
  auto* slider = new QSlider(Qt::Horizontal, parent);
  slider->setRange(0, 100);
  slider->setValue(value);
  return slider;
}

}  // namespace

TTuneDialog::TTuneDialog(TTuneValues current, int timeOutS, TTuneSources sources, QWidget* parent)
    : QDialog(parent), sources_(std::move(sources)), timeOutS_(timeOutS), detector_(current.Detector) {
  // Empty members of sources fall back to the sound card and the file dialog.
  if (!sources_.MakeInput) sources_.MakeInput = &SoundCardInput;
  if (!sources_.ChooseFile) sources_.ChooseFile = &ChooseSoundFile;
  setWindowTitle("Tune from a recording");
  setModal(true);
  body_ = AddScrollingBody(*this);
  CreateTakeRow();
  plot_ = new TTunePlot(this);
  body_->addWidget(plot_);
  CreateSliders(current);
  CreateButtons();
  watch_.setInterval(kWatchMs);
  connect(&watch_, &QTimer::timeout, this, &TTuneDialog::WatchRecording);
  // Fills in the value labels. There is no take yet, so Replay returns at once.
  SlidersMoved();
  FitToScreen(*this);
}

TTuneDialog::~TTuneDialog() = default;

void TTuneDialog::CreateTakeRow() {
  auto* row = new QHBoxLayout;
  record_ = new QPushButton(kRecordCaption, this);
  open_ = new QPushButton("Open file...", this);
  progress_ = new QProgressBar(this);
  // The range is counted in samples, matching the value WatchRecording sets.
  progress_->setRange(0, kRecordSeconds * TRecording::kSampleRate);
  progress_->setVisible(false);
  row->addWidget(record_);
  row->addWidget(open_);
  row->addWidget(progress_, 1);
  row->addStretch();
  body_->addLayout(row);
  connect(record_, &QPushButton::clicked, this, &TTuneDialog::RecordClicked);
  connect(open_, &QPushButton::clicked, this, &TTuneDialog::OpenClicked);
}

void TTuneDialog::CreateSliders(TTuneValues current) {
  auto* grid = new QGridLayout;
  threshold_ = PositionSlider(current.Threshold, this);
  delay_ = PositionSlider(current.Delay, this);
  thresholdText_ = new QLabel(this);
  delayText_ = new QLabel(this);
  // Room for the widest value, so the sliders do not jump while they move.
  delayText_->setMinimumWidth(delayText_->fontMetrics().horizontalAdvance("100 (2000 ms)") + 8);
  // The first slider is the speech detector's margin, or the level meter's gain.
  grid->addWidget(new QLabel(detector_ == TDetector::kSpeech ? "Margin" : "Gain", this), 0, 0);
  grid->addWidget(threshold_, 0, 1);
  grid->addWidget(thresholdText_, 0, 2);
  grid->addWidget(new QLabel("Delay", this), 1, 0);
  grid->addWidget(delay_, 1, 1);
  grid->addWidget(delayText_, 1, 2);
  grid->setColumnStretch(1, 1);
  body_->addLayout(grid);
  connect(threshold_, &QSlider::valueChanged, this, &TTuneDialog::SlidersMoved);
  connect(delay_, &QSlider::valueChanged, this, &TTuneDialog::SlidersMoved);

  summary_ = new QLabel(this);
  loss_ = new QLabel(this);
  note_ = new QLabel(this);
  error_ = new QLabel(this);
  error_->setStyleSheet("color: #b00000");
  error_->setWordWrap(true);
  error_->setVisible(false);
  for (QLabel* label : {summary_, loss_, note_, error_}) {
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    body_->addWidget(label);
  }
  // The take's own suggestion, by the rule the replay uses.
  auto* suggestionRow = new QHBoxLayout;
  suggestion_ = new QLabel(this);
  suggestion_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  useSuggestion_ = new QPushButton("Use suggested", this);
  useSuggestion_->setEnabled(false);
  suggestionRow->addWidget(suggestion_, 1);
  suggestionRow->addWidget(useSuggestion_);
  body_->addLayout(suggestionRow);
  // The suggestion is a threshold for the level meter.
  suggestion_->setVisible(detector_ == TDetector::kLevel);
  useSuggestion_->setVisible(detector_ == TDetector::kLevel);
  // suggested_ is copied first because moving the threshold slider replays at once and recomputes
  // suggested_. Without the copy, the Delay would come from that new replay's suggestion.
  connect(useSuggestion_, &QPushButton::clicked, this, [this] {
    const TTuneValues chosen = suggested_;
    threshold_->setValue(chosen.Threshold);
    delay_->setValue(chosen.Delay);
  });
}

void TTuneDialog::CreateButtons() {
  auto* row = new QHBoxLayout;
  apply_ = new QPushButton("Apply", this);
  cancel_ = new QPushButton("Cancel", this);
  apply_->setDefault(true);
  row->addStretch();
  row->addWidget(apply_);
  row->addWidget(cancel_);
  // This assumes the dialog's own layout is a QVBoxLayout. The buttons go there, not into body_.
  static_cast<QVBoxLayout*>(layout())->addLayout(row);
  connect(apply_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

// The values are read straight from the sliders each time, with the detector fixed at
// construction.
TTuneValues TTuneDialog::Values() const { return {threshold_->value(), delay_->value(), detector_}; }

void TTuneDialog::done(int result) {
  // The take is of no use once the dialog closes; the device is let go now.
  watch_.stop();
  // Dropping the recorder stops and closes its source.
  recorder_.reset();
  QDialog::done(result);
}

void TTuneDialog::RecordClicked() {
  // The one button both starts and stops a take.
  if (recorder_)
    FinishRecording();
  else
    StartRecording();
}

void TTuneDialog::StartRecording() {
  auto recorder =
      std::make_unique<TTuneRecorder>(sources_.MakeInput(), std::size_t(kRecordSeconds) * TRecording::kSampleRate);
  // An empty answer means the take is running.
  const std::string failure = recorder->Start();
  // On failure the new recorder is dropped and the dialog keeps its previous take and state.
  if (!failure.empty()) {
    ShowError(QString::fromStdString(failure));
    return;
  }
  recorder_ = std::move(recorder);
  ShowError({});
  note_->clear();
  record_->setText(kStopCaption);
  open_->setEnabled(false);
  progress_->setVisible(true);
  // The first check runs at once, so the progress bar is filled in before the first tick.
  WatchRecording();
  watch_.start();
}

void TTuneDialog::WatchRecording() {
  if (!recorder_) return;
  const std::size_t recorded = recorder_->Recorded();
  const int left = kRecordSeconds - SecondsOf(recorded);
  progress_->setValue(int(recorded));
  progress_->setFormat(QString("Recording: %1 s left").arg(left));
  // A take that is full or whose source stopped ends here. FinishRecording clears recorder_, so
  // later ticks return early.
  if (!recorder_->Recording()) FinishRecording();
}

void TTuneDialog::FinishRecording() {
  watch_.stop();
  // Both checks are made before Finish, which shuts the source and shrinks the samples to what was
  // recorded. A Stop press while the source still runs gives stoppedByItself false.
  const bool full = recorder_->Recorded() >= recorder_->Capacity();
  const bool stoppedByItself = !full && !recorder_->Recording();
  std::vector<float> samples = recorder_->Finish();
  recorder_.reset();
  record_->setText(kRecordCaption);
  open_->setEnabled(true);
  progress_->setVisible(false);
  if (samples.empty()) {
    ShowError("Nothing was recorded: the sound device delivered no audio.");
    return;
  }
  // For example, 12.34 s of samples is shown as "12.3".
  const QString seconds = QString::number(double(samples.size()) / TRecording::kSampleRate, 'f', 1);
  UseTake(std::move(samples), kRecordingName);
  // The note is set after UseTake, because UseTake clears it.
  if (stoppedByItself) note_->setText(QString("The sound device stopped after %1 s.").arg(seconds));
}

void TTuneDialog::OpenClicked() {
  const QString path = sources_.ChooseFile(this);
  if (!path.isEmpty()) LoadFile(path);
}

void TTuneDialog::LoadFile(const QString& path) {
  try {
    TRecording recording(path.toStdString());
    // The take keeps at most kLongestTakeSeconds of samples.
    const std::size_t limit = std::size_t(kLongestTakeSeconds) * TRecording::kSampleRate;
    std::vector<float> samples;
    // The reserve is the expected length plus one block, but never more than the limit.
    samples.reserve(std::min(limit, recording.ExpectedSamples() + kReadBlock));
    std::vector<float> block(kReadBlock);
    while (samples.size() < limit) {
      // The last read is shortened so samples never pass the limit.
      const std::size_t got = recording.Read(block.data(), std::min(kReadBlock, limit - samples.size()));
      if (got == 0) break;
      samples.insert(samples.end(), block.begin(), block.begin() + std::ptrdiff_t(got));
    }
    // The file counts as cut only if the limit was reached and a further sample can still be read.
    // A file exactly at the limit is not marked.
    const bool cut = samples.size() >= limit && recording.Read(block.data(), 1) > 0;
    // An empty file goes to the catch below, like any other EReplayInput.
    if (samples.empty()) throw EReplayInput(recording.Path() + " holds no audio");
    UseTake(std::move(samples), recording.Path());
    if (cut) note_->setText(QString("Only the first %1 minutes of the file are used.").arg(kLongestTakeSeconds / 60));
  } catch (const EReplayInput& failure) {
    ShowError(QString::fromStdString(failure.what()));
  }
}

void TTuneDialog::UseTake(std::vector<float> samples, const std::string& name) {
  // The samples are held as a shared pointer to const, which each Replay hands to a TRecording.
  take_ = std::make_shared<const std::vector<float>>(std::move(samples));
  takeName_ = name;
  ShowError({});
  note_->clear();
  Replay();
}

void TTuneDialog::SlidersMoved() {
  const TTuneValues values = Values();
  thresholdText_->setText(detector_ == TDetector::kSpeech ? QString("%1 dB").arg(values.Threshold)
                                                          : QString::number(values.Threshold));
  // For example, Delay 50 reads "50 (1000 ms)".
  delayText_->setText(QString("%1 (%2 ms)").arg(values.Delay).arg(values.Delay * kMsPerDelayStep));
  Replay();
}

void TTuneDialog::Replay() {
  // There is nothing to run before the first take.
  if (!take_) return;
  const TTuneValues values = Values();
  TReplayRunSettings run;
  run.Threshold = values.Threshold;
  run.HangTimeMs = unsigned(values.Delay * kMsPerDelayStep);
  // A negative time-out is taken as 0.
  run.TimeOutS = unsigned(std::max(timeOutS_, 0));
  run.Detector = detector_;
  // The first slider is passed as both the threshold and the speech margin.
  run.MarginDb = values.Threshold;
  const bool speech = detector_ == TDetector::kSpeech;
  TTickTrace trace = RunReplay(TRecording(takeName_, take_), run);
  summary_->setText(QString::fromStdString(SummaryLine(trace.KeyedSpans(), trace.EndS())));
  // With the speech detector, suggested_ and its hidden row are left as they were.
  if (!speech) {
    const TSuggestion suggestion = SuggestSettings(trace);
    suggested_ = {suggestion.Threshold, suggestion.Delay, detector_};
    suggestion_->setText(QString::fromStdString(SuggestionLine(suggestion)));
    // The button is off while the sliders already sit at the suggestion.
    useSuggestion_->setEnabled(!(Values() == suggested_));
  }
  std::vector<TSpeechLoss> losses = SpeechLosses(trace, lead_);
  QStringList lines;
  // Spans are numbered from 1.
  for (std::size_t i = 0; i < losses.size(); ++i) lines << QString::fromStdString(SpeechLossLine(i + 1, losses[i]));
  loss_->setText(lines.join('\n'));
  // The trace has served the summary, the suggestion and the losses before it is moved into the
  // plot.
  plot_->Show(std::move(trace),
              TLevelPlot::Title(takeName_, run.Threshold, int(run.HangTimeMs), int(run.TimeOutS),
                                speech ? std::optional<int>(run.MarginDb) : std::nullopt),
              std::move(losses));
}

void TTuneDialog::SetLead(const TLeadSettings& lead) {
  // A lead set after a take is reckoned at once.
  lead_ = lead;
  Replay();
}

void TTuneDialog::ShowError(const QString& text) {
  error_->setText(text);
  // Empty text hides the label.
  error_->setVisible(!text.isEmpty());
}

std::optional<TTuneValues> ShowTuneDialog(TTuneValues current, int timeOutS, QWidget* parent, TTuneSources sources,
                                          const TTuneRunner& run, const TLeadSettings& lead) {
  TTuneDialog dialog(current, timeOutS, std::move(sources), parent);
  dialog.SetLead(lead);
  // A given runner replaces exec, so tests can drive the dialog themselves.
  const int result = run ? run(dialog) : dialog.exec();
  if (result != QDialog::Accepted) return std::nullopt;
  return dialog.Values();
}

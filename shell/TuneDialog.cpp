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
#include "shell/TunePlot.h"
#include "shell/TuneRecorder.h"

namespace {

constexpr int kWatchMs = 100;
constexpr const char* kRecordCaption = "Record 30 s";
constexpr const char* kStopCaption = "Stop";
// How a take from the sound card is named in the plot's title.
constexpr const char* kRecordingName = "sound card recording";
constexpr std::size_t kReadBlock = 65536;

std::unique_ptr<TAudioSource> SoundCardInput() { return std::make_unique<TSoundInput>(); }

QString ChooseSoundFile(QWidget* Parent) {
  return QFileDialog::getOpenFileName(
      Parent, "Open a recording", QString(),
      "Sound files (*.wav *.flac *.ogg *.oga *.opus *.mp3 *.aif *.aiff);;All files (*)");
}

int SecondsOf(std::size_t Samples) { return int(Samples / TRecording::kSampleRate); }

QSlider* PositionSlider(int Value, QWidget* Parent) {
  auto* slider = new QSlider(Qt::Horizontal, Parent);
  slider->setRange(0, 100);
  slider->setValue(Value);
  return slider;
}

}  // namespace

TTuneDialog::TTuneDialog(TTuneValues Current, int TimeOutS, TTuneSources Sources, QWidget* Parent)
    : QDialog(Parent), FSources(std::move(Sources)), FTimeOutS(TimeOutS) {
  if (!FSources.MakeInput) FSources.MakeInput = &SoundCardInput;
  if (!FSources.ChooseFile) FSources.ChooseFile = &ChooseSoundFile;
  setWindowTitle("Tune from a recording");
  setModal(true);
  new QVBoxLayout(this);
  CreateTakeRow();
  FPlot = new TTunePlot(this);
  layout()->addWidget(FPlot);
  CreateSliders(Current);
  CreateButtons();
  FWatch.setInterval(kWatchMs);
  connect(&FWatch, &QTimer::timeout, this, &TTuneDialog::WatchRecording);
  SlidersMoved();
}

TTuneDialog::~TTuneDialog() = default;

void TTuneDialog::CreateTakeRow() {
  auto* row = new QHBoxLayout;
  FRecord = new QPushButton(kRecordCaption, this);
  FOpen = new QPushButton("Open file...", this);
  FProgress = new QProgressBar(this);
  FProgress->setRange(0, kRecordSeconds * TRecording::kSampleRate);
  FProgress->setVisible(false);
  row->addWidget(FRecord);
  row->addWidget(FOpen);
  row->addWidget(FProgress, 1);
  row->addStretch();
  static_cast<QVBoxLayout*>(layout())->addLayout(row);
  connect(FRecord, &QPushButton::clicked, this, &TTuneDialog::RecordClicked);
  connect(FOpen, &QPushButton::clicked, this, &TTuneDialog::OpenClicked);
}

void TTuneDialog::CreateSliders(TTuneValues Current) {
  auto* grid = new QGridLayout;
  FGain = PositionSlider(Current.Gain, this);
  FDelay = PositionSlider(Current.Delay, this);
  FGainText = new QLabel(this);
  FDelayText = new QLabel(this);
  // Room for the widest value, so the sliders do not jump while they move.
  FDelayText->setMinimumWidth(FDelayText->fontMetrics().horizontalAdvance("100 (2000 ms)") + 8);
  grid->addWidget(new QLabel("Gain", this), 0, 0);
  grid->addWidget(FGain, 0, 1);
  grid->addWidget(FGainText, 0, 2);
  grid->addWidget(new QLabel("Delay", this), 1, 0);
  grid->addWidget(FDelay, 1, 1);
  grid->addWidget(FDelayText, 1, 2);
  grid->setColumnStretch(1, 1);
  static_cast<QVBoxLayout*>(layout())->addLayout(grid);
  connect(FGain, &QSlider::valueChanged, this, &TTuneDialog::SlidersMoved);
  connect(FDelay, &QSlider::valueChanged, this, &TTuneDialog::SlidersMoved);

  FSummary = new QLabel(this);
  FNote = new QLabel(this);
  FError = new QLabel(this);
  FError->setStyleSheet("color: #b00000");
  FError->setWordWrap(true);
  FError->setVisible(false);
  for (QLabel* label : {FSummary, FNote, FError}) {
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout()->addWidget(label);
  }
}

void TTuneDialog::CreateButtons() {
  auto* row = new QHBoxLayout;
  FApply = new QPushButton("Apply", this);
  FCancel = new QPushButton("Cancel", this);
  FApply->setDefault(true);
  row->addStretch();
  row->addWidget(FApply);
  row->addWidget(FCancel);
  static_cast<QVBoxLayout*>(layout())->addLayout(row);
  connect(FApply, &QPushButton::clicked, this, &QDialog::accept);
  connect(FCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TTuneValues TTuneDialog::Values() const { return {FGain->value(), FDelay->value()}; }

void TTuneDialog::done(int Result) {
  // The take is of no use once the dialog closes; the device is let go now.
  FWatch.stop();
  FRecorder.reset();
  QDialog::done(Result);
}

void TTuneDialog::RecordClicked() {
  if (FRecorder)
    FinishRecording();
  else
    StartRecording();
}

void TTuneDialog::StartRecording() {
  auto recorder = std::make_unique<TTuneRecorder>(FSources.MakeInput(),
                                                   std::size_t(kRecordSeconds) * TRecording::kSampleRate);
  const std::string failure = recorder->Start();
  if (!failure.empty()) {
    ShowError(QString::fromStdString(failure));
    return;
  }
  FRecorder = std::move(recorder);
  ShowError({});
  FNote->clear();
  FRecord->setText(kStopCaption);
  FOpen->setEnabled(false);
  FProgress->setVisible(true);
  WatchRecording();
  FWatch.start();
}

void TTuneDialog::WatchRecording() {
  if (!FRecorder) return;
  const std::size_t recorded = FRecorder->Recorded();
  const int left = kRecordSeconds - SecondsOf(recorded);
  FProgress->setValue(int(recorded));
  FProgress->setFormat(QString("Recording: %1 s left").arg(left));
  if (!FRecorder->Recording()) FinishRecording();
}

void TTuneDialog::FinishRecording() {
  FWatch.stop();
  const bool full = FRecorder->Recorded() >= FRecorder->Capacity();
  const bool stoppedByItself = !full && !FRecorder->Recording();
  std::vector<float> samples = FRecorder->Finish();
  FRecorder.reset();
  FRecord->setText(kRecordCaption);
  FOpen->setEnabled(true);
  FProgress->setVisible(false);
  if (samples.empty()) {
    ShowError("Nothing was recorded: the sound device delivered no audio.");
    return;
  }
  const QString seconds = QString::number(double(samples.size()) / TRecording::kSampleRate, 'f', 1);
  UseTake(std::move(samples), kRecordingName);
  if (stoppedByItself) FNote->setText(QString("The sound device stopped after %1 s.").arg(seconds));
}

void TTuneDialog::OpenClicked() {
  const QString path = FSources.ChooseFile(this);
  if (!path.isEmpty()) LoadFile(path);
}

void TTuneDialog::LoadFile(const QString& Path) {
  try {
    TRecording recording(Path.toStdString());
    const std::size_t limit = std::size_t(kLongestTakeSeconds) * TRecording::kSampleRate;
    std::vector<float> samples;
    samples.reserve(std::min(limit, recording.ExpectedSamples() + kReadBlock));
    std::vector<float> block(kReadBlock);
    while (samples.size() < limit) {
      const std::size_t got = recording.Read(block.data(), std::min(kReadBlock, limit - samples.size()));
      if (got == 0) break;
      samples.insert(samples.end(), block.begin(), block.begin() + std::ptrdiff_t(got));
    }
    const bool cut = samples.size() >= limit && recording.Read(block.data(), 1) > 0;
    if (samples.empty()) throw EReplayInput(recording.Path() + " holds no audio");
    UseTake(std::move(samples), recording.Path());
    if (cut)
      FNote->setText(QString("Only the first %1 minutes of the file are used.").arg(kLongestTakeSeconds / 60));
  } catch (const EReplayInput& failure) {
    ShowError(QString::fromStdString(failure.what()));
  }
}

void TTuneDialog::UseTake(std::vector<float> Samples, const std::string& Name) {
  FTake = std::make_shared<const std::vector<float>>(std::move(Samples));
  FTakeName = Name;
  ShowError({});
  FNote->clear();
  Replay();
}

void TTuneDialog::SlidersMoved() {
  const TTuneValues values = Values();
  FGainText->setText(QString::number(values.Gain));
  FDelayText->setText(QString("%1 (%2 ms)").arg(values.Delay).arg(values.Delay * kMsPerDelayStep));
  Replay();
}

void TTuneDialog::Replay() {
  if (!FTake) return;
  const TTuneValues values = Values();
  TReplayRunSettings run;
  run.threshold = values.Gain;
  run.hangTimeMs = unsigned(values.Delay * kMsPerDelayStep);
  run.timeOutS = unsigned(std::max(FTimeOutS, 0));
  TTickTrace trace = RunReplay(TRecording(FTakeName, FTake), run);
  FSummary->setText(QString::fromStdString(SummaryLine(trace.KeyedSpans(), trace.EndS())));
  FPlot->Show(std::move(trace),
              TLevelPlot::Title(FTakeName, run.threshold, int(run.hangTimeMs), int(run.timeOutS)));
}

void TTuneDialog::ShowError(const QString& Text) {
  FError->setText(Text);
  FError->setVisible(!Text.isEmpty());
}

std::optional<TTuneValues> ShowTuneDialog(TTuneValues Current, int TimeOutS, QWidget* Parent, TTuneSources Sources,
                                          const TTuneRunner& Run) {
  TTuneDialog dialog(Current, TimeOutS, std::move(Sources), Parent);
  const int result = Run ? Run(dialog) : dialog.exec();
  if (result != QDialog::Accepted) return std::nullopt;
  return dialog.Values();
}

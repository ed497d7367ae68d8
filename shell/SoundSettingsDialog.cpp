/*
 * Lets the user choose a sound input while the chosen device is listened to and its level is
 * shown, and, once ShowPassThrough has run, a pass-through output with its lead, its level and a
 * test tone. Selecting a row closes any open capture and makes a new one through makeCapture_, the
 * sound card by default. That capture feeds a TVoxCore that only measures, and a timer reads its
 * spectrum into the level bar. Listening stops on each change of selection, in done() and in the
 * destructor. ExecuteSoundSettings builds the dialog, adds the pass-through form, runs it modally
 * and returns both choices on OK.
 */
#include "shell/SoundSettingsDialog.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

#include "audio/SoundInput.h"
#include "engine/AudioDevice.h"
#include "engine/LevelMeter.h"
#include "engine/Spectrum.h"
#include "shell/DialogFit.h"
#include "shell/SliderHints.h"

namespace {
// Both the level bar's range and its clamp, and the displayMax passed to LevelWords, so a full bar
// reads "100 or more".
constexpr int kLevelMax = 100;
// The spectrum bins the program's level reads.
constexpr int kBinStep = 2;
constexpr const char* kNotAvailable = "Not available";

std::unique_ptr<TAudioSource> SoundCardCapture(const TAudioDevice& device) {
  auto capture = std::make_unique<TSoundInput>();
  capture->SetDevice(device);
  return capture;
}

// Capture callback: the user pointer is the meter_ that Listen passes to Start.
void FeedMeter(const float* samples, std::size_t count, void* meter) {
  static_cast<TVoxCore*>(meter)->TakeSamples(samples, count);
}

// An empty description shows the device value alone; otherwise the value follows the description
// in brackets.
QString ItemText(const TAudioDeviceChoice& choice) {
  if (choice.Description.empty()) return QString::fromStdString(choice.Value);
  return QString::fromStdString(choice.Description + "  (" + choice.Value + ")");
}
}  // namespace

TSoundSettingsDialog::TSoundSettingsDialog(const std::vector<TAudioDeviceChoice>& choices, const std::string& current,
                                           QWidget* parent, TCaptureMaker makeCapture)
    : QDialog(parent), makeCapture_(makeCapture ? std::move(makeCapture) : &SoundCardCapture) {
  setWindowTitle("Sound Settings");
  setModal(true);
  // The timer's action is set before CreateControls, because its last step selects a row, which
  // starts listening and enables the timer.
  levelTimer_.SetOnTimer([this] { ShowLevel(); });
  CreateControls(choices, current);
  FitToScreen(*this);
}

// Closes the capture first, so it stops feeding meter_.
TSoundSettingsDialog::~TSoundSettingsDialog() { StopListening(); }

void TSoundSettingsDialog::CreateControls(const std::vector<TAudioDeviceChoice>& choices, const std::string& current) {
  // body_ is kept so that ShowPassThrough can add its form above the buttons later.
  QVBoxLayout* layout = body_ = AddScrollingBody(*this);
  layout->addWidget(new QLabel("Sound input:", this));
  list_ = new QListWidget(this);
  // Names whole: as wide as the longest where the screen allows, wrapped where it does not.
  list_->setWordWrap(true);
  list_->setTextElideMode(Qt::ElideNone);
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  std::vector<TAudioDeviceChoice> offered = choices;
  // A current device that is missing from the choices is put first as "Not available", so it stays
  // in the list and can still be selected.
  const bool listed = std::any_of(offered.begin(), offered.end(), [&](const auto& c) { return c.Value == current; });
  if (!listed) offered.insert(offered.begin(), {current, kNotAvailable});
  for (const auto& choice : offered) {
    auto* item = new QListWidgetItem(ItemText(choice), list_);
    item->setData(Qt::UserRole, QString::fromStdString(choice.Value));
    item->setToolTip(QString::fromStdString(choice.Value));
  }
  // The minimum width is the widest name plus frames and a 16 px margin, capped at four fifths of
  // the room the screen allows; past that cap, names wrap.
  int widest = 0;
  for (int row = 0; row < list_->count(); ++row)
    widest = std::max(widest, list_->fontMetrics().horizontalAdvance(list_->item(row)->text()));
  list_->setMinimumWidth(std::min(widest + 4 * list_->frameWidth() + 16, DialogRoom(*this).width() * 4 / 5));
  layout->addWidget(list_);

  levelBar_ = new QProgressBar(this);
  levelBar_->setRange(0, kLevelMax);
  levelBar_->setValue(0);
  // The level in the numbers of the main window's Gain hint.
  levelBar_->setFormat(QString::fromStdString("Level " + LevelWords(0, kLevelMax)));
  layout->addWidget(levelBar_);
  status_ = new QLabel(this);
  layout->addWidget(status_);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  ok_ = buttons->button(QDialogButtonBox::Ok);
  cancel_ = buttons->button(QDialogButtonBox::Cancel);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  this->layout()->addWidget(buttons);

  // The connection is made before the row is set, so selecting the current device starts listening
  // at once; find_if always finds it because of the insertion above.
  connect(list_, &QListWidget::currentRowChanged, this, [this](int row) { Listen(row); });
  const auto it = std::find_if(offered.begin(), offered.end(), [&](const auto& c) { return c.Value == current; });
  list_->setCurrentRow(int(it - offered.begin()));
}

std::string TSoundSettingsDialog::Choice() const {
  const QListWidgetItem* item = list_->currentItem();
  // Returns the stored device value rather than the shown text, and an empty string when no row is
  // current.
  return item ? item->data(Qt::UserRole).toString().toStdString() : std::string();
}

void TSoundSettingsDialog::done(int result) {
  // Stopping here covers accept, reject and closing the window alike.
  StopListening();
  QDialog::done(result);
}

void TSoundSettingsDialog::Listen(int row) {
  StopListening();  // first: the device may take one recording at a time
  // A negative row, when there is no current row, leaves everything stopped.
  if (row < 0) return;
  capture_ = makeCapture_(ParseAudioDevice(Choice()));
  // The meter is created once and reused for every device; StartRecording restarts it on each
  // selection.
  if (!meter_) {
    meter_ = std::make_unique<TVoxCore>();
    meter_->Shutdown();  // it measures, it never keys
  }
  meter_->StartRecording();
  // When Open or CanRecord fails, the capture exists but never runs, so ShowLevel reports "Not
  // available".
  if (capture_->Open() && capture_->CanRecord()) capture_->Start(&FeedMeter, meter_.get());
  ShowLevel();
  levelTimer_.SetEnabled(true);
}

// Does nothing more than disable the timer when no capture is open, so both done and the
// destructor can call it.
void TSoundSettingsDialog::StopListening() {
  levelTimer_.SetEnabled(false);
  if (capture_) capture_->Close();
  capture_.reset();
}

void TSoundSettingsDialog::ShowLevel() {
  // With no running capture the bar drops to 0; otherwise the spectrum level, clamped to 0–100, is
  // shown in the same words as the Gain hint, e.g. "Level 7 (−15 dBFS)".
  if (!capture_ || capture_->State() != TAudioSource::TState::kRunning) {
    levelBar_->setValue(0);
    levelBar_->setFormat(QString::fromStdString("Level " + LevelWords(0, kLevelMax)));
    status_->setText(kNotAvailable);
    return;
  }
  TFFTBlock spectrum{};
  meter_->TakeSpectrum(spectrum);
  const int level = std::clamp(TickLevel(spectrum, kBinStep), 0, kLevelMax);
  levelBar_->setValue(level);
  levelBar_->setFormat(QString::fromStdString("Level " + LevelWords(level, kLevelMax)));
  status_->clear();
}

void TSoundSettingsDialog::ShowPassThrough(const std::vector<TAudioDeviceChoice>& outputs,
                                           const TPassThroughSettings& current, TTestTone testTone) {
  using T = TPassThroughSettings;
  testTone_ = std::move(testTone);
  // shown_ is what PassThroughChoice returns if the form below was never built.
  shown_ = current;
  auto* form = new QFormLayout;
  outputBox_ = new QComboBox(this);
  const std::string value = AudioOutputValue(current.Output);
  std::vector<TAudioDeviceChoice> offered = outputs;
  // As with the inputs, a missing current output is offered first as "Not available", so findData
  // below always finds it.
  if (std::none_of(offered.begin(), offered.end(), [&](const auto& c) { return c.Value == value; }))
    offered.insert(offered.begin(), {value, kNotAvailable});
  for (const auto& choice : offered) outputBox_->addItem(ItemText(choice), QString::fromStdString(choice.Value));
  outputBox_->setCurrentIndex(outputBox_->findData(QString::fromStdString(value)));
  // A sound server's output names are long: the field keeps a sensible width
  // (its tip shows the name whole), the list that drops down shows them whole.
  outputBox_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  outputBox_->setMinimumContentsLength(32);
  // The drop-down list is as wide as its widest name plus frames and 24 px, but no wider than the
  // dialog's room.
  outputBox_->view()->setMinimumWidth(std::min(
      outputBox_->view()->sizeHintForColumn(0) + 2 * outputBox_->view()->frameWidth() + 24, DialogRoom(*this).width()));
  // The tip carries the full name, because the field itself may cut it short; it is set now and on
  // every change.
  const auto showTip = [this] { outputBox_->setToolTip(outputBox_->currentText()); };
  connect(outputBox_, &QComboBox::currentIndexChanged, this, showTip);
  showTip();
  form->addRow("Pass audio to:", outputBox_);
  leadBox_ = new QSpinBox(this);
  leadBox_->setRange(T::kLeadMin, T::kLeadMax);
  leadBox_->setValue(current.LeadMs);
  leadBox_->setToolTip("How long the audio is held back, so that the radio is keyed before the speech reaches it");
  form->addRow("Lead (ms):", leadBox_);
  levelBox_ = new QSpinBox(this);
  levelBox_->setRange(T::kLevelMin, T::kLevelMax);
  levelBox_->setValue(current.LevelDb);
  form->addRow("Level (dB):", levelBox_);
  toneButton_ = new QPushButton("Test tone", this);
  toneButton_->setToolTip("Keys the radio and sends 1 kHz at -20 dBFS for 2 s");
  toneLabel_ = new QLabel(this);
  form->addRow(toneButton_, toneLabel_);
  connect(toneButton_, &QPushButton::clicked, this, [this] {
    // The tone function returns an empty string when the tone starts and a reason otherwise; with
    // no function, the reason is fixed.
    const std::string why = testTone_ ? testTone_(PassThroughChoice()) : std::string("No test tone here");
    toneLabel_->setText(QString::fromStdString(why.empty() ? "Sending the test tone" : why));
  });
  // Choosing no output disables lead, level and the test tone, which would have nothing to act on.
  const auto noOutput = [this] { return outputBox_->currentData().toString() == kNoAudioOutput; };
  const auto showOutput = [this, noOutput] {
    leadBox_->setEnabled(!noOutput());
    levelBox_->setEnabled(!noOutput());
    toneButton_->setEnabled(!noOutput());
  };
  connect(outputBox_, &QComboBox::currentIndexChanged, this, showOutput);
  showOutput();
  // Above OK and Cancel.
  body_->addLayout(form);
  // Fitted again, because the form has made the dialog taller.
  FitToScreen(*this);
}

TPassThroughSettings TSoundSettingsDialog::PassThroughChoice() const {
  // Without the form, the settings that were passed in come back unchanged.
  if (!outputBox_) return shown_;
  TPassThroughSettings chosen;
  chosen.Output = ParseAudioOutput(outputBox_->currentData().toString().toStdString());
  chosen.LeadMs = leadBox_->value();
  chosen.LevelDb = levelBox_->value();
  return chosen;
}

std::optional<TSoundChoice> ExecuteSoundSettings(QWidget* parent, const std::string& current,
                                                 const TPassThroughSettings& passThrough,
                                                 const TSoundSettingsDialog::TTestTone& testTone) {
  // ShowPassThrough must follow construction, since it adds to the body that CreateControls built;
  // Cancel returns nullopt.
  TSoundSettingsDialog dialog(ListAudioDevices(), current, parent);
  dialog.ShowPassThrough(ListAudioOutputs(), passThrough, testTone);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return TSoundChoice{dialog.Choice(), dialog.PassThroughChoice()};
}

#include "shell/SoundSettingsDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "engine/Spectrum.h"
#include "engine/AudioDevice.h"
#include "engine/LevelMeter.h"
#include "audio/SoundInput.h"

namespace {
constexpr int kLevelMax = 100;
// The spectrum bins the program's level reads.
constexpr int kBinStep = 2;
constexpr const char* kNotAvailable = "Not available";

std::unique_ptr<TAudioSource> SoundCardCapture(const TAudioDevice& device) {
  auto capture = std::make_unique<TSoundInput>();
  capture->SetDevice(device);
  return capture;
}

void FeedMeter(const float* samples, std::size_t count, void* meter) {
  static_cast<TVoxCore*>(meter)->TakeSamples(samples, count);
}

QString ItemText(const TAudioDeviceChoice& choice) {
  if (choice.Description.empty()) return QString::fromStdString(choice.Value);
  return QString::fromStdString(choice.Description + "  (" + choice.Value + ")");
}
}  // namespace

TSoundSettingsDialog::TSoundSettingsDialog(const std::vector<TAudioDeviceChoice>& choices,
                                           const std::string& current, QWidget* parent, TCaptureMaker makeCapture)
    : QDialog(parent), makeCapture_(makeCapture ? std::move(makeCapture) : &SoundCardCapture) {
  setWindowTitle("Sound Settings");
  setModal(true);
  levelTimer_.SetOnTimer([this] { ShowLevel(); });
  CreateControls(choices, current);
}

TSoundSettingsDialog::~TSoundSettingsDialog() { StopListening(); }

void TSoundSettingsDialog::CreateControls(const std::vector<TAudioDeviceChoice>& choices,
                                          const std::string& current) {
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel("Sound input:", this));
  list_ = new QListWidget(this);
  std::vector<TAudioDeviceChoice> offered = choices;
  const bool listed = std::any_of(offered.begin(), offered.end(), [&](const auto& c) { return c.Value == current; });
  if (!listed) offered.insert(offered.begin(), {current, kNotAvailable});
  for (const auto& choice : offered) {
    auto* item = new QListWidgetItem(ItemText(choice), list_);
    item->setData(Qt::UserRole, QString::fromStdString(choice.Value));
    item->setToolTip(QString::fromStdString(choice.Value));
  }
  layout->addWidget(list_);

  levelBar_ = new QProgressBar(this);
  levelBar_->setRange(0, kLevelMax);
  levelBar_->setValue(0);
  levelBar_->setFormat("Level %v");
  layout->addWidget(levelBar_);
  status_ = new QLabel(this);
  layout->addWidget(status_);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  ok_ = buttons->button(QDialogButtonBox::Ok);
  cancel_ = buttons->button(QDialogButtonBox::Cancel);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);

  connect(list_, &QListWidget::currentRowChanged, this, [this](int row) { Listen(row); });
  const auto it = std::find_if(offered.begin(), offered.end(), [&](const auto& c) { return c.Value == current; });
  list_->setCurrentRow(int(it - offered.begin()));
}

std::string TSoundSettingsDialog::Choice() const {
  const QListWidgetItem* item = list_->currentItem();
  return item ? item->data(Qt::UserRole).toString().toStdString() : std::string();
}

void TSoundSettingsDialog::done(int result) {
  StopListening();
  QDialog::done(result);
}

void TSoundSettingsDialog::Listen(int row) {
  StopListening();  // first: the device may take one recording at a time
  if (row < 0) return;
  capture_ = makeCapture_(ParseAudioDevice(Choice()));
  if (!meter_) {
    meter_ = std::make_unique<TVoxCore>();
    meter_->Shutdown();  // it measures, it never keys
  }
  meter_->StartRecording();
  if (capture_->Open() && capture_->CanRecord()) capture_->Start(&FeedMeter, meter_.get());
  ShowLevel();
  levelTimer_.SetEnabled(true);
}

void TSoundSettingsDialog::StopListening() {
  levelTimer_.SetEnabled(false);
  if (capture_) capture_->Close();
  capture_.reset();
}

void TSoundSettingsDialog::ShowLevel() {
  if (!capture_ || capture_->State() != TAudioSource::TState::kRunning) {
    levelBar_->setValue(0);
    status_->setText(kNotAvailable);
    return;
  }
  TFFTBlock spectrum{};
  meter_->TakeSpectrum(spectrum);
  levelBar_->setValue(std::clamp(TickLevel(spectrum, kBinStep), 0, kLevelMax));
  status_->clear();
}

std::optional<std::string> ExecuteSoundSettings(QWidget* parent, const std::string& current) {
  TSoundSettingsDialog dialog(ListAudioDevices(), current, parent);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.Choice();
}

#include "shell/PttSettingsDialog.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <filesystem>

#include "platform/TextCase.h"
#include "ptt/LinePresets.h"

namespace {

constexpr std::pair<TPttMethod, const char*> kMethods[] = {
    {TPttMethod::kSerial, "Serial port lines (DTR, RTS)"},
    {TPttMethod::kCm108, "CM108 GPIO pin (USB sound adapter)"},
    {TPttMethod::kCat, "CAT (Hamlib)"},
    {TPttMethod::kNone, "None (watch only, never key)"},
};

constexpr std::pair<TLineRole, const char*> kRoles[] = {
    {TLineRole::kPtt, "PTT (high while keyed)"},
    {TLineRole::kPttLow, "PTT-LOW (low while keyed)"},
    {TLineRole::kHigh, "HIGH (held)"},
    {TLineRole::kLow, "LOW (held)"},
};

constexpr const char* kCustomPreset = "Custom";

template <typename Enum, size_t N>
void FillList(QComboBox* List, const std::pair<Enum, const char*> (&Items)[N]) {
  for (const auto& [value, text] : Items) List->addItem(text, static_cast<int>(value));
}

template <typename Enum>
Enum SelectedValue(const QComboBox* List) {
  return static_cast<Enum>(List->currentData().toInt());
}

template <typename Enum>
void Select(QComboBox* List, Enum Value) {
  List->setCurrentIndex(List->findData(static_cast<int>(Value)));
}

// The hidraw devices there are, by name only: listing /dev opens none of them.
QStringList HidrawDevices() {
  QStringList devices;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/dev", error))
    if (entry.path().filename().string().starts_with("hidraw")) devices << QString::fromStdString(entry.path());
  devices.sort();
  return devices;
}

std::string Pattern(const TModemLines& Lines) {
  return "DTR=" + std::to_string(Lines.DTR) + " RTS=" + std::to_string(Lines.RTS);
}

// The device as the settings file has it, or empty when it is none.
std::string Cm108DeviceText(const QComboBox* List) {
  const std::string text = List->currentText().trimmed().toStdString();
  if (SameTextIgnoringCase(text, kCm108AutoDevice)) return kCm108AutoDevice;
  return IsValidCm108Device(text) ? text : std::string();
}

}  // namespace

TPttSettingsDialog::TPttSettingsDialog(const TPttSettings& Current, TTestKeying TestKeying, QWidget* Parent)
    : QDialog(Parent), FOpened(Current), FTestKeying(std::move(TestKeying)) {
  setWindowTitle("PTT Settings");
  setModal(true);
  new QVBoxLayout(this);
  CreateMethod();
  CreateSerialGroup();
  CreateCm108Group();
  CreateCatGroup();
  CreateButtons();
  ShowSettings(Current);
  FTestLimit.SetOnTimer([this] { EndTest(); });
}

TPttSettingsDialog::~TPttSettingsDialog() { EndTest(); }

void TPttSettingsDialog::CreateMethod() {
  auto* form = new QFormLayout;
  FMethod = new QComboBox(this);
  FillList(FMethod, kMethods);
  form->addRow("Keying", FMethod);
  static_cast<QVBoxLayout*>(layout())->addLayout(form);
  connect(FMethod, &QComboBox::currentIndexChanged, this, &TPttSettingsDialog::MethodChanged);
}

void TPttSettingsDialog::CreateSerialGroup() {
  FSerialGroup = new QGroupBox("Serial port lines", this);
  auto* form = new QFormLayout(FSerialGroup);
  FPreset = new QComboBox(FSerialGroup);
  for (const TLinePreset& preset : LinePresets()) FPreset->addItem(QString::fromStdString(preset.Name));
  FPreset->addItem(kCustomPreset);
  FDTR = new QComboBox(FSerialGroup);
  FRTS = new QComboBox(FSerialGroup);
  FillList(FDTR, kRoles);
  FillList(FRTS, kRoles);
  FPattern = new QLabel(FSerialGroup);
  FLowWarning = new QLabel("Warning: with PTT-LOW the transmitter keys if TALMO dies or the adapter resets.",
                           FSerialGroup);
  FLowWarning->setStyleSheet("color: #b00000");
  form->addRow("Cable", FPreset);
  form->addRow("DTR", FDTR);
  form->addRow("RTS", FRTS);
  form->addRow(FPattern);
  form->addRow(FLowWarning);
  layout()->addWidget(FSerialGroup);
  connect(FPreset, &QComboBox::currentIndexChanged, this, &TPttSettingsDialog::PresetChosen);
  connect(FDTR, &QComboBox::currentIndexChanged, this, &TPttSettingsDialog::RolesChanged);
  connect(FRTS, &QComboBox::currentIndexChanged, this, &TPttSettingsDialog::RolesChanged);
}

void TPttSettingsDialog::CreateCm108Group() {
  FCm108Group = new QGroupBox("CM108 GPIO", this);
  auto* form = new QFormLayout(FCm108Group);
  FCm108Device = new QComboBox(FCm108Group);
  FCm108Device->setEditable(true);  // a device not plugged in yet can be named
  FCm108Device->addItem(kCm108AutoDevice);
  FCm108Device->addItems(HidrawDevices());
  FCm108Gpio = new QSpinBox(FCm108Group);
  FCm108Gpio->setRange(kCm108GpioMin, kCm108GpioMax);
  form->addRow("Device", FCm108Device);
  form->addRow("GPIO pin", FCm108Gpio);
  layout()->addWidget(FCm108Group);
  connect(FCm108Device, &QComboBox::currentTextChanged, this, &TPttSettingsDialog::UpdateOk);
}

void TPttSettingsDialog::CreateCatGroup() {
  FCatGroup = new QGroupBox("CAT (Hamlib)", this);
  auto* form = new QFormLayout(FCatGroup);
  FCatModel = new QSpinBox(FCatGroup);
  FCatModel->setRange(kCatModelMin, kCatModelMax);
  FCatPort = new QLineEdit(FCatGroup);
  FCatPort->setPlaceholderText("/dev/ttyUSB0, or host:port for model 2");
  FCatRate = new QComboBox(FCatGroup);
  for (int rate : kCatRates) FCatRate->addItem(QString::number(rate), rate);
  form->addRow("Rig model", FCatModel);
  form->addRow("Port", FCatPort);
  form->addRow("Rate", FCatRate);
  layout()->addWidget(FCatGroup);
  connect(FCatPort, &QLineEdit::textChanged, this, &TPttSettingsDialog::UpdateOk);
}

void TPttSettingsDialog::CreateButtons() {
  FTest = new QPushButton("Test PTT", this);
  FTest->setToolTip("Keys the transmitter through the output in use while held, for at most 5 s");
  FTest->setAutoDefault(false);
  FOk = new QPushButton("OK", this);
  FCancel = new QPushButton("Cancel", this);
  FOk->setDefault(true);
  connect(FTest, &QPushButton::pressed, this, &TPttSettingsDialog::StartTest);
  connect(FTest, &QPushButton::released, this, &TPttSettingsDialog::EndTest);
  connect(FOk, &QPushButton::clicked, this, &QDialog::accept);
  connect(FCancel, &QPushButton::clicked, this, &QDialog::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(FTest);
  buttons->addStretch();
  buttons->addWidget(FOk);
  buttons->addWidget(FCancel);
  static_cast<QVBoxLayout*>(layout())->addLayout(buttons);
}

void TPttSettingsDialog::ShowSettings(const TPttSettings& Settings) {
  Select(FMethod, Settings.Method);
  Select(FDTR, Settings.DTR);
  Select(FRTS, Settings.RTS);
  if (FCm108Device->findText(QString::fromStdString(Settings.Cm108Device)) < 0)
    FCm108Device->addItem(QString::fromStdString(Settings.Cm108Device));
  FCm108Device->setCurrentText(QString::fromStdString(Settings.Cm108Device));
  FCm108Gpio->setValue(Settings.Cm108Gpio);
  FCatModel->setValue(Settings.CatModel);
  FCatPort->setText(QString::fromStdString(Settings.CatPort));
  FCatRate->setCurrentIndex(FCatRate->findData(Settings.CatRate));
  RolesChanged();
  MethodChanged();
}

TPttSettings TPttSettingsDialog::Settings() const {
  TPttSettings settings = FOpened;
  settings.Method = SelectedValue<TPttMethod>(FMethod);
  settings.DTR = SelectedValue<TLineRole>(FDTR);
  settings.RTS = SelectedValue<TLineRole>(FRTS);
  if (const std::string device = Cm108DeviceText(FCm108Device); !device.empty()) settings.Cm108Device = device;
  settings.Cm108Gpio = FCm108Gpio->value();
  settings.CatModel = FCatModel->value();
  if (const QString port = FCatPort->text().trimmed(); !port.isEmpty()) settings.CatPort = port.toStdString();
  if (FCatRate->currentIndex() >= 0) settings.CatRate = FCatRate->currentData().toInt();
  return settings;
}

void TPttSettingsDialog::MethodChanged() {
  const TPttMethod method = SelectedValue<TPttMethod>(FMethod);
  FSerialGroup->setEnabled(method == TPttMethod::kSerial);
  FCm108Group->setEnabled(method == TPttMethod::kCm108);
  FCatGroup->setEnabled(method == TPttMethod::kCat);
  UpdateOk();
}

void TPttSettingsDialog::PresetChosen(int Index) {
  if (FShowingPreset || Index < 0 || static_cast<size_t>(Index) >= LinePresets().size()) return;
  const TLinePreset& preset = LinePresets()[static_cast<size_t>(Index)];
  // Both roles first, so the half-set pair in between picks no other preset.
  FApplyingPreset = true;
  Select(FDTR, preset.DTR);
  Select(FRTS, preset.RTS);
  FApplyingPreset = false;
  RolesChanged();
}

void TPttSettingsDialog::RolesChanged() {
  if (FApplyingPreset) return;
  const TLineRole dtr = SelectedValue<TLineRole>(FDTR);
  const TLineRole rts = SelectedValue<TLineRole>(FRTS);
  // Two presets may share their roles: the one chosen stays shown.
  const auto shown = static_cast<size_t>(FPreset->currentIndex());
  const bool shownFits =
      shown < LinePresets().size() && LinePresets()[shown].DTR == dtr && LinePresets()[shown].RTS == rts;
  if (!shownFits) {
    FShowingPreset = true;
    FPreset->setCurrentIndex(static_cast<int>(FindLinePreset(dtr, rts).value_or(LinePresets().size())));
    FShowingPreset = false;
  }
  if (IsKeyingRole(dtr) || IsKeyingRole(rts))
    FPattern->setText(QString::fromStdString("Keyed: " + Pattern(LinePattern(dtr, rts, true)) +
                                             "   Idle: " + Pattern(LinePattern(dtr, rts, false))));
  else
    FPattern->setText("Neither line keys: set DTR or RTS to PTT or PTT-LOW.");
  FLowWarning->setVisible(dtr == TLineRole::kPttLow || rts == TLineRole::kPttLow);
}

void TPttSettingsDialog::UpdateOk() {
  const bool deviceFits = !Cm108DeviceText(FCm108Device).empty();
  const bool portFits = !FCatPort->text().trimmed().isEmpty();
  const TPttMethod method = SelectedValue<TPttMethod>(FMethod);
  FOk->setEnabled((method != TPttMethod::kCm108 || deviceFits) && (method != TPttMethod::kCat || portFits));
}

void TPttSettingsDialog::StartTest() {
  if (FTesting) return;
  FTesting = true;
  FTestLimit.SetEnabled(true);
  if (FTestKeying) FTestKeying(true);
}

void TPttSettingsDialog::EndTest() {
  if (!FTesting) return;
  FTesting = false;
  FTestLimit.SetEnabled(false);
  if (FTestKeying) FTestKeying(false);
}

void TPttSettingsDialog::done(int Result) {
  EndTest();
  QDialog::done(Result);
}

std::optional<TPttSettings> ShowPttSettingsDialog(const TPttSettings& Current,
                                                  TPttSettingsDialog::TTestKeying TestKeying, QWidget* Parent,
                                                  const TPttSettingsRunner& Run) {
  TPttSettingsDialog dialog(Current, std::move(TestKeying), Parent);
  const int result = Run ? Run(dialog) : dialog.exec();
  if (result != QDialog::Accepted) return std::nullopt;
  return dialog.Settings();
}

/*
 * A modal dialog for editing the keying settings. The constructor builds the method list and one
 * group per method, fills them from the given settings, and fits the dialog to the screen. Changes
 * to the method, the cable preset and the line roles update which group is enabled, which preset
 * shows and whether OK is enabled. Settings starts from the settings the dialog was opened with
 * and overwrites only what the fields hold validly. Test PTT keys through a callback while held;
 * ShowPttSettingsDialog runs the dialog and returns settings only on OK.
 */
#include "shell/PttSettingsDialog.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>
#include <tuple>

#include "platform/TextCase.h"
#include "ptt/CatModule.h"
#include "ptt/LinePresets.h"
#include "shell/DialogFit.h"

namespace {

// Each item stores its enum value as an int in the list item's data, so the order here is display
// order only; SelectedValue and Select map back by value.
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

// The item added after the presets, shown when the two roles match no preset.
constexpr const char* kCustomPreset = "Custom";

template <typename Enum, size_t N>
void FillList(QComboBox* list, const std::pair<Enum, const char*> (&items)[N]) {
  for (const auto& [value, text] : items) list->addItem(text, static_cast<int>(value));
}

template <typename Enum>
Enum SelectedValue(const QComboBox* list) {
  return static_cast<Enum>(list->currentData().toInt());
}

template <typename Enum>
void Select(QComboBox* list, Enum value) {
  // findData returns -1 for a value not in the list, which leaves the list with no current item.
  list->setCurrentIndex(list->findData(static_cast<int>(value)));
}

// The hidraw devices there are, by name only: listing /dev opens none of them.
QStringList HidrawDevices() {
  QStringList devices;
  std::error_code error;
  // The error_code form keeps a missing or unreadable /dev from throwing; the list is then just
  // empty.
  for (const auto& entry : std::filesystem::directory_iterator("/dev", error))
    if (entry.path().filename().string().starts_with("hidraw")) devices << QString::fromStdString(entry.path());
  devices.sort();
  return devices;
}

std::string Pattern(const TModemLines& lines) {
  return "DTR=" + std::to_string(lines.DTR) + " RTS=" + std::to_string(lines.RTS);
}

// The device as the settings file has it, or empty when it is none.
std::string Cm108DeviceText(const QComboBox* list) {
  const std::string text = list->currentText().trimmed().toStdString();
  // A case-insensitive match of the auto keyword is stored in its own spelling. Anything else must
  // pass IsValidCm108Device or comes back empty, which disables OK and leaves the saved device as
  // it was.
  if (SameTextIgnoringCase(text, kCm108AutoDevice)) return kCm108AutoDevice;
  return IsValidCm108Device(text) ? text : std::string();
}

}  // namespace

TPttSettingsDialog::TPttSettingsDialog(const TPttSettings& current, TTestKeying testKeying, QWidget* parent)
    : QDialog(parent), opened_(current), testKeying_(std::move(testKeying)) {
  setWindowTitle("PTT Settings");
  setModal(true);
  // The body layout must exist before the Create methods add to it, and CreateButtons uses the
  // outer layout that AddScrollingBody makes.
  body_ = AddScrollingBody(*this);
  CreateMethod();
  CreateSerialGroup();
  CreateCm108Group();
  CreateCatGroup();
  CreateButtons();
  // ShowSettings runs only after every widget exists, since the RolesChanged and MethodChanged it
  // calls touch all the groups and the OK button.
  ShowSettings(current);
  testLimit_.SetOnTimer([this] { EndTest(); });
  // Fitted last, once every group and the test label are in the layout.
  FitToScreen(*this);
}

// Releases the transmitter if the dialog goes away while Test PTT is held.
TPttSettingsDialog::~TPttSettingsDialog() { EndTest(); }

void TPttSettingsDialog::CreateMethod() {
  auto* form = new QFormLayout;
  method_ = new QComboBox(this);
  FillList(method_, kMethods);
  form->addRow("Keying", method_);
  body_->addLayout(form);
  // Connected after FillList, so the first item becoming current while the list fills does not
  // call MethodChanged before the groups exist.
  connect(method_, &QComboBox::currentIndexChanged, this, &TPttSettingsDialog::MethodChanged);
}

void TPttSettingsDialog::CreateSerialGroup() {
  serialGroup_ = new QGroupBox("Serial port lines", this);
  auto* form = new QFormLayout(serialGroup_);
  serialPort_ = new QComboBox(serialGroup_);
  // Editable, and as wide as the dialog: a /dev/serial/by-id path is long, and
  // its tip shows it whole where it still does not fit.
  serialPort_->setEditable(true);
  serialPort_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  serialPort_->setMinimumContentsLength(20);
  serialPort_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  connect(serialPort_, &QComboBox::currentTextChanged, serialPort_,
          [this](const QString& text) { serialPort_->setToolTip(text); });
  preset_ = new QComboBox(serialGroup_);
  // The preset list's indices match LinePresets() one to one, with Custom at index
  // LinePresets().size(); PresetChosen and RolesChanged rely on this.
  for (const TLinePreset& preset : LinePresets()) preset_->addItem(QString::fromStdString(preset.Name));
  preset_->addItem(kCustomPreset);
  dTR_ = new QComboBox(serialGroup_);
  rTS_ = new QComboBox(serialGroup_);
  FillList(dTR_, kRoles);
  FillList(rTS_, kRoles);
  pattern_ = new QLabel(serialGroup_);
  lowWarning_ =
      new QLabel("Warning: with PTT-LOW the transmitter keys if TALMO dies or the adapter resets.", serialGroup_);
  lowWarning_->setStyleSheet("color: #b00000");
  // Wrapped, and its place kept while hidden: the dialog neither widens nor jumps when it shows.
  lowWarning_->setWordWrap(true);
  QSizePolicy keepPlace = lowWarning_->sizePolicy();
  keepPlace.setRetainSizeWhenHidden(true);
  lowWarning_->setSizePolicy(keepPlace);
  form->addRow("Port", serialPort_);
  form->addRow("Cable", preset_);
  form->addRow("DTR", dTR_);
  form->addRow("RTS", rTS_);
  form->addRow(pattern_);
  form->addRow(lowWarning_);
  body_->addWidget(serialGroup_);
  // Connected after the lists are filled, so their first items becoming current trigger neither
  // handler during construction.
  connect(preset_, &QComboBox::currentIndexChanged, this, &TPttSettingsDialog::PresetChosen);
  connect(dTR_, &QComboBox::currentIndexChanged, this, &TPttSettingsDialog::RolesChanged);
  connect(rTS_, &QComboBox::currentIndexChanged, this, &TPttSettingsDialog::RolesChanged);
}

void TPttSettingsDialog::CreateCm108Group() {
  cm108Group_ = new QGroupBox("CM108 GPIO", this);
  auto* form = new QFormLayout(cm108Group_);
  cm108Device_ = new QComboBox(cm108Group_);
  cm108Device_->setEditable(true);  // a device not plugged in yet can be named
  cm108Device_->addItem(kCm108AutoDevice);
  cm108Device_->addItems(HidrawDevices());
  cm108Gpio_ = new QSpinBox(cm108Group_);
  cm108Gpio_->setRange(kCm108GpioMin, kCm108GpioMax);
  form->addRow("Device", cm108Device_);
  form->addRow("GPIO pin", cm108Gpio_);
  body_->addWidget(cm108Group_);
  // Each edit of the device text checks OK again, since an invalid device disables it.
  connect(cm108Device_, &QComboBox::currentTextChanged, this, &TPttSettingsDialog::UpdateOk);
}

void TPttSettingsDialog::CreateCatGroup() {
  catGroup_ = new QGroupBox("CAT (Hamlib)", this);
  auto* form = new QFormLayout(catGroup_);
  // Hamlib's rigs by name, with a field that narrows the list: filled when
  // CAT is chosen, so Hamlib is loaded only by someone who keys over CAT.
  catSearch_ = new QLineEdit(catGroup_);
  catSearch_->setPlaceholderText("Search, e.g. FT-991 or 1035");
  catSearch_->setClearButtonEnabled(true);
  catModel_ = new QComboBox(catGroup_);
  catModel_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  catModel_->setMinimumContentsLength(24);
  // Each keystroke rebuilds the rig list, keeping the current model selected.
  connect(catSearch_, &QLineEdit::textChanged, this, [this] { ShowCatRigs(CatModel()); });
  catPort_ = new QLineEdit(catGroup_);
  catPort_->setPlaceholderText("/dev/ttyUSB0, or host:port for model 2");
  catRate_ = new QComboBox(catGroup_);
  // The rate is stored as item data, so ShowSettings and Settings look rates up by value.
  for (int rate : kCatRates) catRate_->addItem(QString::number(rate), rate);
  form->addRow("Search", catSearch_);
  form->addRow("Rig model", catModel_);
  form->addRow("Port", catPort_);
  form->addRow("Rate", catRate_);
  body_->addWidget(catGroup_);
  connect(catPort_, &QLineEdit::textChanged, this, &TPttSettingsDialog::UpdateOk);
}

void TPttSettingsDialog::CreateButtons() {
  test_ = new QPushButton("Test PTT", this);
  test_->setToolTip("Keys the transmitter through the output in use while held, for at most 5 s");
  test_->setAutoDefault(false);
  ok_ = new QPushButton("OK", this);
  cancel_ = new QPushButton("Cancel", this);
  ok_->setDefault(true);
  connect(test_, &QPushButton::pressed, this, &TPttSettingsDialog::StartTest);
  connect(test_, &QPushButton::released, this, &TPttSettingsDialog::EndTest);
  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  testLabel_ = new QLabel(this);
  testLabel_->setWordWrap(true);
  testLabel_->setText("Hold Test PTT to key the transmitter.");
  body_->addWidget(testLabel_);
  // Its ticks refresh the label while the test is held; StartTest and EndTest turn it on and off.
  testLook_.SetOnTimer([this] { ShowTestResult(); });
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(test_);
  buttons->addStretch();
  buttons->addWidget(ok_);
  buttons->addWidget(cancel_);
  // layout() is the outer QVBoxLayout from AddScrollingBody, so the buttons sit below the scroll
  // area and stay in sight.
  static_cast<QVBoxLayout*>(layout())->addLayout(buttons);
}

void TPttSettingsDialog::ShowSettings(const TPttSettings& settings) {
  Select(method_, settings.Method);
  Select(dTR_, settings.DTR);
  Select(rTS_, settings.RTS);
  // A saved device with no such hidraw entry now is added, so it still appears in the list.
  if (cm108Device_->findText(QString::fromStdString(settings.Cm108Device)) < 0)
    cm108Device_->addItem(QString::fromStdString(settings.Cm108Device));
  cm108Device_->setCurrentText(QString::fromStdString(settings.Cm108Device));
  cm108Gpio_->setValue(settings.Cm108Gpio);
  shownModel_ = settings.CatModel;
  ShowCatRigs(settings.CatModel);
  catPort_->setText(QString::fromStdString(settings.CatPort));
  // An unknown rate leaves no rate selected; Settings then keeps the rate the dialog was opened
  // with.
  catRate_->setCurrentIndex(catRate_->findData(settings.CatRate));
  // Called directly because currentIndexChanged fires only when a Select actually changes the
  // index.
  RolesChanged();
  MethodChanged();
}

TPttSettings TPttSettingsDialog::Settings() const {
  // Starting from opened_ keeps every field the dialog does not show, and lets an invalid device,
  // an empty port or a missing rate fall back to the opened value instead of blanking it.
  TPttSettings settings = opened_;
  settings.Method = SelectedValue<TPttMethod>(method_);
  settings.DTR = SelectedValue<TLineRole>(dTR_);
  settings.RTS = SelectedValue<TLineRole>(rTS_);
  if (const std::string device = Cm108DeviceText(cm108Device_); !device.empty()) settings.Cm108Device = device;
  settings.Cm108Gpio = cm108Gpio_->value();
  settings.CatModel = CatModel();
  if (const QString port = catPort_->text().trimmed(); !port.isEmpty()) settings.CatPort = port.toStdString();
  if (catRate_->currentIndex() >= 0) settings.CatRate = catRate_->currentData().toInt();
  return settings;
}

void TPttSettingsDialog::MethodChanged() {
  const TPttMethod method = SelectedValue<TPttMethod>(method_);
  serialGroup_->setEnabled(method == TPttMethod::kSerial);
  cm108Group_->setEnabled(method == TPttMethod::kCm108);
  catGroup_->setEnabled(method == TPttMethod::kCat);
  // Hamlib's rig list is loaded only the first time CAT is chosen; catRigs_ holds it from then on.
  if (method == TPttMethod::kCat && !catRigs_) SetCatRigs(ListCatRigs());
  UpdateOk();
}

void TPttSettingsDialog::PresetChosen(int index) {
  // showingPreset_ is set while RolesChanged moves the list itself, so that move is not taken as a
  // choice; Custom's index and -1 are ignored too.
  if (showingPreset_ || index < 0 || static_cast<size_t>(index) >= LinePresets().size()) return;
  const TLinePreset& preset = LinePresets()[static_cast<size_t>(index)];
  // Both roles first, so the half-set pair in between picks no other preset.
  applyingPreset_ = true;
  Select(dTR_, preset.DTR);
  Select(rTS_, preset.RTS);
  applyingPreset_ = false;
  RolesChanged();
}

void TPttSettingsDialog::RolesChanged() {
  if (applyingPreset_) return;
  const TLineRole dtr = SelectedValue<TLineRole>(dTR_);
  const TLineRole rts = SelectedValue<TLineRole>(rTS_);
  // Two presets may share their roles: the one chosen stays shown.
  const auto shown = static_cast<size_t>(preset_->currentIndex());
  const bool shownFits =
      shown < LinePresets().size() && LinePresets()[shown].DTR == dtr && LinePresets()[shown].RTS == rts;
  if (!shownFits) {
    showingPreset_ = true;
    // With no matching preset, value_or gives LinePresets().size(), the index of Custom.
    preset_->setCurrentIndex(static_cast<int>(FindLinePreset(dtr, rts).value_or(LinePresets().size())));
    showingPreset_ = false;
  }
  // The pattern line shows both lines' levels, keyed and idle, from LinePattern; with no keying
  // role it asks for one instead.
  if (IsKeyingRole(dtr) || IsKeyingRole(rts))
    pattern_->setText(QString::fromStdString("Keyed: " + Pattern(LinePattern(dtr, rts, true)) +
                                             "   Idle: " + Pattern(LinePattern(dtr, rts, false))));
  else
    pattern_->setText("Neither line keys: set DTR or RTS to PTT or PTT-LOW.");
  lowWarning_->setVisible(dtr == TLineRole::kPttLow || rts == TLineRole::kPttLow);
}

void TPttSettingsDialog::UpdateOk() {
  const bool deviceFits = !Cm108DeviceText(cm108Device_).empty();
  const bool portFits = !catPort_->text().trimmed().isEmpty();
  const TPttMethod method = SelectedValue<TPttMethod>(method_);
  // OK needs a valid device only for CM108 and a non-empty port only for CAT; the other methods
  // always allow it.
  ok_->setEnabled((method != TPttMethod::kCm108 || deviceFits) && (method != TPttMethod::kCat || portFits));
}

void TPttSettingsDialog::StartTest() {
  // A second press while held does nothing, so the keying callback sees one true for each false.
  if (testing_) return;
  testing_ = true;
  // testLimit_ calls EndTest when it fires, so the transmitter is released even if the button
  // stays held.
  testLimit_.SetEnabled(true);
  if (testKeying_) testKeying_(true);
  testLook_.SetEnabled(true);
  ShowTestResult();
}

void TPttSettingsDialog::EndTest() {
  // EndTest runs on release, on the limit, in done and in the destructor; testing_ makes every
  // call after the first do nothing.
  if (!testing_) return;
  testing_ = false;
  testLimit_.SetEnabled(false);
  testLook_.SetEnabled(false);
  if (testKeying_) testKeying_(false);
  if (testLabel_) testLabel_->setText("Released.");
}

// Looked at again and again while held: a rig over CAT confirms its PTT a
// moment after it is asked.
void TPttSettingsDialog::ShowTestResult() {
  if (!testing_) return;
  // Without a testResult_ callback, only a general "Keying…" shows.
  testLabel_->setText(testResult_ ? QString::fromStdString(testResult_()) : QString("Keying\u2026"));
}

void TPttSettingsDialog::SetSerialPort(const std::string& port, const std::vector<std::string>& names) {
  serialPort_->clear();
  for (const std::string& name : names) serialPort_->addItem(QString::fromStdString(name));
  const QString current = QString::fromStdString(port);
  // A saved port that is not among the detected names is still added, so it stays selectable.
  if (serialPort_->findText(current) < 0) serialPort_->addItem(current);
  serialPort_->setCurrentText(current);
  serialPort_->setToolTip(current);
}

std::string TPttSettingsDialog::SerialPort() const { return serialPort_->currentText().trimmed().toStdString(); }

void TPttSettingsDialog::FocusField(TPttField which) {
  QWidget* field = method_;
  switch (which) {
    case TPttField::kMethod: break;
    case TPttField::kSerialPort:
      Select(method_, TPttMethod::kSerial);
      field = serialPort_;
      break;
    case TPttField::kCm108Device:
      Select(method_, TPttMethod::kCm108);
      field = cm108Device_;
      break;
    case TPttField::kCatFields:
      Select(method_, TPttMethod::kCat);
      field = catModel_;
      break;
  }
  // Select changes the method list, whose signal enables that method's group before the field
  // takes focus.
  field->setFocus(Qt::OtherFocusReason);
}

void TPttSettingsDialog::done(int result) {
  // done ends a held test first, so OK, Cancel or closing the window never leaves the transmitter
  // keyed.
  EndTest();
  QDialog::done(result);
}

std::optional<TPttSettings> ShowPttSettingsDialog(const TPttSettings& current,
                                                  TPttSettingsDialog::TTestKeying testKeying, QWidget* parent,
                                                  const TPttSettingsRunner& run) {
  TPttSettingsDialog dialog(current, std::move(testKeying), parent);
  // When run is given, it replaces exec and must return the dialog's result code.
  const int result = run ? run(dialog) : dialog.exec();
  if (result != QDialog::Accepted) return std::nullopt;
  return dialog.Settings();
}

void TPttSettingsDialog::SetCatRigs(std::vector<TCatRig> rigs) {
  // Sorted by maker, then name, then model number, so the list reads alphabetically by maker.
  std::sort(rigs.begin(), rigs.end(), [](const TCatRig& a, const TCatRig& b) {
    return std::tie(a.Maker, a.Name, a.Model) < std::tie(b.Maker, b.Name, b.Model);
  });
  catRigs_ = std::move(rigs);
  ShowCatRigs(CatModel());
}

int TPttSettingsDialog::CatModel() const {
  // With no item selected, the model last shown stands in.
  return catModel_->currentIndex() >= 0 ? catModel_->currentData().toInt() : shownModel_;
}

// The rigs whose name or number holds the search text, and the chosen one
// always (by number alone when Hamlib's list is not at hand).
void TPttSettingsDialog::ShowCatRigs(int chosen) {
  const QString search = catSearch_->text().trimmed();
  // Signals are blocked so that clearing and refilling the list emits no changes halfway through.
  const QSignalBlocker quiet(catModel_);
  catModel_->clear();
  bool chosenShown = false;
  for (const TCatRig& rig : catRigs_.value_or(std::vector<TCatRig>())) {
    const QString text = QString::fromStdString(rig.Maker + " " + rig.Name + " (" + std::to_string(rig.Model) + ")");
    // The chosen model always passes the filter, so a search never drops the current selection.
    if (rig.Model != chosen && !search.isEmpty() && !text.contains(search, Qt::CaseInsensitive)) continue;
    catModel_->addItem(text, rig.Model);
    chosenShown = chosenShown || rig.Model == chosen;
  }
  // A chosen model that Hamlib's list lacks, or any model before that list is loaded, is put first
  // by number, for example "Model 1035".
  if (!chosenShown) catModel_->insertItem(0, QString("Model %1").arg(chosen), chosen);
  // A number typed into the search field names a model Hamlib's list may lack.
  bool isNumber = false;
  const int typed = search.toInt(&isNumber);
  // A typed number within the model range is offered even when no listed rig has it, so a model
  // can be picked by number alone.
  if (isNumber && typed >= kCatModelMin && typed <= kCatModelMax && catModel_->findData(typed) < 0)
    catModel_->addItem(QString("Model %1").arg(typed), typed);
  catModel_->setCurrentIndex(catModel_->findData(chosen));
  shownModel_ = chosen;
}

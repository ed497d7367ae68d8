#include "platform/ComSetupDialog.h"

#include "platform/TextCase.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

template <typename Enum>
Enum SelectedValue(const QComboBox* list) {
  return static_cast<Enum>(list->currentData().toInt());
}

// Adds the items (text and value); Only items whose value passes Offer are listed,
// but the current value always is, so the list can open on it.
template <typename Enum, size_t N>
void FillList(QComboBox* list, const std::pair<Enum, const char*> (&items)[N], Enum current,
              bool (*offer)(Enum) = nullptr) {
  for (const auto& [value, text] : items)
    if (!offer || offer(value) || value == current) list->addItem(text, static_cast<int>(value));
  list->setCurrentIndex(list->findData(static_cast<int>(current)));
}

constexpr std::pair<TDataBits, const char*> kDataBits[] = {
    {TDataBits::dbFive, "5"}, {TDataBits::dbSix, "6"}, {TDataBits::dbSeven, "7"}, {TDataBits::dbEight, "8"}};
constexpr std::pair<TStopBits, const char*> kStopBits[] = {
    {TStopBits::sbOneStopBit, "1"}, {TStopBits::sbOne5StopBits, "1.5"}, {TStopBits::sbTwoStopBits, "2"}};
constexpr std::pair<TParityBits, const char*> kParity[] = {{TParityBits::prNone, "None"},
                                                           {TParityBits::prOdd, "Odd"},
                                                           {TParityBits::prEven, "Even"},
                                                           {TParityBits::prMark, "Mark"},
                                                           {TParityBits::prSpace, "Space"}};
constexpr std::pair<TFlowControl, const char*> kFlowControl[] = {{TFlowControl::fcHardware, "Hardware"},
                                                                 {TFlowControl::fcSoftware, "Software"},
                                                                 {TFlowControl::fcNone, "None"},
                                                                 {TFlowControl::fcCustom, "Custom"}};

void FillBaudRates(QComboBox* list, TBaudRate current) {
  // A custom rate has no number to choose; it is listed only to show the current value.
  for (size_t i = 0; i < kBaudRateValues.size(); ++i) {
    const auto rate = static_cast<TBaudRate>(i);
    if (rate == TBaudRate::brCustom && rate != current) continue;
    list->addItem(rate == TBaudRate::brCustom ? QString("Custom") : QString::number(kBaudRateValues[i]),
                  static_cast<int>(rate));
  }
  list->setCurrentIndex(list->findData(static_cast<int>(current)));
}

void FillPorts(QComboBox* list, const std::string& current, const std::vector<std::string>& portNames) {
  // The exact name wins over one that differs only in case.
  int selected = PortNameIndex(portNames, current);
  for (const std::string& name : portNames) list->addItem(QString::fromStdString(name));
  if (selected < 0) {
    list->insertItem(0, QString::fromStdString(current));
    selected = 0;
  }
  list->setCurrentIndex(selected);
}

}  // namespace

TComSetupDialog::TComSetupDialog(const TComPort::TSettings& current, const std::vector<std::string>& portNames,
                                 QWidget* parent)
    : QDialog(parent) {
  setWindowTitle("Setup");
  setModal(true);
  CreateLists(current, portNames);
  CreateButtons();
}

void TComSetupDialog::CreateLists(const TComPort::TSettings& current, const std::vector<std::string>& portNames) {
  auto* group = new QGroupBox(" Settings ", this);
  auto* form = new QFormLayout(group);
  auto addList = [&](const char* label) {
    auto* list = new QComboBox(group);
    form->addRow(label, list);
    return list;
  };
  port_ = addList("Port");
  baudRate_ = addList("Baud rate");
  dataBits_ = addList("Data bits");
  stopBits_ = addList("Stop bits");
  parity_ = addList("Parity");
  flowControl_ = addList("Flow control");

  // Editable: a port can be named that the system does not report (a path, a
  // device not plugged in yet).
  port_->setEditable(true);
  // A /dev/serial/by-id path is longer than a small screen is wide: the list
  // keeps a sensible width, and the tip shows the name whole.
  port_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  port_->setMinimumContentsLength(20);
  QObject::connect(port_, &QComboBox::currentTextChanged, port_,
                   [this](const QString& text) { port_->setToolTip(text); });
  FillPorts(port_, current.Port, portNames);
  port_->setToolTip(port_->currentText());
  FillBaudRates(baudRate_, current.BaudRate);
  FillList(dataBits_, kDataBits, current.DataBits);
  FillList(stopBits_, kStopBits, current.StopBits);
  FillList(parity_, kParity, current.Parity);
  // Custom stands for a mix the dialog cannot make; it is shown only when in use.
  FillList(
      flowControl_, kFlowControl, current.FlowControl,
      +[](TFlowControl flow) { return flow != TFlowControl::fcCustom; });

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(group);
}

void TComSetupDialog::CreateButtons() {
  ok_ = new QPushButton("OK", this);
  cancel_ = new QPushButton("Cancel", this);
  ok_->setDefault(true);
  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok_);
  buttons->addWidget(cancel_);
  static_cast<QVBoxLayout*>(layout())->addLayout(buttons);
}

TComPort::TSettings TComSetupDialog::Choices() const {
  return {port_->currentText().toStdString(),  SelectedValue<TBaudRate>(baudRate_),
          SelectedValue<TDataBits>(dataBits_), SelectedValue<TStopBits>(stopBits_),
          SelectedValue<TParityBits>(parity_), SelectedValue<TFlowControl>(flowControl_)};
}

void ShowComSetupDialog(TComPort& port, QWidget* parent) {
  ShowComSetupDialog(port, parent, EnumerateSerialPorts(), [](TComSetupDialog& dialog) { return dialog.exec(); });
}

void ShowComSetupDialog(TComPort& port, QWidget* parent, const std::vector<std::string>& portNames,
                        const TComSetupRunner& run) {
  TComSetupDialog dialog(port.Settings(), portNames, parent);
  if (run(dialog) == QDialog::Accepted) port.ApplySettings(dialog.Choices());
}

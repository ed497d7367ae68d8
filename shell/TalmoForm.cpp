#include "shell/TalmoForm.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QFont>
#include <QPushButton>
#include <QShortcut>

#include "about/AboutDlg.h"
#include "controls/BandSlider.h"
#include "controls/Lamp.h"
#include "controls/SpectrumView.h"
#include "platform/Handler.h"
#include "platform/WindowRestore.h"
#include "shell/SliderHints.h"

namespace {
// The designed window is 179 × 262 with its frame; its client area holds the controls.
constexpr int kClientWidth = 171;
constexpr int kClientHeight = 235;
constexpr int kDesignedLeft = 285;
constexpr int kDesignedTop = 71;
constexpr int kFontPointSize = 8;
}  // namespace

TTalmoForm::TTalmoForm(TStation& station, std::vector<std::string> params)
    : Station(station),
      SpectrumView(new TSpectrumView(this)),
      ComPort(station.Port()),
      ThresholdTrack(new TBandSlider(this)),
      DelayTrack(new TBandSlider(this)),
      LED(new TLamp(this)),
      ThresholdLabel(new QLabel(this)),
      DelayLabel(new QLabel(this)),
      MuteButton(new QPushButton(this)),
      TrayIconData([this](unsigned message) { TrayIconNotify(message); }),
      SystemMenu([this](unsigned command) { SysMenuCommand(command); }),
      Panel({*ThresholdTrack, *DelayTrack, *LED}),
      MuteMode({*MuteButton, *LED, TimerBlink, this, station.Core()}),
      params_(std::move(params)) {
  CreateControls();
  ConnectHandlers();
}

TTalmoForm::~TTalmoForm() = default;

void TTalmoForm::CreateControls() {
  setWindowTitle("TALMO");
  QFont designedFont = font();  // stands in for the 8-point dialog font
  designedFont.setPointSize(kFontPointSize);
  setFont(designedFont);
  setFixedSize(kClientWidth, kClientHeight);
  move(kDesignedLeft, kDesignedTop);

  SpectrumView->setGeometry(0, 8, 161, 137);

  ThresholdTrack->setGeometry(-5, 147, 96, 17);
  ThresholdTrack->setMinimum(0);
  ThresholdTrack->setMaximum(100);
  ThresholdTrack->setValue(10);

  ThresholdLabel->setGeometry(91, 149, 22, 13);
  ThresholdLabel->setText("Gain");
  ThresholdLabel->adjustSize();  // labels size themselves to their text in the window's font

  DelayTrack->setGeometry(-5, 169, 96, 17);
  DelayTrack->setMinimum(0);
  DelayTrack->setMaximum(100);
  DelayTrack->setValue(50);
  DelayTrack->SetBandEnd(50);

  DelayLabel->setGeometry(91, 171, 27, 13);
  DelayLabel->setText("Delay");
  DelayLabel->adjustSize();

  LED->setGeometry(132, 152, 30, 29);
  LED->SetStyle(TLampStyle::kGradientShortSide);
  LED->SetColor1(Qt::darkRed);
  LED->SetColor2(Qt::red);
  LED->SetOffColor1(Qt::black);
  LED->SetOffColor2(Qt::red);
  LED->SetRadius(3);
  LED->SetOn(true);
  LED->SetDiagShining(false);
  LED->SetClickAction(false);
  LED->SetDblClickAction(false);

  MuteButton->setGeometry(0, 192, 161, 33);
  MuteButton->setText("MUTE");

  setTabOrder(ThresholdTrack, DelayTrack);
  setTabOrder(DelayTrack, MuteButton);

  // Designed port: COM1 at 9600 8N1, no flow control, DTR and RTS control disabled.
  ComPort.SetPort("COM1");
  ComPort.SetBaudRate(TBaudRate::br9600);
  ComPort.SetDTRControl(TDTRFlowControl::dtrDisable);
  ComPort.SetRTSControl(TRTSFlowControl::rtsDisable);
}

void TTalmoForm::ConnectHandlers() {
  Panel.OnView = [this](TKeyingView view) { TrayIconData.SetView(view); };
  Panel.OnEvent = [this](const TVoxEventRecord& record) {
    // The radio's sound output going and coming back is told as the capture's is.
    if (record.Event == TVoxEvent::kSinkLost || record.Event == TVoxEvent::kSinkBack) TellCapture(record.Detail);
  };
  TimerBlink.SetOnTimer([this] { TimerBlinkTimer(); });
  LED->OnClick = [] {};
  LED->OnDblClick = [] {};
  connect(MuteButton, &QPushButton::clicked, this, [this] { RunHandler([this] { MuteButtonClick(); }); });
  InstallSliderHints(*ThresholdTrack, *DelayTrack, [this] { return Station.DetectsSpeech(); });

  // Alt+Space opens the window menu, as on any desktop.
  auto* windowMenuKey = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Space), this);
  connect(windowMenuKey, &QShortcut::activated, this,
          [this] { RunHandler([this] { SystemMenu.Popup(mapToGlobal(QPoint(0, 0)), this); }); });
  // The Menu key and Shift+F10 open the pop-up menu, as a right-click on the
  // tray icon does: every setting can be reached without a mouse.
  for (const QKeySequence& keys : {QKeySequence(Qt::Key_Menu), QKeySequence(Qt::SHIFT | Qt::Key_F10)}) {
    auto* popupKey = new QShortcut(keys, this);
    connect(popupKey, &QShortcut::activated, this, [this] { RunHandler([this] { PopupMenuFromKeyboard(); }); });
  }
}

// Over the window, at its spectrum's top left, with the first item active so
// the arrow keys go on from there.
void TTalmoForm::PopupMenuFromKeyboard() {
  if (!TrayPopupMenu) return;
  TrayPopupMenu->popup(mapToGlobal(SpectrumView->geometry().topLeft()));
  TrayPopupMenu->setActiveAction(TrayPopupMenu->actions().value(0));
}

void TTalmoForm::contextMenuEvent(QContextMenuEvent* event) {
  // Only the window's own background: the controls keep their clicks.
  if (childAt(event->pos()) == nullptr) RunHandler([this, at = event->globalPos()] { SystemMenu.Popup(at, this); });
}

void TTalmoForm::closeEvent(QCloseEvent* event) {
  Station.StopKeying();
  QWidget::closeEvent(event);
}

void TTalmoForm::BringToFront() {
  RestoreWindow(*this);
  if (isHidden()) show();
  raise();
  activateWindow();
}

void TTalmoForm::SetPopupMuteCaption(const std::string& caption) {
  if (TrayPopupMenu && !TrayPopupMenu->actions().isEmpty())
    TrayPopupMenu->actions().first()->setText(QString::fromStdString(caption));
}

void TTalmoForm::SetSystemMenuMuteItem(const std::string& text, bool checked) {
  SystemMenu.ModifyMenu(333, text, checked);
}

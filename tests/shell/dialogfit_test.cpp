// Every dialog fits the screen it opens on: run once at scale factor 1 and
// once at 2 on the offscreen platform's 800 × 600 screen. A picture of each
// is saved (TALMO_SCREENSHOT_DIR) for a look by eye.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <functional>
#include <memory>

#include "about/AboutForm.h"
#include "platform/ComSetupDialog.h"
#include "shell/PttSettingsDialog.h"
#include "shell/SoundSettingsDialog.h"
#include "shell/TuneDialog.h"
#include "support/FeedSource.h"

namespace {

// Three passes let events posted while earlier ones were handled, such as layout and resize after
// show, run before sizes are read.
void Settle() {
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

// Shown, checked against the available area, and pictured.
void ExpectFits(QWidget& dialog, const std::string& name) {
  SCOPED_TRACE(name);
  dialog.show();
  Settle();
  // The frame, title bar included, must lie inside the screen's available area, not just its full
  // geometry.
  const QRect available = dialog.screen()->availableGeometry();
  EXPECT_TRUE(available.contains(dialog.frameGeometry()))
      << name << " at " << dialog.frameGeometry().x() << "," << dialog.frameGeometry().y() << " size "
      << dialog.frameGeometry().width() << "x" << dialog.frameGeometry().height() << " on " << available.width() << "x"
      << available.height();
  // Its own buttons are on the screen too, not only its frame (those in the
  // scrolling body come into view as it scrolls).
  for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
    if (!button->isVisibleTo(&dialog)) continue;
    bool scrolls = false;
    // The walk stops at the dialog, so only scroll areas inside it exempt a button.
    for (QWidget* up = button->parentWidget(); up && up != &dialog; up = up->parentWidget())
      scrolls = scrolls || qobject_cast<QScrollArea*>(up) != nullptr;
    if (scrolls) continue;
    // mapToGlobal gives the button's top-left in screen coordinates, the same coordinates the
    // available area is measured in.
    const QRect where(button->mapToGlobal(QPoint(0, 0)), button->size());
    EXPECT_TRUE(available.contains(where)) << button->text().toStdString() << " off the screen";
  }
  // A picture is saved only when the variable names a non-empty folder. The folder is created if
  // needed, and a failed save fails the test.
  if (const char* folder = std::getenv("TALMO_SCREENSHOT_DIR"); folder && *folder) {
    QDir().mkpath(folder);
    EXPECT_TRUE(dialog.grab().save(QString(folder) + "/" + QString::fromStdString(name) + ".png"));
  }
  dialog.hide();
}

TEST(DialogFit, TheScreenIs800By600) {
  const QScreen* screen = QApplication::primaryScreen();
  // geometry() is in device-independent pixels, so at scale factor 2 it reads 400 × 300.
  // Multiplying by the ratio gives 800 × 600 in both runs.
  EXPECT_EQ(screen->geometry().size() * screen->devicePixelRatio(), QSize(800, 600));
}

TEST(DialogFit, PttSettingsFitsAndKeepsItsWidthWhenThePttLowWarningShows) {
  TPttSettingsDialog dialog(TPttSettings(), nullptr);
  // A long serial device path checks that the dialog still fits when the port text is wide.
  dialog.SetSerialPort("/dev/serial/by-id/usb-Silicon_Labs_CP2102N_USB_to_UART_Bridge_Controller-if00-port0",
                       {"ttyUSB0", "ttyACM0"});
  ExpectFits(dialog, "ptt-settings");
  // ExpectFits hid the dialog, so it is shown again to take its width before the warning appears.
  dialog.show();
  Settle();
  const int width = dialog.width();
  ASSERT_TRUE(dialog.LowKeyingWarning()->isHidden());
  // Setting DTR to the PTT-low role brings up the warning, and the width must then stay the same.
  dialog.DTRList()->setCurrentIndex(dialog.DTRList()->findData(int(TLineRole::kPttLow)));
  Settle();
  ASSERT_FALSE(dialog.LowKeyingWarning()->isHidden());
  EXPECT_EQ(dialog.width(), width);
  // Hidden again so that ExpectFits measures and pictures it from a fresh show, with the warning
  // in place.
  dialog.hide();
  ExpectFits(dialog, "ptt-settings-ptt-low");
}

TEST(DialogFit, PttSettingsForCatFits) {
  TPttSettings settings;
  settings.Method = TPttMethod::kCat;
  settings.CatModel = 1;
  TPttSettingsDialog dialog(settings, nullptr);
  ExpectFits(dialog, "ptt-settings-cat");
}

TEST(DialogFit, SoundSettingsFits) {
  const std::vector<TAudioDeviceChoice> inputs{
      {"DEFAULT", "The system's default input"},
      {"ALSA:hw:CARD=Device,DEV=0", "USB Audio Device"},
      {"PULSE:alsa_input.usb-C-Media_Electronics_Inc._USB_Audio_Device-00.mono-fallback", "USB Audio Device Mono"},
      {"PULSE:vox_null.monitor", "Monitor of Null Output"}};
  // Over a window, as the program opens it: the dialog takes the window's font.
  QWidget window;
  // The dialog takes this 8 point font from its parent, which changes its sizes.
  QFont small = window.font();
  small.setPointSize(8);
  window.setFont(small);
  window.show();
  // Each device the dialog opens gets a TFeedSource from this factory.
  TSoundSettingsDialog dialog(inputs, "PULSE:vox_null.monitor", &window,
                              [](const TAudioDevice&) { return std::make_unique<TFeedSource>(); });
  // The pass-through choices include a long device name, so the fit is checked with them shown.
  dialog.ShowPassThrough({{"NONE", "none: the program only listens"},
                          {"PULSE:alsa_output.usb-C-Media_Electronics_Inc._USB_Audio_Device-00.analog-stereo",
                           "USB Audio Device Analog Stereo"}},
                         {}, nullptr);
  ExpectFits(dialog, "sound-settings");
}

TEST(DialogFit, ComSettingsFits) {
  TComPort port;
  port.SetPort("COM1");
  // One port name is a long device path, which makes the port list wide.
  TComSetupDialog dialog(port.Settings(), {"ttyUSB0", "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10KXYZ-if00-port0"});
  ExpectFits(dialog, "com-settings");
}

TEST(DialogFit, TuneFits) {
  TTuneDialog dialog({10, 50}, 180);
  ExpectFits(dialog, "tune");
}

TEST(DialogFit, AboutFits) {
  TAboutBox box;
  box.SetTexts("TALMO", "Written by the TALMO developers", "License: GPL-3.0-or-later", "Manual: man talmo");
  ExpectFits(box, "about");
}

}  // namespace

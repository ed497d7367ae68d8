// A keying output that does not open at start-up: one box, with the reason,
// the next step and a button that opens PTT Settings where it is fixed.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include "support/FormRig.h"

namespace {

struct BoxCase {
  const char* Name;
  const char* Ini;
  const char* FirstLine;
  const char* Reason;  // in the second line
  const char* Action;
  // The field PTT Settings opens on.
  QWidget* (*Field)(const TPttSettingsDialog&);
};

void PrintTo(const BoxCase& c, std::ostream* os) { *os << c.Name; }

class StartupBox : public testing::TestWithParam<BoxCase> {};

TEST_P(StartupBox, OneBoxWhoseButtonOpensPttSettingsAtTheField) {
  const BoxCase& c = GetParam();
  TFormRig rig({}, c.Ini);
  rig.Dialogs.TakeAdvice = true;
  QWidget* focused = nullptr;
  QWidget* expected = nullptr;
  int opened = 0;
  rig.Form->PttSettingsRunner = [&](TPttSettingsDialog& dialog) {
    ++opened;
    focused = dialog.focusWidget();
    expected = c.Field(dialog);
    return int(QDialog::Rejected);
  };
  ASSERT_EQ(rig.Create(), std::nullopt);
  // The keying thread's own report of the failure, and its retries, add no box.
  for (int i = 0; i < 5; ++i) {
    rig.Clock.Advance(1000);
    rig.Form->Station.Service();
    QCoreApplication::processEvents();
  }

  ASSERT_EQ(rig.Dialogs.Shown.size(), 1u) << testing::PrintToString(rig.BoxTexts());
  const TShownBox& box = rig.Dialogs.Shown[0];
  EXPECT_EQ(box.Kind, TShownBox::Advice);
  EXPECT_EQ(box.Caption, "TALMO");
  EXPECT_THAT(box.Text, testing::StartsWith(std::string(c.FirstLine) + "\n"));
  EXPECT_THAT(box.Text, testing::HasSubstr(c.Reason));
  EXPECT_THAT(box.Text, testing::EndsWith("in PTT Settings."));
  EXPECT_EQ(box.Action, c.Action);
  EXPECT_EQ(opened, 1);
  ASSERT_NE(expected, nullptr);
  EXPECT_EQ(focused, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, StartupBox,
    testing::Values(BoxCase{"Com1Missing", "", "Defined COM Port not available", "No such device.", "Choose port\u2026",
                            [](const TPttSettingsDialog& d) -> QWidget* { return d.SerialPortList(); }},
                    BoxCase{"CatInvalid", "[PTT]\r\nMETHOD=CAT\r\nCATMODEL=999998\r\nCATPORT=/nonexistent/rig\r\n",
                            "Keying output not available", "CAT: Hamlib knows no rig model 999998",
                            "CAT settings\u2026",
                            [](const TPttSettingsDialog& d) -> QWidget* { return d.CatModelList(); }},
                    BoxCase{"Cm108Absent", "[PTT]\r\nMETHOD=CM108\r\nCM108DEVICE=/dev/hidraw99\r\n",
                            "Keying output not available", "hidraw99", "Choose device\u2026",
                            [](const TPttSettingsDialog& d) -> QWidget* { return d.Cm108DeviceList(); }}),
    [](const testing::TestParamInfo<BoxCase>& info) { return std::string(info.param.Name); });

TEST(StartupBox, ClosedWithoutItsButtonOpensNothing) {
  TFormRig rig;
  int opened = 0;
  rig.Form->PttSettingsRunner = [&](TPttSettingsDialog&) { return ++opened, int(QDialog::Rejected); };
  ASSERT_EQ(rig.Create(), std::nullopt);
  QCoreApplication::processEvents();
  EXPECT_EQ(rig.Dialogs.Shown.size(), 1u);
  EXPECT_EQ(opened, 0);
}

// Test PTT on an output that did not open says so in the dialog while held.
TEST(StartupBox, TestPttSaysWhyNothingIsKeyed) {
  TFormRig rig;
  ASSERT_EQ(rig.Create(), std::nullopt);
  std::string held;
  std::string released;
  rig.Form->PttSettingsRunner = [&](TPttSettingsDialog& dialog) {
    emit dialog.TestButton()->pressed();
    held = dialog.TestResultLabel()->text().toStdString();
    emit dialog.TestButton()->released();
    released = dialog.TestResultLabel()->text().toStdString();
    return int(QDialog::Rejected);
  };
  rig.Form->PttSettingsClick();
  EXPECT_THAT(held, testing::StartsWith("Not keyed: "));
  EXPECT_THAT(held, testing::HasSubstr("COM1"));
  EXPECT_EQ(released, "Released.");
}

// The port chosen in PTT Settings is the one the output opens at once, and
// the one saved.
TEST(StartupBox, ThePortChosenInPttSettingsIsUsedAtOnceAndSaved) {
  TFormRig rig;
  ASSERT_EQ(rig.Create(), std::nullopt);
  rig.Form->PttSettingsRunner = [](TPttSettingsDialog& dialog) {
    EXPECT_EQ(dialog.SerialPortList()->currentText(), "COM1");
    dialog.SerialPortList()->setEditText("/dev/serial/by-id/usb-Nobody_No_Such_Adapter-if00-port0");
    EXPECT_EQ(dialog.SerialPortList()->toolTip(), dialog.SerialPortList()->currentText()) << "shown whole";
    return int(QDialog::Accepted);
  };
  rig.Form->PttSettingsClick();
  // The new port was tried at once: its failure has a box of its own.
  ASSERT_EQ(rig.Dialogs.Shown.size(), 2u);
  EXPECT_EQ(rig.Form->ComPort.Port(), "/dev/serial/by-id/usb-Nobody_No_Such_Adapter-if00-port0");
  rig.End();
  EXPECT_THAT(rig.Read("TALMO.INI"),
              testing::HasSubstr("COMPORT=/dev/serial/by-id/usb-Nobody_No_Such_Adapter-if00-port0"));
}

}  // namespace

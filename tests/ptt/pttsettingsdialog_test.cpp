// "PTT Settings": it opens on the settings it is given and hands back the edits
// on OK; presets set the line roles; PTT-LOW shows its warning; "Test PTT" keys
// while held and for at most 5 s.
#include <gtest/gtest.h>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>

#include "ptt/LinePresets.h"
#include "shell/PttSettingsDialog.h"
#include "support/ManualClock.h"

namespace {

using enum TLineRole;

// Reads back the enum a combo box shows by casting the current item's data to it; Choose relies on
// the same rule that each item's data holds the enum's integer value.
template <typename Enum>
Enum Shown(const QComboBox* list) {
  return static_cast<Enum>(list->currentData().toInt());
}

// Selects the item whose data equals the enum's integer. findData answers -1 for a value with no
// item, which leaves no item current and fails the assertion; being inside a helper, the failed
// ASSERT returns only from Choose, and the calling test goes on.
template <typename Enum>
void Choose(QComboBox* list, Enum value) {
  list->setCurrentIndex(list->findData(static_cast<int>(value)));
  ASSERT_GE(list->currentIndex(), 0);
}

// Sends a real press or release to the button's centre rather than calling click(), so a press can
// stay held while time passes. sendEvent delivers at once, so the dialog has reacted by the time
// Mouse returns.
void Mouse(QPushButton* button, QEvent::Type type) {
  const QPointF at = button->rect().center();
  QMouseEvent event(type, at, button->mapToGlobal(at), Qt::LeftButton,
                    type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(button, &event);
}

// Fills every field, with DTR HIGH and RTS PTT-LOW, a pair that no preset uses, so the preset list
// has to open on Custom. The time-out has no control checked in these tests, yet it must survive
// the round trip through Settings().
TPttSettings SomeSettings() {
  TPttSettings s;
  s.Method = TPttMethod::kCat;
  s.DTR = kHigh;
  s.RTS = kPttLow;
  s.Cm108Device = "/dev/hidraw7";
  s.Cm108Gpio = 5;
  s.CatModel = 3073;
  s.CatPort = "/dev/ttyUSB3";
  s.CatRate = 19200;
  s.Timeout = 600;
  return s;
}

TEST(PttSettingsDialog, OpensOnTheGivenSettingsAndOkHandsThemBackWithTheEdits) {
  const TPttSettings current = SomeSettings();
  TPttSettingsDialog dialog(current, nullptr);
  EXPECT_EQ(dialog.windowTitle(), "PTT Settings");
  EXPECT_TRUE(dialog.isModal());
  EXPECT_EQ(Shown<TPttMethod>(dialog.MethodList()), TPttMethod::kCat);
  EXPECT_EQ(Shown<TLineRole>(dialog.DTRList()), kHigh);
  EXPECT_EQ(Shown<TLineRole>(dialog.RTSList()), kPttLow);
  EXPECT_EQ(dialog.PresetList()->currentText(), "Custom");
  EXPECT_EQ(dialog.Cm108DeviceList()->currentText(), "/dev/hidraw7");
  EXPECT_EQ(dialog.Cm108GpioBox()->value(), 5);
  EXPECT_EQ(dialog.CatModel(), 3073);
  EXPECT_EQ(dialog.CatPortEdit()->text(), "/dev/ttyUSB3");
  EXPECT_EQ(dialog.CatRateList()->currentText(), "19200");
  EXPECT_EQ(dialog.Settings(), current) << "unchanged, the time-out included";

  // The lambda stands in for the user and answers the dialog's result. The test expects a filled
  // optional after OK and an empty one after Cancel.
  const std::optional<TPttSettings> edited = ShowPttSettingsDialog(current, nullptr, nullptr, [](auto& d) {
    Choose(d.MethodList(), TPttMethod::kCm108);
    // The word "auto" typed in lower case comes back as "AUTO", as the expected settings below
    // show.
    d.Cm108DeviceList()->setEditText("auto");
    d.Cm108GpioBox()->setValue(2);
    // The CAT port is edited while the method is CM108 and still comes back, so fields of a method
    // that is not chosen are kept rather than cleared.
    d.CatPortEdit()->setText("localhost:4532");
    d.OkButton()->click();
    return d.result();
  });
  ASSERT_TRUE(edited);
  TPttSettings expected = current;
  expected.Method = TPttMethod::kCm108;
  expected.Cm108Device = "AUTO";
  expected.Cm108Gpio = 2;
  expected.CatPort = "localhost:4532";
  EXPECT_EQ(*edited, expected);

  const std::optional<TPttSettings> cancelled = ShowPttSettingsDialog(current, nullptr, nullptr, [](auto& d) {
    // The method change is made and then cancelled; none of it comes back.
    Choose(d.MethodList(), TPttMethod::kNone);
    d.CancelButton()->click();
    return d.result();
  });
  EXPECT_FALSE(cancelled);
}

TEST(PttSettingsDialog, TheMethodEnablesItsOwnFieldsAndOkWaitsForAUsableDeviceOrPort) {
  TPttSettingsDialog dialog(TPttSettings(), nullptr);
  const struct {
    TPttMethod Method;
    bool Serial, Cm108, Cat;
  } cases[] = {
      {TPttMethod::kSerial, true, false, false},
      {TPttMethod::kCm108, false, true, false},
      {TPttMethod::kCat, false, false, true},
      {TPttMethod::kNone, false, false, false},
  };
  for (const auto& c : cases) {
    // Each method enables only its own group. kNone enables none of them.
    Choose(dialog.MethodList(), c.Method);
    EXPECT_EQ(dialog.SerialGroup()->isEnabled(), c.Serial);
    EXPECT_EQ(dialog.Cm108Group()->isEnabled(), c.Cm108);
    EXPECT_EQ(dialog.CatGroup()->isEnabled(), c.Cat);
  }
  Choose(dialog.MethodList(), TPttMethod::kCm108);
  // For CM108, a serial device path keeps OK disabled and a hidraw path enables it.
  dialog.Cm108DeviceList()->setEditText("/dev/ttyUSB0");
  EXPECT_FALSE(dialog.OkButton()->isEnabled());
  dialog.Cm108DeviceList()->setEditText("/dev/hidraw1");
  EXPECT_TRUE(dialog.OkButton()->isEnabled());
  Choose(dialog.MethodList(), TPttMethod::kCat);
  // A port made only of spaces counts as empty while CAT is chosen.
  dialog.CatPortEdit()->setText("  ");
  EXPECT_FALSE(dialog.OkButton()->isEnabled());
  Choose(dialog.MethodList(), TPttMethod::kSerial);
  EXPECT_TRUE(dialog.OkButton()->isEnabled()) << "the CAT port matters only for CAT";
}

TEST(PttSettingsDialog, EachPresetSetsBothRolesAndStaysShown) {
  const struct {
    const char* NameStart;
    TLineRole DTR, RTS;
    const char* Pattern;
  } cases[] = {
      {"Both lines", kPtt, kPtt, "Keyed: DTR=1 RTS=1   Idle: DTR=0 RTS=0"},
      {"RTS", kLow, kPtt, "Keyed: DTR=0 RTS=1   Idle: DTR=0 RTS=0"},
      {"DTR", kPtt, kLow, "Keyed: DTR=1 RTS=0   Idle: DTR=0 RTS=0"},
      {"AIOC", kPtt, kLow, "Keyed: DTR=1 RTS=0   Idle: DTR=0 RTS=0"},
      {"Opposite phase", kPtt, kPttLow, "Keyed: DTR=1 RTS=0   Idle: DTR=0 RTS=1"},
  };
  // Row i of the table must describe preset i, because the test selects presets by the table's
  // index. The size check catches a preset added without a row.
  ASSERT_EQ(LinePresets().size(), std::size(cases));
  TPttSettings start;
  // HIGH on both lines matches no preset, so every preset choice has to change both role lists.
  start.DTR = kHigh;
  start.RTS = kHigh;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.NameStart);
    TPttSettingsDialog dialog(start, nullptr);
    // The case's position in the table, taken by pointer difference, is the preset index it tests.
    const int index = static_cast<int>(&c - cases);
    ASSERT_TRUE(dialog.PresetList()->itemText(index).startsWith(c.NameStart));
    // AIOC, at index 3, shares DTR=PTT and RTS=LOW with the DTR preset at index 2. Updating the
    // role lists must leave index 3 selected rather than jumping to the first match.
    dialog.PresetList()->setCurrentIndex(index);
    EXPECT_EQ(Shown<TLineRole>(dialog.DTRList()), c.DTR);
    EXPECT_EQ(Shown<TLineRole>(dialog.RTSList()), c.RTS);
    EXPECT_EQ(dialog.PresetList()->currentIndex(), index) << "a preset sharing the roles does not take its place";
    // PTT drives a line to 1 only while keyed. PTT-LOW inverts this, as in the opposite-phase row:
    // RTS=0 when keyed and 1 when idle.
    EXPECT_EQ(dialog.PatternLabel()->text(), c.Pattern);
    const TPttSettings settings = dialog.Settings();
    EXPECT_EQ(settings.DTR, c.DTR);
    EXPECT_EQ(settings.RTS, c.RTS);
  }
}

TEST(PttSettingsDialog, RolesChosenByHandShowTheirPresetOrCustom) {
  TPttSettingsDialog dialog(TPttSettings(), nullptr);
  // Default settings show "Both lines". Setting DTR to LOW gives (LOW, PTT), the RTS preset. Then
  // RTS HIGH gives (LOW, HIGH), which matches no preset.
  EXPECT_TRUE(dialog.PresetList()->currentText().startsWith("Both lines"));
  Choose(dialog.DTRList(), kLow);
  EXPECT_TRUE(dialog.PresetList()->currentText().startsWith("RTS"));
  Choose(dialog.RTSList(), kHigh);
  EXPECT_EQ(dialog.PresetList()->currentText(), "Custom");
  EXPECT_EQ(dialog.PatternLabel()->text(), "Neither line keys: set DTR or RTS to PTT or PTT-LOW.");
  // Choosing Custom by hand keeps the roles as they are.
  dialog.PresetList()->setCurrentIndex(dialog.PresetList()->findText("Custom"));
  EXPECT_EQ(Shown<TLineRole>(dialog.RTSList()), kHigh) << "Custom changes nothing";
}

TEST(PttSettingsDialog, PttLowShowsTheWarningLine) {
  const struct {
    TLineRole DTR, RTS;
    bool Warns;
  } cases[] = {
      {kPtt, kPtt, false}, {kPttLow, kLow, true}, {kLow, kPttLow, true}, {kPtt, kPttLow, true}, {kHigh, kLow, false},
  };
  // One dialog serves every case, so the warning must also hide again; the last case follows a
  // PTT-LOW case and must not warn.
  TPttSettingsDialog dialog(TPttSettings(), nullptr);
  for (const auto& c : cases) {
    Choose(dialog.DTRList(), c.DTR);
    Choose(dialog.RTSList(), c.RTS);
    // The dialog is never shown, so isVisible would be false for every child. isHidden tests only
    // the widget's own hidden flag.
    EXPECT_EQ(!dialog.LowKeyingWarning()->isHidden(), c.Warns) << RoleWord(c.DTR) << " " << RoleWord(c.RTS);
  }
  EXPECT_EQ(dialog.LowKeyingWarning()->text(),
            "Warning: with PTT-LOW the transmitter keys if TALMO dies or the adapter resets.");
  TPttSettings low;
  low.RTS = kPttLow;
  // The warning must also follow the roles the dialog opens with, not only later changes.
  TPttSettingsDialog opened(low, nullptr);
  EXPECT_FALSE(opened.LowKeyingWarning()->isHidden()) << "also when the dialog opens on it";
}

TEST(PttSettingsDialog, TestPttKeysWhileHeldAndForAtMostFiveSeconds) {
  TManualClock clock;
  std::vector<bool> calls;
  // The callback records each keying change: true when the test keys, false when it releases.
  TPttSettingsDialog dialog(TPttSettings(), [&](bool keyed) { calls.push_back(keyed); });
  QPushButton* test = dialog.TestButton();
  EXPECT_EQ(test->text(), "Test PTT");

  Mouse(test, QEvent::MouseButtonPress);
  EXPECT_EQ(calls, std::vector<bool>{true});
  // 1200 ms is well under the limit, so only the mouse release un-keys.
  clock.Advance(1200);
  Mouse(test, QEvent::MouseButtonRelease);
  EXPECT_EQ(calls, (std::vector<bool>{true, false}));
  // Advancing far past the limit after a release must bring no second false.
  clock.Advance(10000);
  EXPECT_EQ(calls.size(), 2u) << "nothing after the release";

  calls.clear();
  Mouse(test, QEvent::MouseButtonPress);
  // One millisecond short of kTestLimitMs the line is still keyed; the next millisecond releases
  // it.
  clock.Advance(TPttSettingsDialog::kTestLimitMs - 1);
  EXPECT_EQ(calls, std::vector<bool>{true});
  clock.Advance(1);
  EXPECT_EQ(calls, (std::vector<bool>{true, false})) << "released at the limit while still held";
  // A mouse release after the automatic release must not call the callback again.
  Mouse(test, QEvent::MouseButtonRelease);
  clock.Advance(10000);
  EXPECT_EQ(calls, (std::vector<bool>{true, false}));

  calls.clear();
  Mouse(test, QEvent::MouseButtonPress);
  // Rejecting the dialog while the button is held must un-key without any mouse release.
  dialog.reject();
  EXPECT_EQ(calls, (std::vector<bool>{true, false})) << "closing the dialog releases";
}

TEST(PttSettingsDialog, DestroyingTheDialogDuringATestReleases) {
  TManualClock clock;
  std::vector<bool> calls;
  {
    TPttSettingsDialog dialog(TPttSettings(), [&](bool keyed) { calls.push_back(keyed); });
    // The press keys the line, and leaving the block destroys the dialog while it is still held.
    Mouse(dialog.TestButton(), QEvent::MouseButtonPress);
  }
  EXPECT_EQ(calls, (std::vector<bool>{true, false}));
  // No timer of the destroyed dialog may fire later and call again.
  clock.Advance(10000);
  EXPECT_EQ(calls.size(), 2u);
}

}  // namespace

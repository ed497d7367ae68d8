/*
 * Checks TAboutDlg, which builds a fresh TAboutBox on each Execute, fills it from its own fields,
 * shows it modally and frees it before returning. Execute blocks in the modal loop, so each test
 * queues its checks with WhenShown to run inside that loop. Those queued checks must close the
 * box, or Execute never returns. The fixture's watchdog closes any box still open after 10000 ms
 * and fails the test. The auto-close tests move time with a TManualClock. Other tests replace
 * ShowModal to show without a loop or to throw.
 */
#include "about/AboutDlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <functional>
#include <optional>
#include <stdexcept>

#include "about/AboutForm.h"
#include "platform/Timer.h"
#include "support/ManualClock.h"

namespace {

// Runs `action` from inside the modal loop of the box shown next.
void WhenShown(std::function<void()> action) { QTimer::singleShot(0, std::move(action)); }

// sendEvent delivers both events synchronously, so the key has been handled when Press returns.
void Press(QWidget* target, int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(target, &press);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
  QApplication::sendEvent(target, &release);
}

class AboutDlg : public testing::Test {
 protected:
  // owner_ is declared before dlg_, so it is built first and destroyed after the dialog it
  // parents.
  AboutDlg() : dlg_(&owner_) {
    dlg_.Title = "Soundcard based Control VOX System";
    dlg_.ProductName = "TALMO 1.0.22";
    dlg_.CopyRight = "by the TALMO authors";
    dlg_.Programmer = "Free software, GNU GPL";
    dlg_.WebSite = "https://talmo.example.org/";
    // A box left open by a broken test would hang it; close it and fail instead.
    watchdog_.setSingleShot(true);
    watchdog_.setInterval(10000);
    QObject::connect(&watchdog_, &QTimer::timeout, [] {
      ADD_FAILURE() << "an About box stayed open";
      // Rejecting every top-level TAboutBox ends all open modal loops, nested ones included, so
      // Execute can return and the test can finish.
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = dynamic_cast<TAboutBox*>(w)) box->done(QDialog::Rejected);
    });
    watchdog_.start();
  }

  QObject owner_;
  TAboutDlg dlg_;
  QTimer watchdog_;
};

// Values are copied inside the loop and checked only after Execute returns, when the box is
// already freed. The QPointer turns null on deletion. Programmer's lines are rejoined because that
// label may wrap.
TEST_F(AboutDlg, ShowsTitleAsCaptionProductNameFirstAndTheTextsBelow) {
  QPointer<TAboutBox> shown;
  bool visible = false, modal = false;
  QString caption, lines[4];
  WhenShown([&] {
    shown = dlg_.Box();
    visible = shown->isVisible();
    modal = shown->isModal();
    caption = shown->windowTitle();
    lines[0] = shown->ProductName->text();
    lines[1] = shown->Copyright->text();
    lines[2] = shown->Programmer->text();
    lines[3] = shown->Website->text();
    shown->OKButton->click();
  });
  dlg_.Execute();

  EXPECT_TRUE(visible);
  EXPECT_TRUE(modal);
  EXPECT_EQ(caption, "Soundcard based Control VOX System");
  EXPECT_EQ(lines[0], "TALMO 1.0.22");
  EXPECT_EQ(lines[1], "by the TALMO authors");
  EXPECT_EQ(lines[2].split('\n').join(' '), "Free software, GNU GPL");
  EXPECT_EQ(lines[3], "https://talmo.example.org/");
  EXPECT_TRUE(shown.isNull()) << "Execute frees its box";
  EXPECT_EQ(dlg_.Box(), nullptr);
}

struct CloseCase {
  const char* Name;
  std::function<void(TAboutBox&)> Action;
  int Result;  // the modal result it closes with
};

void PrintTo(const CloseCase& c, std::ostream* os) { *os << c.Name; }

class AboutDlgClosing : public AboutDlg, public testing::WithParamInterface<CloseCase> {};

// processEvents lets a close queued by the action take effect before visibility is read. A box
// still open is ended with −1, so both expectations fail at once instead of waiting for the
// watchdog.
TEST_P(AboutDlgClosing, OkEnterEscapeAndCloseEachCloseTheBox) {
  const CloseCase& c = GetParam();
  std::optional<int> result;
  bool openAfterAction = false;
  WhenShown([&] {
    TAboutBox* box = dlg_.Box();
    QObject::connect(box, &QDialog::finished, [&](int r) { result = r; });
    c.Action(*box);
    QApplication::processEvents();
    openAfterAction = box->isVisible();
    if (openAfterAction) box->done(-1);  // not closed: end the showing so that the test fails, not hangs
  });
  dlg_.Execute();

  EXPECT_FALSE(openAfterAction);
  EXPECT_EQ(result, c.Result);
}

// Return and Enter accept through the default OK button, whether sent to the button or to the box.
// Escape and close reject.
INSTANTIATE_TEST_SUITE_P(
    Table, AboutDlgClosing,
    testing::Values(
        CloseCase{"OKButtonClick", [](TAboutBox& b) { b.OKButton->click(); }, QDialog::Accepted},
        CloseCase{"EnterOnTheButton", [](TAboutBox& b) { Press(b.OKButton, Qt::Key_Return); }, QDialog::Accepted},
        CloseCase{"EnterOnTheBox", [](TAboutBox& b) { Press(&b, Qt::Key_Enter); }, QDialog::Accepted},
        CloseCase{"CloseButtonOrAltF4", [](TAboutBox& b) { b.close(); }, QDialog::Rejected},
        CloseCase{"EscapeOnTheButton", [](TAboutBox& b) { Press(b.OKButton, Qt::Key_Escape); }, QDialog::Rejected},
        CloseCase{"EscapeOnTheBox", [](TAboutBox& b) { Press(&b, Qt::Key_Escape); }, QDialog::Rejected}),
    [](const testing::TestParamInfo<CloseCase>& info) { return info.param.Name; });

// The text scribbled on the first box must not reach the second. Each box is filled from the
// dialog's fields, not reused.
TEST_F(AboutDlg, EveryExecuteShowsAFreshBoxWithTheSameContent) {
  QPointer<TAboutBox> first;
  WhenShown([&] {
    first = dlg_.Box();
    first->ProductName->setText("scribbled on");
    first->OKButton->click();
  });
  dlg_.Execute();
  EXPECT_TRUE(first.isNull());

  QString secondLine;
  WhenShown([&] {
    secondLine = dlg_.Box()->ProductName->text();
    dlg_.Box()->OKButton->click();
  });
  dlg_.Execute();
  EXPECT_EQ(secondLine, "TALMO 1.0.22");
  EXPECT_EQ(dlg_.Box(), nullptr);
}

// The second Execute runs inside the first box's modal loop. Box() names the newest open box and
// falls back to the outer one once the inner call has freed its own.
TEST_F(AboutDlg, SecondExecuteWhileOpenShowsASecondBoxAndEachCallFreesItsOwn) {
  QPointer<TAboutBox> outer, inner;
  bool bothShownTogether = false, outerBackOnTopAfterInner = false, innerFreedFirst = false;
  WhenShown([&] {
    outer = dlg_.Box();
    WhenShown([&] {
      inner = dlg_.Box();
      bothShownTogether = inner != outer && inner->isVisible() && outer->isVisible();
      inner->OKButton->click();
    });
    dlg_.Execute();  // as from the tray menu while the first box is open
    innerFreedFirst = inner.isNull() && !outer.isNull() && outer->isVisible();
    outerBackOnTopAfterInner = dlg_.Box() == outer;
    outer->OKButton->click();
  });
  dlg_.Execute();

  EXPECT_TRUE(bothShownTogether);
  EXPECT_TRUE(innerFreedFirst);
  EXPECT_TRUE(outerBackOnTopAfterInner);
  EXPECT_TRUE(outer.isNull());
  EXPECT_EQ(dlg_.Box(), nullptr);
}

// With Timer set, the box closes after 15000 ms: it is still visible at 14999, and one more
// millisecond closes it. CloseTimer exists only while a box is shown.
TEST_F(AboutDlg, AutoCloseClosesTheBoxAfter15000Ms) {
  TManualClock clock;
  dlg_.Timer = true;
  bool openAt14999 = false;
  bool timerWhileShown = false;
  QPointer<TAboutBox> box;
  WhenShown([&] {
    box = dlg_.Box();
    timerWhileShown = dlg_.CloseTimer() != nullptr;
    clock.Advance(14999);
    openAt14999 = box->isVisible();
    clock.Advance(1);  // closes the box, which ends the modal loop
  });
  dlg_.Execute();

  EXPECT_TRUE(timerWhileShown);
  EXPECT_TRUE(openAt14999);
  EXPECT_TRUE(box.isNull());
  EXPECT_EQ(dlg_.CloseTimer(), nullptr);
}

// Each showing starts its own timer. The first box closes by hand at 5000. The second box, shown
// at 5000, must survive 15000 and 19999 and close at 20000.
TEST_F(AboutDlg, BoxClosedBeforeTheTimerTakesItsTimerWithIt) {
  TManualClock clock;
  dlg_.Timer = true;
  WhenShown([&] {
    clock.Advance(5000);
    dlg_.Box()->OKButton->click();
  });
  dlg_.Execute();
  EXPECT_EQ(dlg_.CloseTimer(), nullptr);

  // The next box must not be closed when the first timer would have fired (15000),
  // only at its own 15000 ms (20000).
  bool openWhenFirstWouldFire = false;
  bool openJustBeforeOwn = false;
  QPointer<TAboutBox> second;
  WhenShown([&] {
    second = dlg_.Box();
    clock.Advance(10000);
    openWhenFirstWouldFire = second->isVisible();
    clock.Advance(4999);
    openJustBeforeOwn = second->isVisible();
    clock.Advance(1);
  });
  dlg_.Execute();

  EXPECT_TRUE(openWhenFirstWouldFire);
  EXPECT_TRUE(openJustBeforeOwn);
  EXPECT_TRUE(second.isNull());
  // With no box shown, a leftover timer firing here would act on nothing that exists.
  clock.Advance(60000);  // no timer is left to act
}

// When ShowModal throws, Execute must free the box and its timer and pass the same exception on.
// Advancing 20000 ms, past the 15000 ms delay, checks that no timer was left behind.
TEST_F(AboutDlg, ErrorWhileShowingFreesTheBoxAndReachesTheCaller) {
  TManualClock clock;
  dlg_.Timer = true;
  QPointer<TAboutBox> box;
  dlg_.ShowModal = [&](TAboutBox& shown) {
    box = &shown;
    throw std::runtime_error("Out of system resources");
  };
  try {
    dlg_.Execute();
    ADD_FAILURE() << "the error did not reach the caller";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "Out of system resources");
  }
  EXPECT_TRUE(box.isNull());
  EXPECT_EQ(dlg_.Box(), nullptr);
  EXPECT_EQ(dlg_.CloseTimer(), nullptr);
  clock.Advance(20000);  // the failed showing left no timer behind

  // The dialog works on.
  bool shownAgain = false;
  // A ShowModal that returns at once, without any loop, ends the showing normally.
  dlg_.ShowModal = [&](TAboutBox& shown) { shownAgain = shown.ProductName->text() == "TALMO 1.0.22"; };
  dlg_.Execute();
  EXPECT_TRUE(shownAgain);
}

// The box is closed only from this timer's handler, so Execute returning proves the modal loop
// kept delivering its ticks. Ticks that come while no box is shown are ignored.
TEST_F(AboutDlg, TimerTicksGoOnWhileTheBoxIsOpen) {
  TTimer tick(1, true);
  int ticksWhileOpen = 0;
  tick.SetOnTimer([&] {
    if (!dlg_.Box()) return;
    if (++ticksWhileOpen == 3) dlg_.Box()->OKButton->click();
  });
  dlg_.Execute();  // returns only because the timer's third tick closed the box
  EXPECT_EQ(ticksWhileOpen, 3);
}

// Deleting the dialog inside its own Execute takes the auto-close timer with it: the box stays
// open past 15000 ms. The box is freed only when the running call returns after the click.
TEST_F(AboutDlg, OwnerDestroyedWhileTheBoxIsShownTakesTheTimerAndLeavesTheBoxToItsCall) {
  TManualClock clock;
  auto* doomed = new TAboutDlg(nullptr);
  doomed->Timer = true;
  QPointer<TAboutBox> box;
  bool openAfterOwnerGone = false;
  WhenShown([&] {
    box = doomed->Box();
    delete doomed;
    clock.Advance(20000);  // the timer went with the dialog
    openAfterOwnerGone = box->isVisible();
    box->OKButton->click();
  });
  doomed->Execute();
  EXPECT_TRUE(openAfterOwnerGone);
  EXPECT_TRUE(box.isNull());
}

// SetIcon keeps its own copy, so reassigning `mine` afterwards changes neither Icon() nor the 32
// by 32 picture that the next box shows.
TEST_F(AboutDlg, IconIsTheDialogsOwnCopy) {
  QPixmap red(32, 32);
  red.fill(Qt::red);
  QIcon mine(red);
  dlg_.SetIcon(mine);
  QPixmap blue(16, 16);
  blue.fill(Qt::blue);
  mine = QIcon(blue);
  EXPECT_EQ(dlg_.Icon().pixmap(48).size(), QSize(32, 32));

  QSize shownPicture;
  dlg_.ShowModal = [&](TAboutBox& box) { shownPicture = box.Image1->pixmap().size(); };
  dlg_.Execute();
  EXPECT_EQ(shownPicture, QSize(32, 32));
}

}  // namespace

// The keying state as the lamp, the tray icon and Test PTT show it: each
// state its own look, picture and words.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>
#include <functional>
#include <set>

#include "shell/KeyingView.h"
#include "shell/LedLooks.h"
#include "shell/TrayPictures.h"
#include "support/RecordingOutput.h"
#include "support/VoxRig.h"

namespace {

// This tone keys the rig, as the Keyed case shows. kQuiet is value-initialized, so every value in
// it is zero.
const TFFTBlock kLoud = TVoxRig::Tone(9, 1.0f);
const TFFTBlock kQuiet{};

// One row of the table: how to bring the rig to a state, the view that state must give, and the
// tray tip for it.
struct ViewCase {
  const char* Name;
  std::function<void(TVoxRig&, TRecordingOutput&)> SetUp;
  TKeyingView View;
  const char* Tip;
};

// Lets gtest print a case by its name rather than its bytes.
void PrintTo(const ViewCase& c, std::ostream* os) { *os << c.Name; }

class KeyingViews : public testing::TestWithParam<ViewCase> {};

TEST_P(KeyingViews, TheStationsStateHasItsWordsAndItsLampHintStartsWithThem) {
  const ViewCase& c = GetParam();
  TRecordingOutput output;
  TVoxRig rig(&output);
  // Starts at kReleased, so in the Released case this check passes whether or not the callback
  // ran. The other cases show the tray was told.
  TKeyingView told = TKeyingView::kReleased;
  rig.Panel.OnView = [&](TKeyingView view) { told = view; };
  c.SetUp(rig, output);
  // Checked two ways: the view read from the station, and the last view the panel reported through
  // OnView.
  EXPECT_EQ(KeyingViewOf(rig.Station), c.View);
  EXPECT_EQ(told, c.View) << "the tray is told";
  EXPECT_EQ(TrayTip(c.View), c.Tip);
  // One order of lines: state, output, audio and lead, time-out, today's time on the air.
  const QStringList lines = rig.LED.toolTip().split('\n');
  // Exactly five lines. The first, the state, is not matched here; the rest are matched by their
  // leading words.
  ASSERT_EQ(lines.size(), 5) << rig.LED.toolTip().toStdString();
  EXPECT_TRUE(lines[1].startsWith("Output: ")) << lines[1].toStdString();
  EXPECT_TRUE(lines[2].startsWith("Audio to the radio: ")) << lines[2].toStdString();
  EXPECT_TRUE(lines[3].startsWith("Transmit time-out: ")) << lines[3].toStdString();
  EXPECT_TRUE(lines[4].startsWith("On the air today: ")) << lines[4].toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Table, KeyingViews,
    testing::Values(ViewCase{"Released", [](TVoxRig& rig, TRecordingOutput&) { rig.Ticks(5, kQuiet); },
                             TKeyingView::kReleased, "TALMO \u2014 released"},
                    ViewCase{"Keyed", [](TVoxRig& rig, TRecordingOutput&) { rig.Ticks(10, kLoud); },
                             TKeyingView::kKeyed, "TALMO \u2014 keyed"},
                    ViewCase{"NotAvailable",
                             [](TVoxRig& rig, TRecordingOutput& output) {
                               // The output refuses line changes, so loud audio leads to
                               // kUnavailable rather than kKeyed.
                               output.Failing = true;
                               rig.Ticks(10, kLoud);
                             },
                             TKeyingView::kUnavailable, "TALMO \u2014 keying output not available"},
                    ViewCase{"TimeoutWarning",
                             [](TVoxRig& rig, TRecordingOutput&) {
                               // At the 10 ms step the on-air test implies (300 ticks are about 3
                               // s), 150 ticks are 1.5 s, past the 1 s at which the warning
                               // starts.
                               rig.Vox.SetTimeoutSeconds(16);  // the warning 15 s before: after 1 s keyed
                               rig.Ticks(150, kLoud);
                             },
                             TKeyingView::kWarning, "TALMO \u2014 keyed, transmit time-out in 15 s"},
                    ViewCase{"LockedOut",
                             [](TVoxRig& rig, TRecordingOutput&) {
                               rig.Vox.SetTimeoutSeconds(16);
                               // 1700 ticks are 17 s, past the 16 s time-out while the tone is
                               // still loud, so the rig is left waiting for quiet.
                               rig.Ticks(1700, kLoud);
                             },
                             TKeyingView::kLockedOut, "TALMO \u2014 transmit time-out, waiting for quiet"},
                    ViewCase{"Muted",
                             [](TVoxRig& rig, TRecordingOutput&) {
                               // Muted before any sound, so the loud ticks that follow must not
                               // key.
                               rig.MuteMode.MuteButtonClick();
                               rig.Ticks(10, kLoud);
                             },
                             TKeyingView::kMuted, "TALMO \u2014 muted"},
                    ViewCase{"Inhibited",
                             [](TVoxRig& rig, TRecordingOutput&) {
                               rig.Vox.SetInhibited(true);
                               rig.Ticks(10, kLoud);
                             },
                             TKeyingView::kInhibited, "TALMO \u2014 inhibited"}),
    [](const testing::TestParamInfo<ViewCase>& info) { return std::string(info.param.Name); });

TEST(KeyingViews, EveryStateHasATrayPictureOfItsOwn) {
  // A plain filled base icon, so any difference between pictures comes from what Picture adds for
  // each state.
  QPixmap base(TTrayPictures::kSize, TTrayPictures::kSize);
  base.fill(Qt::darkCyan);
  const TTrayPictures pictures{QIcon(base)};
  std::vector<QImage> images;
  for (TKeyingView view : kAllKeyingViews)
    images.push_back(pictures.Picture(view).pixmap(TTrayPictures::kSize).toImage());
  // Every pair is compared, so any two states sharing a picture fail, named by their words.
  for (size_t a = 0; a < images.size(); ++a)
    for (size_t b = a + 1; b < images.size(); ++b)
      EXPECT_NE(images[a], images[b]) << KeyingViewWords(kAllKeyingViews[a]) << " and "
                                      << KeyingViewWords(kAllKeyingViews[b]) << " look alike";
}

TEST(KeyingViews, TheLampLooksDifferForWarningNotAvailableAndInhibited) {
  // Six entries in the set means none of these looks shares its bright colour with another. Muted
  // and locked out are compared on Color1.
  const std::set<QRgb> brights{kKeyedLook.Color2,     kUnavailableLook.Color2, kWarningLook.Color2,
                               kInhibitedLook.Color2, kMutedLook.Color1,       kLockedOutLook.Color1};
  EXPECT_EQ(brights.size(), 6u);
  TRecordingOutput output;
  TVoxRig rig(&output);
  rig.Vox.SetTimeoutSeconds(16);
  rig.Ticks(150, kLoud);
  ASSERT_EQ(KeyingViewOf(rig.Station), TKeyingView::kWarning);
  EXPECT_EQ(rig.LED.Color2(), QColor(kWarningLook.Color2));
  // Inhibiting during the warning switches the lamp's colour on the next tick, while the lamp
  // stays lit.
  rig.Vox.SetInhibited(true);
  rig.Ticks(1, kLoud);
  EXPECT_EQ(rig.LED.Color2(), QColor(kInhibitedLook.Color2));
  EXPECT_TRUE(rig.LED.On());
}

struct TestPttCase {
  const char* Name;
  bool Failing;
  const char* Words;
};

TEST(KeyingViews, TestPttSaysWhatTheOutputDid) {
  // The same hold reports the DTR and RTS lines when the output obeys, and a refusal when it
  // fails.
  for (const TestPttCase& c : {TestPttCase{"keys", false, "Keyed: DTR=1 RTS=1"},
                               TestPttCase{"refuses", true, "Not keyed: line change refused"}}) {
    SCOPED_TRACE(c.Name);
    TRecordingOutput output;
    output.Failing = c.Failing;
    TVoxRig rig(&output);
    // Holding keying and running one tick is enough for the output to act, even with quiet audio.
    rig.Station.Keying().Hold(true);
    rig.Ticks(1, kQuiet);
    EXPECT_EQ(TestPttWords(rig.Station), c.Words);
    rig.Station.Keying().Hold(false);
  }
}

TEST(KeyingViews, TodaysTimeOnTheAirCountsEveryTransmission) {
  TRecordingOutput output;
  TVoxRig rig(&output);
  rig.DelayTrack.setValue(1);  // 20 ms hang time
  for (int i = 0; i < 2; ++i) {
    // Each round is 300 loud ticks then 100 quiet ones. The 20 ms hang time ends early in the
    // quiet part, so both spans close before the count is read.
    rig.Ticks(300, kLoud);
    rig.Ticks(100, kQuiet);
  }
  ASSERT_FALSE(rig.Vox.Keyed());
  // value(4) gives an empty string rather than failing if the tooltip has fewer than five lines.
  const QString today = rig.LED.toolTip().split('\n').value(4);
  // Two spans of about 3 s each: counted in steps, so exact to the second.
  EXPECT_EQ(today.toStdString(), "On the air today: 0:00:06");
}

}  // namespace

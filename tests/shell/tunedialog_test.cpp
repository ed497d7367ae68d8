// "Tune from a recording": a take recorded from the sound device or opened
// from a file runs through the VOX core at the sliders' Gain and Delay; the
// plot shades where it keys, the summary counts the spans, "Apply" hands the
// values back and "Cancel" nothing; failures show in the dialog.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <algorithm>

#include "SoundFiles.h"
#include "replay/LevelPlot.h"
#include "replay/Recording.h"
#include "shell/TuneDialog.h"
#include "shell/TunePlot.h"
#include "support/EventLoopWait.h"
#include "support/FeedSource.h"
#include "support/ScratchFolder.h"

namespace {

using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

// Samples per second of every take; a 30 s take is 30 * kRate samples, which SetUp checks.
constexpr std::size_t kRate = TRecording::kSampleRate;
// Two bursts of a 1 kHz tone in 30 s of silence; the plot's grid lines fall
// on whole multiples of 5 s, so the probes lie between them.
const std::vector<TToneBurst> kBursts = {{5.0, 8.0, 0.5}, {17.0, 21.0, 0.5}};
// 6.5 s and 19.0 s lie inside the bursts at 5–8 s and 17–21 s. 12.5 s and 26.5 s lie in the
// silence after each burst, beyond even a 2 s hang time.
constexpr double kInBursts[] = {6.5, 19.0};
constexpr double kInSilence[] = {12.5, 26.5};

// The dialog owns the sources it makes; this one lends it the test's feed, so
// the test can deliver samples and see the source shut down.
class TLentSource : public TAudioSource {
 public:
  // Holds only a reference, so destroying this source when the dialog drops it leaves the
  // fixture's feed and its counters for the test to read.
  explicit TLentSource(TFeedSource& feed) : feed_(feed) {}
  bool Open() override { return feed_.Open(); }
  void Close() override { feed_.Close(); }
  bool CanRecord() override { return feed_.CanRecord(); }
  bool Start(TBlockHandler handler, void* context) override { return feed_.Start(handler, context); }
  void Stop() override { feed_.Stop(); }
  TState State() override { return feed_.State(); }

 private:
  TFeedSource& feed_;
};

std::string SummaryOf(const TTuneDialog& dialog) { return dialog.SummaryText()->text().toStdString(); }
// A hidden error label counts as no error, whatever text it still holds.
std::string ErrorOf(const TTuneDialog& dialog) {
  return dialog.ErrorText()->isHidden() ? std::string() : dialog.ErrorText()->text().toStdString();
}

// Maximum Level over every tick record of the trace shown. Call it only once a trace exists.
int HighestLevel(const TTuneDialog& dialog) {
  int highest = 0;
  for (const TTickRecord& record : dialog.Plot()->Trace()->Records()) highest = std::max(highest, record.Level);
  return highest;
}

// Whether the plot on screen shows the keyed shade at this time, just under
// the top of the plot area, where no curve runs.
bool ShadedAt(const TTuneDialog& dialog, double timeS) {
  // Renders the widget and builds a TLevelPlot of the same image size, so time-to-pixel mapping
  // matches what was drawn.
  const QImage image = dialog.Plot()->grab().toImage();
  const TLevelPlot geometry(*dialog.Plot()->Trace(), "", image.size());
  // Only the RGB bits are compared, so a differing alpha does not hide the shade.
  const QRgb pixel = image.pixel(int(geometry.XOf(timeS)), int(geometry.PlotArea().top()) + 4);
  return (pixel & RGB_MASK) == (TLevelPlot::kKeyedShade & RGB_MASK);
}

class TuneDialogTest : public testing::Test {
 protected:
  // Every test starts from a 30 s take written to a file with both bursts and read back. The size
  // check stops the test if the read is not whole.
  void SetUp() override {
    TRecording file(WriteSoundFile(folder_ / "bursts.wav", {.DurationS = 30.0}, kBursts));
    take_ = ReadAll(file);
    ASSERT_EQ(take_.size(), 30 * kRate);
  }

  // The first maker lends the given feed to each recording, so that feed must outlive the dialog.
  // The second answers the given path whenever a file is chosen, empty by default.
  TTuneSources Sources(TFeedSource& feed, const std::string& file = {}) {
    return {[&feed] { return std::make_unique<TLentSource>(feed); },
            [file](QWidget*) { return QString::fromStdString(file); }};
  }
  // The start and length are truncated to whole samples; for example, Seconds(0, 10) is the first
  // 10 * kRate samples.
  std::span<const float> Seconds(double fromS, double toS) const {
    return std::span(take_).subspan(std::size_t(fromS * kRate), std::size_t((toS - fromS) * kRate));
  }
  // Both burst probes must be shaded and both silence probes left clear.
  void ExpectShadingOnlyOverTheBursts(const TTuneDialog& dialog) {
    for (double t : kInBursts) EXPECT_TRUE(ShadedAt(dialog, t)) << "at " << t << " s";
    for (double t : kInSilence) EXPECT_FALSE(ShadedAt(dialog, t)) << "at " << t << " s";
  }

  TScratchFolder folder_;
  std::vector<float> take_;
  TFeedSource feed_;
};

TEST_F(TuneDialogTest, OpensOnTheWindowsValuesWithNothingToShowYet) {
  // The third argument, 180, plays no part in this test's checks. Delay 64 shows as 64 steps of 20
  // ms, 1280 ms.
  TTuneDialog dialog({22, 64}, 180, Sources(feed_));
  EXPECT_EQ(dialog.windowTitle(), "Tune from a recording");
  EXPECT_TRUE(dialog.isModal());
  EXPECT_EQ(dialog.Values(), (TTuneValues{22, 64}));
  EXPECT_EQ(dialog.ThresholdText()->text(), "22");
  EXPECT_EQ(dialog.DelayText()->text(), "64 (1280 ms)");
  EXPECT_EQ(dialog.RecordButton()->text(), "Record 30 s");
  EXPECT_EQ(dialog.OpenButton()->text(), "Open file...");
  EXPECT_FALSE(dialog.Plot()->Trace().has_value());
  EXPECT_EQ(SummaryOf(dialog), "");
  EXPECT_EQ(ErrorOf(dialog), "");
  EXPECT_EQ(feed_.OpenCount(), 0) << "the sound device is opened only to record";
}

TEST_F(TuneDialogTest, RecordsThirtySecondsCountingDownAndShadesWhereTheBurstsAre) {
  TTuneDialog dialog({10, 5}, 0, Sources(feed_));
  dialog.show();
  // Recording opens the lent feed, turns the button into Stop and locks Open file while the take
  // runs.
  dialog.RecordButton()->click();
  ASSERT_TRUE(dialog.IsRecording());
  EXPECT_EQ(feed_.State(), TAudioSource::TState::kRunning);
  EXPECT_EQ(dialog.RecordButton()->text(), "Stop");
  EXPECT_FALSE(dialog.OpenButton()->isEnabled());
  EXPECT_FALSE(dialog.Progress()->isHidden());

  // The countdown updates only as events are processed, so the test waits for 30 − 10 = 20 s left.
  feed_.Feed(Seconds(0, 10));
  EXPECT_TRUE(ProcessEventsUntil([&] { return dialog.Progress()->text() == "Recording: 20 s left"; }))
      << dialog.Progress()->text().toStdString();
  EXPECT_TRUE(dialog.IsRecording());
  // More than the take holds: it ends at 30 s by itself.
  feed_.Feed(Seconds(10, 30));
  feed_.Feed(Seconds(0, 5));
  ASSERT_TRUE(ProcessEventsUntil([&] { return !dialog.IsRecording(); }));
  // Ending by itself, the dialog stops and closes the device exactly once and restores the
  // buttons.
  EXPECT_NE(feed_.State(), TAudioSource::TState::kRunning);
  EXPECT_EQ(feed_.CloseCount(), 1);
  EXPECT_EQ(dialog.RecordButton()->text(), "Record 30 s");
  EXPECT_TRUE(dialog.OpenButton()->isEnabled());
  EXPECT_TRUE(dialog.Progress()->isHidden());
  EXPECT_EQ(dialog.NoteText()->text(), "");

  // A finished take produces a trace, and the core finds one span per burst.
  ASSERT_TRUE(dialog.Plot()->Trace().has_value());
  EXPECT_THAT(SummaryOf(dialog), StartsWith("2 keyed spans, "));
  EXPECT_THAT(SummaryOf(dialog), HasSubstr(" of 30.000 s "));
  const std::vector<TKeyedSpan> spans = dialog.Plot()->Trace()->KeyedSpans();
  ASSERT_EQ(spans.size(), 2u);
  for (std::size_t i = 0; i < spans.size(); ++i) {
    // Each span starts within 0.25 s of its burst's start.
    EXPECT_NEAR(spans[i].StartS, kBursts[i].StartS, 0.25);
    EXPECT_NEAR(spans[i].EndS, kBursts[i].EndS + 0.1, 0.25);  // 5 × 20 ms of hang time
  }
  ExpectShadingOnlyOverTheBursts(dialog);
}

class TuneDialogWithTake : public TuneDialogTest {
 protected:
  void SetUp() override {
    TuneDialogTest::SetUp();
    dialog_.show();
    dialog_.RecordButton()->click();
    feed_.Feed(take_);
    ASSERT_TRUE(ProcessEventsUntil([&] { return !dialog_.IsRecording(); }));
    ASSERT_TRUE(dialog_.Plot()->Trace().has_value());
  }
  // Base members, feed_ among them, are built before this dialog and destroyed after it, so
  // Sources(feed_) refers to a live feed.
  TTuneDialog dialog_{{10, 5}, 0, Sources(feed_)};
};

TEST_F(TuneDialogWithTake, SuggestsSettingsForTheTakeThatKeyEveryBurst) {
  const QString line = dialog_.SuggestionText()->text();
  ASSERT_TRUE(line.startsWith("suggested: --gain ")) << line.toStdString();
  // Clicking moves both sliders to the suggested numbers, which the check below reads back through
  // Values().
  dialog_.UseSuggestionButton()->click();
  EXPECT_EQ(line,
            QString("suggested: --gain %1 --delay %2").arg(dialog_.Values().Threshold).arg(dialog_.Values().Delay));
  EXPECT_FALSE(dialog_.UseSuggestionButton()->isEnabled()) << "the sliders are there already";
  ExpectShadingOnlyOverTheBursts(dialog_);
}

TEST_F(TuneDialogWithTake, GainAboveTheBurstsRemovesTheShadingAndGainAtThemKeys) {
  // The loudest tick is the bursts' level. It must lie strictly between the starting gain of 10
  // and the top of 100 for the slider steps below to mean anything.
  const int burstLevel = HighestLevel(dialog_);
  ASSERT_GT(burstLevel, 10);
  ASSERT_LT(burstLevel, 100);

  // One step above the loudest tick, the summary and the shading both show nothing keyed.
  dialog_.ThresholdSlider()->setValue(burstLevel + 1);
  EXPECT_EQ(dialog_.ThresholdText()->text(), QString::number(burstLevel + 1));
  EXPECT_THAT(SummaryOf(dialog_), StartsWith("0 keyed spans, 0.000 s keyed of 30.000 s"));
  for (double t : kInBursts) EXPECT_FALSE(ShadedAt(dialog_, t)) << "at " << t << " s";

  // A level equal to the threshold keys.
  dialog_.ThresholdSlider()->setValue(burstLevel);
  EXPECT_THAT(SummaryOf(dialog_), Not(StartsWith("0 keyed spans")));

  // Back at the starting gain, both bursts key again and the silence stays clear.
  dialog_.ThresholdSlider()->setValue(10);
  EXPECT_THAT(SummaryOf(dialog_), StartsWith("2 keyed spans"));
  ExpectShadingOnlyOverTheBursts(dialog_);
}

TEST_F(TuneDialogWithTake, DelayIsTheHangTimeInTwentyMillisecondSteps) {
  const std::vector<TKeyedSpan> short_ = dialog_.Plot()->Trace()->KeyedSpans();
  // Delay 5 is 100 ms and delay 50 is 1000 ms, so each span keeps its start and ends 900 ms later.
  dialog_.DelaySlider()->setValue(50);
  EXPECT_EQ(dialog_.DelayText()->text(), "50 (1000 ms)");
  const std::vector<TKeyedSpan> long_ = dialog_.Plot()->Trace()->KeyedSpans();
  ASSERT_EQ(short_.size(), 2u);
  ASSERT_EQ(long_.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_NEAR(long_[i].StartS, short_[i].StartS, 1e-9);
    // The same last trigger, released 900 ms later.
    EXPECT_NEAR(long_[i].EndS - short_[i].EndS, 0.9, 1e-6);
  }
  // The longest hang time, 2 s, still leaves the 9 s between the bursts unkeyed.
  dialog_.DelaySlider()->setValue(100);
  // Delay 100 is 2000 ms, 1900 ms more than delay 5. The first span still ends before the second
  // burst at 17 s.
  EXPECT_THAT(SummaryOf(dialog_), StartsWith("2 keyed spans"));
  EXPECT_NEAR(dialog_.Plot()->Trace()->KeyedSpans().front().EndS - short_.front().EndS, 1.9, 1e-6);
  // Threshold 0: silence keys too, from the first tick to the end.
  dialog_.ThresholdSlider()->setValue(0);
  // Only the first 10 ms before the first tick stay unkeyed: 30.000 − 29.990.
  EXPECT_THAT(SummaryOf(dialog_), StartsWith("1 keyed span, 29.990 s keyed of 30.000 s"));
}

TEST_F(TuneDialogWithTake, TheWindowsTimeOutEndsALongTransmission) {
  // A separate dialog with threshold 0 and a time-out of 10 shares feed_ with dialog_, which has
  // already finished its take.
  TTuneDialog timed({0, 50}, 10, Sources(feed_));
  timed.RecordButton()->click();
  feed_.Feed(take_);
  ASSERT_TRUE(ProcessEventsUntil([&] { return !timed.IsRecording(); }));
  // Threshold 0 keys all along; the 10 s time-out cuts it.
  EXPECT_THAT(SummaryOf(timed), HasSubstr("time-out"));
  const std::vector<TKeyedSpan> spans = timed.Plot()->Trace()->KeyedSpans();
  ASSERT_FALSE(spans.empty());
  // The span is marked as ended by the time-out and lasts about 10 s.
  EXPECT_TRUE(spans.front().EndedByTimeOut);
  EXPECT_NEAR(spans.front().DurationS(), 10.0, 0.05);
}

TEST_F(TuneDialogTest, StopEndsTheTakeEarlyAndAStoppedDeviceIsTold) {
  TTuneDialog dialog({10, 5}, 0, Sources(feed_));
  dialog.RecordButton()->click();
  feed_.Feed(Seconds(0, 10));
  // Stopping after 10 s closes the device at once and keeps the 10 s taken, where only the first
  // burst falls.
  dialog.RecordButton()->click();  // "Stop"
  EXPECT_FALSE(dialog.IsRecording());
  EXPECT_EQ(feed_.CloseCount(), 1);
  EXPECT_EQ(SummaryOf(dialog).substr(0, 12), "1 keyed span");
  EXPECT_THAT(SummaryOf(dialog), HasSubstr(" of 10.000 s "));
  EXPECT_EQ(dialog.NoteText()->text(), "");

  dialog.RecordButton()->click();
  feed_.Feed(Seconds(0, 12));
  // After Vanish the dialog ends the take on its own, keeps the 12 s and reports it as a note, not
  // as an error.
  feed_.Vanish();
  ASSERT_TRUE(ProcessEventsUntil([&] { return !dialog.IsRecording(); }));
  EXPECT_THAT(SummaryOf(dialog), HasSubstr(" of 12.000 s "));
  EXPECT_EQ(dialog.NoteText()->text(), "The sound device stopped after 12.0 s.");
  EXPECT_EQ(ErrorOf(dialog), "");
}

TEST_F(TuneDialogTest, RecordingFailuresShowInTheDialog) {
  struct TCase {
    TFeedSource::TScript Script;
    std::string Error;
  };
  // Each script breaks one step of starting a recording. Every failure must leave the button ready
  // and the device released.
  const TCase cases[] = {
      {{.OpenWorks = false}, "The sound system cannot be started."},
      {{.CanRecord = false}, "The sound device cannot record 44100 Hz mono."},
      {{.StartWorks = false}, "The sound device does not start recording."},
  };
  for (const TCase& c : cases) {
    // A fresh feed and dialog each turn, declared in that order, so the dialog is destroyed before
    // the feed it borrows.
    TFeedSource failing(c.Script);
    TTuneDialog dialog({10, 50}, 0, Sources(failing));
    dialog.RecordButton()->click();
    EXPECT_FALSE(dialog.IsRecording()) << c.Error;
    EXPECT_EQ(ErrorOf(dialog), c.Error);
    EXPECT_EQ(dialog.RecordButton()->text(), "Record 30 s");
    EXPECT_FALSE(failing.Opened()) << c.Error << ": the device is let go";
  }

  // A device that stops before its first sample.
  TTuneDialog dialog({10, 50}, 0, Sources(feed_));
  // Record then Stop with nothing fed: an empty take is reported as an error and no trace is made.
  dialog.RecordButton()->click();
  dialog.RecordButton()->click();
  EXPECT_EQ(ErrorOf(dialog), "Nothing was recorded: the sound device delivered no audio.");
  EXPECT_FALSE(dialog.Plot()->Trace().has_value());
}

TEST_F(TuneDialogTest, ApplyHandsBackTheSlidersAndCancelNothing) {
  // Both turns make the same slider changes; only the closing button differs.
  for (const bool apply : {true, false}) {
    const std::optional<TTuneValues> chosen =
        ShowTuneDialog({22, 64}, 180, nullptr, Sources(feed_), [&](TTuneDialog& dialog) {
          EXPECT_EQ(dialog.Values(), (TTuneValues{22, 64}));
          dialog.ThresholdSlider()->setValue(37);
          dialog.DelaySlider()->setValue(12);
          // 12 steps of 20 ms are 240 ms.
          EXPECT_EQ(dialog.DelayText()->text(), "12 (240 ms)");
          (apply ? dialog.ApplyButton() : dialog.CancelButton())->click();
          return dialog.result();
        });
    if (apply)
      EXPECT_EQ(chosen, (TTuneValues{37, 12}));
    else
      EXPECT_EQ(chosen, std::nullopt);
  }
}

TEST_F(TuneDialogTest, ClosingWhileRecordingLetsTheDeviceGo) {
  const std::optional<TTuneValues> chosen =
      ShowTuneDialog({10, 50}, 180, nullptr, Sources(feed_), [&](TTuneDialog& dialog) {
        dialog.RecordButton()->click();
        feed_.Feed(Seconds(0, 3));
        // Cancel in the middle of a take must stop it and close the device exactly once.
        dialog.CancelButton()->click();
        EXPECT_FALSE(dialog.IsRecording());
        return dialog.result();
      });
  EXPECT_EQ(chosen, std::nullopt);
  EXPECT_NE(feed_.State(), TAudioSource::TState::kRunning);
  EXPECT_EQ(feed_.CloseCount(), 1);
}

TEST_F(TuneDialogTest, OpensASoundFileAtAnyRate) {
  // A 16-bit FLAC at 48000 Hz yields the same two spans and shading as the 44100 Hz take, without
  // opening the sound device.
  const std::string path = WriteSoundFile(
      folder_ / "voice.flac", {.Format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16, .Rate = 48000, .DurationS = 30.0}, kBursts);
  TTuneDialog dialog({10, 5}, 0, Sources(feed_, path));
  dialog.show();
  dialog.OpenButton()->click();
  EXPECT_EQ(ErrorOf(dialog), "");
  ASSERT_TRUE(dialog.Plot()->Trace().has_value());
  EXPECT_THAT(SummaryOf(dialog), StartsWith("2 keyed spans"));
  ExpectShadingOnlyOverTheBursts(dialog);
  EXPECT_EQ(feed_.OpenCount(), 0);
}

TEST_F(TuneDialogTest, OfALongFileOnlyTheStartIsTaken) {
  // The file lasts 301 s with its only burst at 299–301 s. Only the first 300 s are read, so one
  // span is counted in 300.000 s and the note explains the cut.
  const std::string path = WriteSoundFile(
      folder_ / "long.wav", {.Format = SF_FORMAT_WAV | SF_FORMAT_PCM_16, .DurationS = 301.0}, {{299.0, 301.0, 0.25}});
  TTuneDialog dialog({10, 5}, 0, Sources(feed_, path));
  dialog.OpenButton()->click();
  EXPECT_EQ(ErrorOf(dialog), "");
  EXPECT_THAT(SummaryOf(dialog), HasSubstr(" of 300.000 s "));
  EXPECT_THAT(SummaryOf(dialog), StartsWith("1 keyed span"));
  EXPECT_EQ(dialog.NoteText()->text(), "Only the first 5 minutes of the file are used.");
}

TEST_F(TuneDialogTest, AFileItCannotReadShowsWhyAndKeepsTheTakeItHad) {
  // A readable take, a text file named .wav, an empty file and a path never written.
  const std::string good = WriteSoundFile(folder_ / "good.wav", {.DurationS = 30.0}, kBursts);
  const std::string text = folder_ / "list.wav";
  PutFileText(text, "This is a shopping list, not a recording.\n");
  const std::string empty = folder_ / "empty.wav";
  PutFileText(empty, "");
  const std::string missing = folder_ / "missing.flac";

  std::string chosen;
  TTuneSources sources = Sources(feed_);
  // The chooser reads chosen through the reference at click time, so each loop turn answers a
  // different path.
  sources.ChooseFile = [&chosen](QWidget*) { return QString::fromStdString(chosen); };
  TTuneDialog dialog({10, 5}, 0, sources);

  struct TCase {
    std::string Path;
    std::string Error;
  };
  const TCase cases[] = {
      {text, "Cannot read " + text + ": not a sound file (libsndfile: Format not recognised.)"},
      {empty, empty + " holds no audio"},
      {missing, "Cannot read " + missing + ": No such file or directory"},
  };
  // With no take loaded yet, each failure shows its own message and leaves the plot and summary
  // empty.
  for (const TCase& c : cases) {
    chosen = c.Path;
    dialog.OpenButton()->click();
    EXPECT_EQ(ErrorOf(dialog), c.Error);
    EXPECT_FALSE(dialog.Plot()->Trace().has_value());
    EXPECT_EQ(SummaryOf(dialog), "");
  }

  chosen = good;
  dialog.OpenButton()->click();
  EXPECT_EQ(ErrorOf(dialog), "") << "a good take clears the error";
  const std::string summary = SummaryOf(dialog);
  EXPECT_THAT(summary, StartsWith("2 keyed spans"));
  // A failing file after a good take sets the error but keeps the earlier trace and summary.
  chosen = text;
  dialog.OpenButton()->click();
  EXPECT_THAT(ErrorOf(dialog), StartsWith("Cannot read " + text));
  EXPECT_EQ(SummaryOf(dialog), summary);
  EXPECT_TRUE(dialog.Plot()->Trace().has_value());

  // No file chosen: nothing happens.
  chosen.clear();
  // An empty answer from the chooser changes nothing, not even the last error.
  dialog.OpenButton()->click();
  EXPECT_THAT(ErrorOf(dialog), StartsWith("Cannot read " + text));
  EXPECT_EQ(SummaryOf(dialog), summary);
}

}  // namespace

// With the speech detector the first slider is its margin: a hum that keys
// the level meter is the floor, the voice over it keys; the slider moves the
// margin, the plot draws the floor, and no threshold is suggested.
TEST_F(TuneDialogTest, WithTheSpeechDetectorTheFirstSliderIsTheMargin) {
  // A quieter tone runs for all 10 s, and a louder one lies over it from 4 s to 6 s.
  const std::string path =
      WriteSoundFile(folder_ / "hum.wav", {.DurationS = 10.0}, {{0.0, 10.0, 0.15, 1000}, {4.0, 6.0, 0.8, 700}});
  // The third field selects the speech detector, so the first value, 12, is a margin and is shown
  // in dB.
  TTuneDialog dialog({12, 50, TDetector::kSpeech}, 0, Sources(feed_, path));
  dialog.show();
  dialog.OpenButton()->click();
  ASSERT_TRUE(dialog.Plot()->Trace().has_value());
  EXPECT_EQ(dialog.ThresholdText()->text(), "12 dB");
  EXPECT_EQ(dialog.Plot()->Trace()->SpeechMarginDb(), 12);
  EXPECT_THAT(SummaryOf(dialog), StartsWith("1 keyed span,"));
  // 2.5 s has only the hum and stays clear, while 5.0 s lies inside the louder tone and is keyed.
  EXPECT_FALSE(ShadedAt(dialog, 2.5));
  EXPECT_TRUE(ShadedAt(dialog, 5.0));
  // The speech detector offers no suggestion line and no button to use one.
  EXPECT_TRUE(dialog.SuggestionText()->isHidden());
  EXPECT_TRUE(dialog.UseSuggestionButton()->isHidden());

  // The voice stands 14.7 dB above the hum: a margin of 16 dB never opens.
  dialog.ThresholdSlider()->setValue(16);
  EXPECT_EQ(dialog.ThresholdText()->text(), "16 dB");
  EXPECT_EQ(dialog.Plot()->Trace()->SpeechMarginDb(), 16);
  EXPECT_THAT(SummaryOf(dialog), StartsWith("0 keyed spans"));
  // Values() carries the new margin, the unchanged delay and the detector.
  EXPECT_EQ(dialog.Values(), (TTuneValues{16, 50, TDetector::kSpeech}));
}

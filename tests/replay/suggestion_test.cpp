// The suggested threshold and hang time, tried on a recording whose speech
// is known: two sentences over a steady hum, one with a short pause inside.
#include "replay/Suggestion.h"

#include <gtest/gtest.h>

#include "SoundFiles.h"
#include "replay/Recording.h"
#include "replay/ReplayRun.h"
#include "support/ScratchFolder.h"

namespace {

constexpr double kHumAmplitude = 0.1;    // about level 4: the noise floor
constexpr double kVoiceAmplitude = 0.5;  // about level 19
// The speech: the first sentence pauses for 0.4 s.
const std::vector<std::pair<double, double>> kSpeech{{1.0, 1.8}, {2.2, 3.0}, {6.0, 7.5}};
// One keyed span per sentence.
const std::vector<std::pair<double, double>> kSentences{{1.0, 3.0}, {6.0, 7.5}};
constexpr double kLengthS = 11.0;

TTickTrace Replay(const std::string& path, int gain, int delay) {
  return RunReplay(TRecording(path), {.Threshold = gain, .HangTimeMs = unsigned(delay) * 20, .TimeOutS = 0});
}

TEST(Suggestion, KeysEverySentenceAndNoSilence) {
  TScratchFolder folder;
  std::vector<TToneBurst> bursts{{0.0, kLengthS, kHumAmplitude, 300}};
  for (const auto& [from, to] : kSpeech) bursts.push_back({from, to, kVoiceAmplitude, 1000});
  const std::string path = WriteSoundFile(folder / "speech.wav", {.DurationS = kLengthS}, bursts);

  // What the settings were when it was recorded does not matter.
  const TSuggestion suggestion = SuggestSettings(Replay(path, 50, 50));
  EXPECT_EQ(SuggestSettings(Replay(path, 1, 1)).Threshold, suggestion.Threshold);
  EXPECT_GT(suggestion.Floor, 0) << "the hum is heard";
  EXPECT_GT(suggestion.Threshold, suggestion.Floor);
  EXPECT_GT(suggestion.Delay * 20, 200) << "the pause inside a sentence set the hang time";
  EXPECT_LT(suggestion.Delay * 20, 1000);
  EXPECT_EQ(SuggestionLine(suggestion), "suggested: --gain " + std::to_string(suggestion.Threshold) + " --delay " +
                                            std::to_string(suggestion.Delay));

  const std::vector<TKeyedSpan> spans = Replay(path, suggestion.Threshold, suggestion.Delay).KeyedSpans();
  ASSERT_EQ(spans.size(), kSentences.size());
  for (std::size_t i = 0; i < spans.size(); ++i) {
    SCOPED_TRACE(i);
    // Keyed within the level's smoothing of the first word, and released
    // within the hang time (and the smoothing) after the last.
    EXPECT_NEAR(spans[i].StartS, kSentences[i].first, 0.1);
    EXPECT_GE(spans[i].EndS, kSentences[i].second);
    EXPECT_LE(spans[i].EndS, kSentences[i].second + suggestion.Delay * 0.02 + 0.25);
  }
}

TEST(Suggestion, SilenceAloneGetsTheSmallestMarginAndHang) {
  TScratchFolder folder;
  const std::string path = WriteSoundFile(folder / "quiet.wav", {.DurationS = 2.0});
  const TSuggestion suggestion = SuggestSettings(Replay(path, 10, 50));
  EXPECT_EQ(suggestion.Floor, 0);
  EXPECT_EQ(SuggestionLine(suggestion), "suggested: --gain 3 --delay 10");
  EXPECT_TRUE(Replay(path, suggestion.Threshold, suggestion.Delay).KeyedSpans().empty());
}

}  // namespace

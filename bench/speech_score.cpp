// speech_score LABELS: how well each detector keys on speech and not on
// noise, over the labelled corpus tests/corpus/make-speech-corpus makes.
// Every file is replayed as `talmo --replay` would, with the default hang
// time (1000 ms) and time-out, through the level meter at GAIN 10 (the
// default), 5 and 3, and through the speech detector at its default margin.
//
// Per detector: the passages missed (never keyed between their start and
// end), the onset (from a passage's start to its first keyed step) as median
// and maximum over the passages keyed, the share of speech time keyed, and
// the share of noise time keyed: the noise-alone files whole, and the lead-in
// of each speech file before its passage.
//
// With --detail, one line per file and detector as well.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "replay/Recording.h"
#include "replay/ReplayError.h"
#include "replay/ReplayRun.h"
#include "replay/TickTrace.h"

namespace {

struct TLabel {
  std::string File;
  bool Speech = false;
  double StartS = 0;  // the passage, for speech
  double EndS = 0;
  std::string What;  // the peak level and background, or the noise
};

struct TDetectorRun {
  std::string Name;
  TReplayRunSettings Settings;
};

struct TScore {
  int Passages = 0;
  int Missed = 0;
  std::vector<double> OnsetsMs;
  int SpeechSteps = 0;
  int SpeechKeyed = 0;
  int NoiseSteps = 0;
  int NoiseKeyed = 0;
};

std::vector<TLabel> ReadLabels(const std::string& path) {
  std::ifstream file(path);
  if (!file) throw EReplayInput("Cannot read " + path);
  std::vector<TLabel> labels;
  std::string line;
  while (std::getline(file, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    TLabel label;
    std::string kind;
    fields >> label.File >> kind;
    label.Speech = kind == "speech";
    if (label.Speech) {
      std::string peak, background;
      fields >> label.StartS >> label.EndS >> peak >> background;
      label.What = peak + " dBFS, " + background;
    } else {
      fields >> label.What;
    }
    if (!fields) throw EReplayInput(path + ": cannot read the line \"" + line + "\"");
    labels.push_back(label);
  }
  return labels;
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// Adds one file's replay to the score; answers its line for --detail.
std::string Score(const TLabel& label, const TTickTrace& trace, TScore& score) {
  std::ostringstream detail;
  detail << label.File << " (" << label.What << "): ";
  if (!label.Speech) {
    int keyed = 0;
    for (const TTickRecord& record : trace.Records()) keyed += record.Keyed;
    score.NoiseSteps += int(trace.Records().size());
    score.NoiseKeyed += keyed;
    detail << keyed * 10 << " ms keyed";
    return detail.str();
  }
  ++score.Passages;
  double onsetS = -1;
  int inside = 0;
  int keyedInside = 0;
  for (const TTickRecord& record : trace.Records()) {
    if (record.TimeS < label.StartS) {
      ++score.NoiseSteps;
      score.NoiseKeyed += record.Keyed;
    } else if (record.TimeS <= label.EndS) {
      ++inside;
      keyedInside += record.Keyed;
      if (record.Keyed && onsetS < 0) onsetS = record.TimeS;
    }
  }
  score.SpeechSteps += inside;
  score.SpeechKeyed += keyedInside;
  if (onsetS < 0) {
    ++score.Missed;
    detail << "missed";
  } else {
    const double onsetMs = (onsetS - label.StartS) * 1000;
    score.OnsetsMs.push_back(onsetMs);
    detail << "onset " << int(onsetMs + 0.5) << " ms, " << (100 * keyedInside / std::max(inside, 1)) << " % keyed";
  }
  return detail.str();
}

std::string Percent(int part, int whole) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f %%", whole > 0 ? 100.0 * part / whole : 0.0);
  return text;
}

std::string Ms(double ms) { return std::to_string(int(ms + 0.5)) + " ms"; }

void PrintRow(const std::string& name, TScore score) {
  std::string median = "—";
  std::string maximum = "—";
  if (!score.OnsetsMs.empty()) {
    std::sort(score.OnsetsMs.begin(), score.OnsetsMs.end());
    const std::size_t n = score.OnsetsMs.size();
    median = Ms(n % 2 ? score.OnsetsMs[n / 2] : (score.OnsetsMs[n / 2 - 1] + score.OnsetsMs[n / 2]) / 2);
    maximum = Ms(score.OnsetsMs.back());
  }
  std::cout << "| " << name << " | " << score.Missed << " of " << score.Passages << " | " << median << " | " << maximum
            << " | " << Percent(score.SpeechKeyed, score.SpeechSteps) << " | "
            << Percent(score.NoiseKeyed, score.NoiseSteps) << " |\n";
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  const bool detail = std::erase(args, "--detail") > 0;
  if (args.size() != 1) {
    std::cerr << "usage: speech_score [--detail] LABELS\n";
    return 2;
  }
  try {
    const std::vector<TLabel> labels = ReadLabels(args[0]);
    const std::string folder = FolderOf(args[0]);
    const auto level = [](int gain) {
      return TDetectorRun{"LEVEL, GAIN " + std::to_string(gain), {.Threshold = gain}};
    };
    const std::vector<TDetectorRun> runs = {
        level(10),
        level(5),
        level(3),
        {"SPEECH, MARGIN " + std::to_string(TSpeechDetector::kDefaultMarginDb),
         {.Detector = TDetector::kSpeech, .MarginDb = TSpeechDetector::kDefaultMarginDb}},
    };
    std::vector<TScore> scores(runs.size());
    std::vector<std::string> details;
    for (std::size_t r = 0; r < runs.size(); ++r)
      for (const TLabel& label : labels) {
        const TTickTrace trace = RunReplay(TRecording(folder + "/" + label.File), runs[r].Settings);
        details.push_back(runs[r].Name + ": " + Score(label, trace, scores[r]));
      }
    if (detail)
      for (const std::string& line : details) std::cout << line << '\n';
    std::cout << "| detector | passages missed | onset median | onset max | speech time keyed | noise time keyed |\n"
                 "|---|---|---|---|---|---|\n";
    for (std::size_t r = 0; r < runs.size(); ++r) PrintRow(runs[r].Name, scores[r]);
    return 0;
  } catch (const EReplayInput& error) {
    std::cerr << "speech_score: " << error.what() << '\n';
    return 1;
  }
}

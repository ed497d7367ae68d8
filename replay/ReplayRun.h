#pragma once
// A recording run through the VOX core: the file's samples fed as capture
// blocks, the same steps, spectrum, level, threshold, hang time and time-out
// as the live program, without mute and without any keying output; as fast
// as the machine can. Either detector keys it, as the settings say.

#include "engine/SpeechDetector.h"
#include "replay/Recording.h"
#include "replay/TickTrace.h"

struct TReplayRunSettings {
  int Threshold = 10;  // level units, 0..100
  unsigned HangTimeMs = 1000;
  unsigned TimeOutS = 180;  // 0: no transmit time-out
  TDetector Detector = TDetector::kLevel;
  int MarginDb = TSpeechDetector::kDefaultMarginDb;
};

TTickTrace RunReplay(TRecording recording, const TReplayRunSettings& settings);

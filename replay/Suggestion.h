#pragma once
// A threshold and hang time proposed for a recording, by one rule the README
// documents:
//
//  - the noise floor is the 10th percentile of the level each step compares
//    (the smoothed level, which does not depend on the settings);
//  - the margin is half the floor, at least 3; the threshold is the floor
//    plus the margin. Everything that rises well above the floor (three
//    margins) is speech, and the threshold sits below all of it, so every
//    such stretch keys;
//  - the hang time bridges every pause shorter than 1 s between steps at or
//    above the threshold, with one step to spare, and is at least 200 ms;
//    pauses of 1 s or more release the transmitter.
//
// The line "suggested: --gain 8 --delay 40" gives them as --replay takes them.

#include <string>

#include "replay/TickTrace.h"

struct TSuggestion {
  int Threshold = 0;  // the threshold, 0..100
  int Delay = 0;      // the hang time in 20 ms steps, 1..50
  int Floor = 0;      // the noise floor it started from
};

// From any replay of the recording: the levels are the same whatever the settings.
TSuggestion SuggestSettings(const TTickTrace& trace);
// "suggested: --gain 8 --delay 40"
std::string SuggestionLine(const TSuggestion& suggestion);

#pragma once
// How much of the start of each keyed span the radio would not send: the
// VOX keys some steps after the speech began, and the radio needs its own
// switching time (tx-up) before it radiates; the lead holds the audio back
// by that much. For each span, with the onset the first step of the speech
// that keyed it whose own level (not the smoothed one) reached the
// threshold:
//   lost = max(0, key time + tx-up - lead - onset)
// and the same without the lead, to show what the lead saves. The onset is
// looked for among the steps the keying mean was taken over (the 16 before
// the key, the key's own included), after the span before it ended.

#include <cstddef>
#include <string>
#include <vector>

#include "replay/TickTrace.h"

struct TLeadSettings {
  static constexpr int kDefaultTxUpMs = 150;
  int LeadMs = 0;               // how far the audio is held back
  int TxUpMs = kDefaultTxUpMs;  // how long the radio takes to switch to transmit
};

struct TSpeechLoss {
  double OnsetS = 0;  // the step the speech reached the threshold
  double KeyS = 0;    // the step the VOX keyed
  int LostMs = 0;
  int LostWithoutLeadMs = 0;
};

// One for each of the trace's keyed spans, in order.
std::vector<TSpeechLoss> SpeechLosses(const TTickTrace& trace, const TLeadSettings& lead);

// "span 1: 0 ms of speech lost (without lead: 180 ms)"; number counts from 1.
std::string SpeechLossLine(std::size_t number, const TSpeechLoss& loss);

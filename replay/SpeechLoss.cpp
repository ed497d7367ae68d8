/*
 * Works out, from a replay trace, how much speech each keyed span loses at its start. It pairs
 * each key step with the earliest step of the speech that caused it.
 */
#include "replay/SpeechLoss.h"

#include <algorithm>
#include <cmath>

namespace {
// The steps the smoothed level is the mean of.
constexpr std::size_t kMeanSteps = 16;

int Ms(double seconds) { return int(std::lround(seconds * 1000)); }
}  // namespace

std::vector<TSpeechLoss> SpeechLosses(const TTickTrace& trace, const TLeadSettings& lead) {
  const std::vector<TTickRecord>& records = trace.Records();
  std::vector<TSpeechLoss> losses;
  std::size_t released = 0;  // where the span before ended
  for (std::size_t i = 0; i < records.size(); ++i) {
    const bool keyed = records[i].Keyed;
    const bool wasKeyed = i > 0 && records[i - 1].Keyed;
    // released remembers the first unkeyed step after a span, so the onset search never reaches
    // back into the span before.
    if (!keyed && wasKeyed) released = i;
    if (!keyed || wasKeyed) continue;
    // A key at the very last step is no span (as KeyedSpans has it).
    if (i + 1 == records.size()) break;
    std::size_t onset = i;
    // Example: keyed at step 20, span before released at step 10: j runs from max(10, 5) = 10 to
    // 20. The first step whose own level reaches its threshold is the onset; if none does, the key
    // step is.
    for (std::size_t j = std::max(released, i + 1 >= kMeanSteps ? i + 1 - kMeanSteps : 0); j <= i; ++j) {
      if (records[j].StepLevel >= records[j].Threshold) {
        onset = j;
        break;
      }
    }
    TSpeechLoss loss;
    loss.OnsetS = records[onset].TimeS;
    loss.KeyS = records[i].TimeS;
    // With onset 1.00 s, key 1.12 s, tx-up 150 and lead 100: late is 270 and lost is 170.
    const int late = Ms(loss.KeyS) - Ms(loss.OnsetS) + lead.TxUpMs;
    loss.LostMs = std::max(0, late - lead.LeadMs);
    loss.LostWithoutLeadMs = std::max(0, late);
    losses.push_back(loss);
  }
  return losses;
}

std::string SpeechLossLine(std::size_t number, const TSpeechLoss& loss) {
  return "span " + std::to_string(number) + ": " + std::to_string(loss.LostMs) +
         " ms of speech lost (without lead: " + std::to_string(loss.LostWithoutLeadMs) + " ms)";
}

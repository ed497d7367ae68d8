#pragma once
// What a modem-control line does for keying: it keys the transmitter (high or
// low while keyed), or it is held at one level for the whole run, e.g. to power
// an interface or to keep a second input quiet.

#include "platform/SerialTypes.h"

enum class TLineRole {
  kPtt,     // high while keyed
  kPttLow,  // low while keyed
  kHigh,    // held high
  kLow,     // held low
};

// True for the roles that change with keying.
constexpr bool IsKeyingRole(TLineRole role) { return role == TLineRole::kPtt || role == TLineRole::kPttLow; }

constexpr bool LineLevel(TLineRole role, bool keyed) {
  switch (role) {
    case TLineRole::kPtt: return keyed;
    case TLineRole::kPttLow: return !keyed;
    case TLineRole::kHigh: return true;
    case TLineRole::kLow: break;
  }
  return false;
}

constexpr TModemLines LinePattern(TLineRole dtr, TLineRole rts, bool keyed) {
  return {LineLevel(dtr, keyed), LineLevel(rts, keyed)};
}

// True when at least one line keys low and none keys high: dropping both lines,
// as a port does when it closes with hang-up-on-close, would then key.
constexpr bool DroppingBothLinesKeys(TLineRole dtr, TLineRole rts) {
  const bool keysLow = dtr == TLineRole::kPttLow || rts == TLineRole::kPttLow;
  const bool keysHigh = dtr == TLineRole::kPtt || rts == TLineRole::kPtt;
  return keysLow && !keysHigh;
}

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
constexpr bool IsKeyingRole(TLineRole Role) { return Role == TLineRole::kPtt || Role == TLineRole::kPttLow; }

constexpr bool LineLevel(TLineRole Role, bool Keyed) {
  switch (Role) {
    case TLineRole::kPtt: return Keyed;
    case TLineRole::kPttLow: return !Keyed;
    case TLineRole::kHigh: return true;
    case TLineRole::kLow: break;
  }
  return false;
}

constexpr TModemLines LinePattern(TLineRole DTR, TLineRole RTS, bool Keyed) {
  return {LineLevel(DTR, Keyed), LineLevel(RTS, Keyed)};
}

// True when at least one line keys low and none keys high: dropping both lines,
// as a port does when it closes with hang-up-on-close, would then key.
constexpr bool DroppingBothLinesKeys(TLineRole DTR, TLineRole RTS) {
  const bool keysLow = DTR == TLineRole::kPttLow || RTS == TLineRole::kPttLow;
  const bool keysHigh = DTR == TLineRole::kPtt || RTS == TLineRole::kPtt;
  return keysLow && !keysHigh;
}

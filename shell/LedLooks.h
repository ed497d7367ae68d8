#pragma once
// The lamp's colours, one set per thing it shows: keyed (and mute off, as the
// program always started), muted, keying that has nowhere to go, the warning
// before a transmit time-out, the lockout after it, and keying held off from
// outside. Each set has colours of its own, so that no two states look alike.

#include "controls/Led1.h"
#include "platform/Types.h"

struct TLedLook {
  TColor Color1, Color2, OffColor1, OffColor2;
};

constexpr TColor clOlive = 0x008080;
constexpr TColor clOrange = 0x0080FF;
constexpr TColor clDarkOrange = 0x004080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clBlue = 0xFF0000;

constexpr TLedLook kKeyedLook{clGreen, clLime, clBlack, clGreen};
constexpr TLedLook kMutedLook{clMaroon, clRed, clBlack, clRed};
constexpr TLedLook kUnavailableLook{clOlive, clYellow, clBlack, clOlive};
constexpr TLedLook kWarningLook{clDarkOrange, clOrange, clBlack, clDarkOrange};
constexpr TLedLook kLockedOutLook{clRed, clYellow, clBlack, clRed};
constexpr TLedLook kInhibitedLook{clNavy, clBlue, clBlack, clNavy};

// Color1, Color2, OffColor1, OffColor2, in this order.
inline void ShowLook(TLed& led, const TLedLook& look) {
  led.SetColor1(look.Color1);
  led.SetColor2(look.Color2);
  led.SetOffColor1(look.OffColor1);
  led.SetOffColor2(look.OffColor2);
}

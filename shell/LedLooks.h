#pragma once
// The lamp's colours, one set per thing it shows: keyed (and mute off, as the
// program always started), muted, keying that has nowhere to go, and the
// lockout after a transmit time-out.

#include "controls/Lamp.h"

struct TLampLook {
  Qt::GlobalColor Color1, Color2, OffColor1, OffColor2;
};

constexpr TLampLook kKeyedLook{Qt::darkGreen, Qt::green, Qt::black, Qt::darkGreen};
constexpr TLampLook kMutedLook{Qt::darkRed, Qt::red, Qt::black, Qt::red};
constexpr TLampLook kUnavailableLook{Qt::darkYellow, Qt::yellow, Qt::black, Qt::darkYellow};
constexpr TLampLook kLockedOutLook{Qt::red, Qt::yellow, Qt::black, Qt::red};

// Color1, Color2, OffColor1, OffColor2, in this order.
inline void ShowLook(TLamp& led, const TLampLook& look) {
  led.SetColor1(look.Color1);
  led.SetColor2(look.Color2);
  led.SetOffColor1(look.OffColor1);
  led.SetOffColor2(look.OffColor2);
}

#pragma once
// The lamp's colours, one set per thing it shows: keyed (and mute off, as the
// program always started), muted, keying that has nowhere to go, the warning
// before a transmit time-out, the lockout after it, and keying held off from
// outside. Each set has colours of its own, so that no two states look alike.

#include "controls/Lamp.h"

struct TLampLook {
  QRgb Color1, Color2, OffColor1, OffColor2;
};

// Colours as 0xRRGGBB.
constexpr TLampLook kKeyedLook{0x008000, 0x00FF00, 0x000000, 0x008000};
constexpr TLampLook kMutedLook{0x800000, 0xFF0000, 0x000000, 0xFF0000};
constexpr TLampLook kUnavailableLook{0x808000, 0xFFFF00, 0x000000, 0x808000};
constexpr TLampLook kWarningLook{0x804000, 0xFF8000, 0x000000, 0x804000};
constexpr TLampLook kLockedOutLook{0xFF0000, 0xFFFF00, 0x000000, 0xFF0000};
constexpr TLampLook kInhibitedLook{0x000080, 0x0000FF, 0x000000, 0x000080};

// Color1, Color2, OffColor1, OffColor2, in this order.
inline void ShowLook(TLamp& led, const TLampLook& look) {
  led.SetColor1(QColor(look.Color1));
  led.SetColor2(QColor(look.Color2));
  led.SetOffColor1(QColor(look.OffColor1));
  led.SetOffColor2(QColor(look.OffColor2));
}

#pragma once
// What the keying is doing now, in one word the window, the tray icon and the
// lamp all agree on. The order of the checks is the order of importance: a
// muted station is muted whatever its output does, an output that cannot key
// matters more than whether the voice would key it.

#include <string>

class TStation;

enum class TKeyingView {
  kReleased,     // listening, not keyed
  kKeyed,        // keyed, and the output took it
  kUnavailable,  // the output (or the sound output to the radio) can not key now
  kWarning,      // keyed, the transmit time-out is near
  kLockedOut,    // the time-out dropped the output; waiting for quiet
  kMuted,        // mute is on
  kInhibited,    // keying held off from outside (a lease held through the web page)
};

inline constexpr TKeyingView kAllKeyingViews[] = {
    TKeyingView::kReleased,  TKeyingView::kKeyed, TKeyingView::kUnavailable, TKeyingView::kWarning,
    TKeyingView::kLockedOut, TKeyingView::kMuted, TKeyingView::kInhibited};

TKeyingView KeyingViewOf(const TStation& station);

// "keyed", "muted", "not available", … as the tray's tip and the lamp's hint say it.
std::string KeyingViewWords(TKeyingView view);
// The tray icon's tip: "TALMO — keyed".
std::string TrayTip(TKeyingView view);

// What Test PTT did, in words, while it is held: "Keyed: DTR=1 RTS=0",
// "CAT: rig reports PTT on", or why it is not keyed.
std::string TestPttWords(const TStation& station);

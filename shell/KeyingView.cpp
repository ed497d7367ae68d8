/*
 * Turns the station's state into one TKeyingView and into words for it. KeyingViewOf checks the
 * VOX core and the keying output in a fixed order, and the first check that holds decides the
 * view. The words serve the tray tip, and TestPttWords describes a held Test PTT from the output
 * state and the keying method.
 */
#include "shell/KeyingView.h"

#include "ptt/LineRole.h"
#include "station/Station.h"

TKeyingView KeyingViewOf(const TStation& station) {
  const TVoxCore& core = station.Core();
  if (core.Muted()) return TKeyingView::kMuted;
  if (core.Inhibited()) return TKeyingView::kInhibited;
  if (core.LockedOut()) return TKeyingView::kLockedOut;
  // This comes before the Keyed check, so an output that cannot key shows as unavailable even
  // while the voice is quiet.
  if (station.SoundOutputDown() || station.Output().State() == TKeyingOutput::TState::kUnavailable)
    return TKeyingView::kUnavailable;
  if (!core.Keyed()) return TKeyingView::kReleased;
  // This comes before the output's own state is checked, so a time-out warning shows even while
  // the output has not taken the key.
  if (core.TimeoutWarning()) return TKeyingView::kWarning;
  // The VOX keys but the output has not (yet) taken it: the radio is not on the air.
  if (station.Output().State() != TKeyingOutput::TState::kKeyed) return TKeyingView::kUnavailable;
  return TKeyingView::kKeyed;
}

std::string KeyingViewWords(TKeyingView view) {
  switch (view) {
    case TKeyingView::kReleased: return "released";
    case TKeyingView::kKeyed: return "keyed";
    case TKeyingView::kUnavailable: return "keying output not available";
    case TKeyingView::kWarning: return "keyed, transmit time-out in 15 s";
    case TKeyingView::kLockedOut: return "transmit time-out, waiting for quiet";
    case TKeyingView::kMuted: return "muted";
    case TKeyingView::kInhibited: return "inhibited";
  }
  return {};
}

std::string TrayTip(TKeyingView view) { return "TALMO \u2014 " + KeyingViewWords(view); }

namespace {
std::string Lines(const TModemLines& lines) {
  return "DTR=" + std::to_string(lines.DTR) + " RTS=" + std::to_string(lines.RTS);
}
}  // namespace

std::string TestPttWords(const TStation& station) {
  const TPttSettings& ptt = station.Settings().Ptt;
  // kKeyed breaks out to the second switch, which names what keyed for the method in use; the idle
  // and unavailable states return here.
  switch (station.Output().State()) {
    case TKeyingOutput::TState::kUnavailable: {
      const std::string failure = station.Output().Failure();
      return "Not keyed: " + (failure.empty() ? std::string("keying output not available") : failure);
    }
    case TKeyingOutput::TState::kIdle:
      if (ptt.Method == TPttMethod::kNone) return "Not keyed: the keying is None (watch only)";
      if (ptt.Method == TPttMethod::kCat) return "CAT: waiting for the rig to report PTT on";
      return "Not keyed yet";
    case TKeyingOutput::TState::kKeyed: break;
  }
  switch (ptt.Method) {
    // LinePattern with true gives the levels the two lines take while keyed, from the DTR and RTS
    // roles in the settings.
    case TPttMethod::kSerial: return "Keyed: " + Lines(LinePattern(ptt.DTR, ptt.RTS, true));
    case TPttMethod::kCm108: return "Keyed: CM108 GPIO " + std::to_string(ptt.Cm108Gpio) + " high";
    case TPttMethod::kCat: return "CAT: rig reports PTT on";
    case TPttMethod::kNone: break;
  }
  return "Keyed";
}

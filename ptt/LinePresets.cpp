#include "ptt/LinePresets.h"

const std::vector<TLinePreset>& LinePresets() {
  using enum TLineRole;
  static const std::vector<TLinePreset> presets = {
      {"Both lines (DTR and RTS)", kPtt, kPtt},
      {"RTS \u2014 Digirig, RigBlaster, most home-built", kLow, kPtt},
      {"DTR", kPtt, kLow},
      // The AIOC keys only on DTR high with RTS low, so the both-high state Linux
      // shows on opening never keys it; RTS is held low for the whole run.
      {"AIOC / K1 cable", kPtt, kLow},
      {"Opposite phase (DTR high, RTS low while keyed)", kPtt, kPttLow},
  };
  return presets;
}

std::optional<std::size_t> FindLinePreset(TLineRole dtr, TLineRole rts) {
  const std::vector<TLinePreset>& presets = LinePresets();
  for (std::size_t i = 0; i < presets.size(); ++i)
    if (presets[i].DTR == dtr && presets[i].RTS == rts) return i;
  return std::nullopt;
}

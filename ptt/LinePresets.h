#pragma once
// The usual ways a keying cable uses DTR and RTS, offered by name in the PTT
// settings dialog and listed in the user guide.

#include <optional>
#include <string>
#include <vector>

#include "ptt/LineRole.h"

struct TLinePreset {
  std::string Name;
  TLineRole DTR;
  TLineRole RTS;
};

// In the order the dialog lists them; the first is the default setting.
const std::vector<TLinePreset>& LinePresets();

// The index of the first preset with these roles, or none.
std::optional<std::size_t> FindLinePreset(TLineRole dtr, TLineRole rts);

#pragma once
// CAT keying lives in a module of its own (talmo-cat.so), so that Hamlib and
// the libraries it brings are loaded only by a station that keys over CAT.

#include <memory>
#include <string>
#include <vector>

#include "engine/KeyingOutput.h"

// The module's entry point: a new output, closed, which the caller owns.
extern "C" TKeyingOutput* TalmoMakeCatOutput(int model, const char* port, int rate);
inline constexpr const char* kCatModuleEntry = "TalmoMakeCatOutput";
inline constexpr const char* kCatModuleName = "talmo-cat.so";

// The rigs Hamlib knows, for choosing one by name.
struct TCatRig {
  int Model = 0;
  std::string Maker;
  std::string Name;
};
using TAddCatRig = void (*)(void* context, int model, const char* maker, const char* name);
extern "C" void TalmoListCatRigs(TAddCatRig add, void* context);
inline constexpr const char* kCatModuleListEntry = "TalmoListCatRigs";

// Loads the module (once) and makes an output. Throws EKeyingOutput, with the
// loader's reason, when the module cannot be found or loaded.
std::unique_ptr<TKeyingOutput> MakeCatOutput(int model, const std::string& port, int rate);
// Hamlib's rigs, by model number; empty when CAT keying is not installed.
std::vector<TCatRig> ListCatRigs();

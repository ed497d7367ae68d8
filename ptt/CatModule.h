#pragma once
// CAT keying lives in a module of its own (talmo-cat.so), so that Hamlib and
// the libraries it brings are loaded only by a station that keys over CAT.

#include <memory>
#include <string>

#include "engine/KeyingOutput.h"

// The module's entry point: a new output, closed, which the caller owns.
extern "C" TKeyingOutput* TalmoMakeCatOutput(int model, const char* port, int rate);
inline constexpr const char* kCatModuleEntry = "TalmoMakeCatOutput";
inline constexpr const char* kCatModuleName = "talmo-cat.so";

// Loads the module (once) and makes an output. Throws EKeyingOutput, with the
// loader's reason, when the module cannot be found or loaded.
std::unique_ptr<TKeyingOutput> MakeCatOutput(int model, const std::string& port, int rate);

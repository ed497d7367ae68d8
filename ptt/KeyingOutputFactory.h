#pragma once
// The keying output the settings ask for.

#include <memory>

#include "platform/ComPort.h"
#include "ptt/KeyingOutput.h"
#include "ptt/PttSettings.h"

// The output is made closed; the caller calls Open(). A serial output drives
// Port, which must outlive it. Throws EKeyingOutput for a method this program
// was built without.
std::unique_ptr<TKeyingOutput> MakeKeyingOutput(const TPttSettings& Settings, TComPort& Port);

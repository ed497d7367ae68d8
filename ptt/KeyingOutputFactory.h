#pragma once
// The keying output the settings ask for.

#include <memory>
#include <string>

#include "engine/KeyingOutput.h"
#include "platform/ComPort.h"
#include "ptt/PttSettings.h"

// The output is made closed; the caller calls Open(). A serial output drives
// Port, which must outlive it. captureCard names the sound card the program
// listens to (an ALSA device string, or empty): with CM108DEVICE=AUTO the
// GPIO of that card's own HID side keys.
std::unique_ptr<TKeyingOutput> MakeKeyingOutput(const TPttSettings& settings, TComPort& port,
                                                const std::string& captureCard = "");

// The serial port set up as the settings file has it (name, the rate its
// number maps to, DTR and RTS control left to the program), then the output
// the [PTT] settings ask for, closed.
std::unique_ptr<TKeyingOutput> MakeConfiguredOutput(const TPttSettings& settings, TComPort& port,
                                                    const std::string& portName, int configBaudRate,
                                                    const std::string& captureCard);

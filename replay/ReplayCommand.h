#pragma once
// talmo --replay FILE [-F file] [--gain N] [--delay N] [--csv OUT.csv] [--plot OUT.png|OUT.svg]
// Threshold, hang time and time-out come from the settings file, which is only
// read, unless --gain or --delay give them. Answers the exit status: 0, or 2
// with a message on standard error for input it cannot take.

#include "settings/CommandLine.h"

int RunReplayCommand(const TCommandLine& line);

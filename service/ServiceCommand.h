#pragma once
// The front ends without a window: talmo --headless and talmo --release-ptt.
// Each answers the process's exit status.

#include "settings/CommandLine.h"

int RunHeadless(int argc, char** argv, const TCommandLine& line);
// Opens the configured keying output, which puts it in its idle state, and
// closes it: for a service manager to run after a crash.
int ReleasePtt(const TCommandLine& line);

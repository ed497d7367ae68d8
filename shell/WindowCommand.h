#pragma once
// The window program: talmo [-F file]. Answers the exit status.

#include "settings/CommandLine.h"

int RunWindow(int argc, char** argv, const TCommandLine& line);

#pragma once
// The front ends without a window: talmo --headless, --release-ptt and --test-ptt.
// Each answers the process's exit status.

#include "settings/CommandLine.h"

int RunHeadless(int argc, char** argv, const TCommandLine& line);
// Opens the configured keying output, which puts it in its idle state, and
// closes it: for a service manager to run after a crash.
int ReleasePtt(const TCommandLine& line);
// Keys the configured output for --test-ptt's seconds and releases it, saying
// what it did: for setting up an interface over SSH.
int TestPtt(const TCommandLine& line);

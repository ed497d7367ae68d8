#pragma once
// Tests built for another processor run under an emulator (make cross-arm64:
// arm64 programs under qemu-user). ctest then sets TALMO_TEST_EMULATOR to the
// emulator's command line; a check the emulator cannot carry out is skipped
// with the reason, and only there.

#include <cstdlib>

// The emulator these tests run under, or nullptr on the machine they were built for.
inline const char* TestEmulator() { return std::getenv("TALMO_TEST_EMULATOR"); }

// Skips the rest of the test under an emulator, saying why. Checks before it
// still count: a failure there fails the test.
#define SKIP_UNDER_EMULATOR(reason)                                                                        \
  do {                                                                                                     \
    if (const char* emulator_ = TestEmulator()) GTEST_SKIP() << "under " << emulator_ << ": " << (reason); \
  } while (false)

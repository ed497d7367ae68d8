#!/usr/bin/env bash
# The VOX core's test programs link the core alone: no Qt at all, no Hamlib,
# no udev, no sound server or sound library. What the core needs is FFTW and
# the C++ runtime; everything else belongs to the layers above it.
# Built for another processor (TALMO_TEST_EMULATOR set: the tests run under an
# emulator), the programs cannot go through this machine's loader (ldd): their
# own library list (readelf -d) is read instead, and they must be built for the
# processor the emulator runs.
set -euo pipefail
[ $# -gt 0 ] || { echo "no core test programs given"; exit 1; }
forbidden='libQt6|libhamlib|libudev|libpulse|libportaudio|libasound|libjack|libsndfile'
for binary in "$@"; do
  if [ -n "${TALMO_TEST_EMULATOR:-}" ]; then
    machine=$(readelf -h "$binary" | sed -n 's/^ *Machine: *//p')
    case "$TALMO_TEST_EMULATOR" in
      *qemu-aarch64*) [ "$machine" = AArch64 ] || { echo "FAIL: $binary is for $machine, not AArch64"; exit 1; } ;;
    esac
    libs=$(readelf -d "$binary" | grep '(NEEDED)')
  else
    libs=$(ldd "$binary")
  fi
  # Here-strings, not pipes: grep -q stops at its first match, and under
  # pipefail the writer's broken pipe would fail a list that passed.
  grep -q 'libstdc++' <<<"$libs" || { echo "$binary: ldd read no libraries: $libs"; exit 1; }
  if grep -E "$forbidden" <<<"$libs"; then
    echo "FAIL: $binary links a library the core must not need"
    exit 1
  fi
  echo "ok: $(basename "$binary") links none of Qt, Hamlib, udev or a sound library"
done

#!/usr/bin/env bash
# The VOX core's test programs link the core alone: no Qt at all, no Hamlib,
# no udev, no sound server or sound library. What the core needs is FFTW and
# the C++ runtime; everything else belongs to the layers above it.
set -euo pipefail
[ $# -gt 0 ] || { echo "no core test programs given"; exit 1; }
forbidden='libQt6|libhamlib|libudev|libpulse|libportaudio|libasound|libjack|libsndfile'
for binary in "$@"; do
  libs=$(ldd "$binary")
  echo "$libs" | grep -q 'libstdc++' || { echo "$binary: ldd read no libraries: $libs"; exit 1; }
  if echo "$libs" | grep -E "$forbidden"; then
    echo "FAIL: $binary links a library the core must not need"
    exit 1
  fi
  echo "ok: $(basename "$binary") links none of Qt, Hamlib, udev or a sound library"
done

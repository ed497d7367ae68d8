#!/usr/bin/env bash
# The VOX core's test programs must run without Qt's widget and GUI
# libraries: a service on a machine without a display links neither.
# Built for another processor (TALMO_TEST_EMULATOR set: the tests run under an
# emulator), the programs cannot go through this machine's loader (ldd): their
# own library list (readelf -d) is read instead, and they must be built for the
# processor the emulator runs.
set -euo pipefail
[ $# -gt 0 ] || { echo "no core test programs given"; exit 1; }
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
  echo "$libs" | grep -q 'libQt6Core' || { echo "$binary: no Qt Core at all? $libs"; exit 1; }
  if echo "$libs" | grep -E 'libQt6(Widgets|Gui)'; then
    echo "FAIL: $binary links a widget or GUI library"
    exit 1
  fi
  echo "ok: $(basename "$binary") links Qt Core only"
done

#!/usr/bin/env bash
# The VOX core's test programs must run without Qt's widget and GUI
# libraries: a service on a machine without a display links neither.
set -euo pipefail
[ $# -gt 0 ] || { echo "no core test programs given"; exit 1; }
for binary in "$@"; do
  libs=$(ldd "$binary")
  echo "$libs" | grep -q 'libQt6Core' || { echo "$binary: no Qt Core at all? $libs"; exit 1; }
  if echo "$libs" | grep -E 'libQt6(Widgets|Gui)'; then
    echo "FAIL: $binary links a widget or GUI library"
    exit 1
  fi
  echo "ok: $(basename "$binary") links Qt Core only"
done

#!/usr/bin/env bash
# The command line of the real program, which needs no display for any of
# this: --help prints the usage and ends with 0, --version names the version,
# an unknown option or a bad value prints the reason and the usage on standard
# error and ends with 2, before anything is opened or written. The window
# program without a display says so and ends with 1, also before anything.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

e2e_init
cd "$E2E_WORKDIR"
out="$E2E_TMP/out" err="$E2E_TMP/err"

run() { status=0; "$TALMO_BIN" "$@" >"$out" 2>"$err" || status=$?; }

run --help
[ "$status" -eq 0 ] || e2e_fail "--help ended with $status"
grep -q -- '--headless' "$out" && grep -q -- '--replay FILE' "$out" || e2e_fail "--help printed no usage: $(cat "$out")"

run --version
version=$(sed -n 's/^project(talmo VERSION \([0-9.]*\) .*/\1/p' "$E2E_DIR/../../CMakeLists.txt")
[ -n "$version" ] || e2e_fail "no version in CMakeLists.txt"
[ "$status" -eq 0 ] && grep -qx "talmo $version" "$out" || e2e_fail "--version: status $status, $(cat "$out")"

for bad in "--frobnicate" "--test-ptt 11" "--gain 5" "--replay"; do
  # shellcheck disable=SC2086
  run $bad
  [ "$status" -eq 2 ] || e2e_fail "$bad ended with $status, expected 2"
  grep -q 'Usage:' "$err" || e2e_fail "$bad: no usage on standard error: $(cat "$err")"
  [ ! -s "$out" ] || e2e_fail "$bad printed on standard output"
done
# The window program with no display to open: a display named nowhere, one
# named but not there, and Qt's platform chosen by hand without a display.
# name | environment
no_display=(
  "no display|-u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM"
  "a display that is not there|-u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=:999"
  "a Wayland display that is not there|-u DISPLAY -u QT_QPA_PLATFORM WAYLAND_DISPLAY=talmo-none"
  "QT_QPA_PLATFORM=xcb without a display|-u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb"
)
for row in "${no_display[@]}"; do
  IFS='|' read -r name environment <<<"$row"
  status=0
  # shellcheck disable=SC2086
  env $environment "$TALMO_BIN" >"$out" 2>"$err" || status=$?
  [ "$status" -eq 1 ] || e2e_fail "$name: status $status, expected 1: $(cat "$err")"
  grep -qx 'talmo: No display found; run talmo --headless for the VOX without a window' "$err" ||
    e2e_fail "$name: not said: $(cat "$err")"
  e2e_note "$name: status 1, said"
done
[ -z "$(ls -A "$E2E_WORKDIR")" ] || e2e_fail "a refused command line left files: $(ls -A "$E2E_WORKDIR")"
e2e_note "PASS"

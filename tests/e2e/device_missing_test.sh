#!/usr/bin/env bash
# A sound input chosen by name that is missing at start-up is not fatal: the
# program says "Sound device <name> not available" once, in a box that leaves
# it running and on standard error, never keys, and looks for the device
# every two seconds; once its sink is loaded it says the device is back and a
# tone played into that sink keys the transmitter.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

e2e_init
e2e_require xdotool socat
e2e_start_stack

e2e_start_pty_port "$E2E_TMP/modemlines.log"
e2e_write_ini "COMPORT=$E2E_PORT" GAIN=10 DELAY=25 TRACE=NOT
e2e_write_audio_device PULSE:later.monitor
e2e_start_talmo
e2e_wait_window TALMO 20
output="$E2E_TMP/logs/talmo.log"
e2e_wait_grep 5 "$output" '^TALMO: Sound device PULSE:later\.monitor not available$' ||
  e2e_fail "the missing device was not told"
e2e_wait_until 5 e2e__box_shown || e2e_fail "no box tells the missing device"

# The default source is not used instead.
e2e_tone 1000 1.5 -1
sleep 3  # a look or two for the device
[ "$(e2e_raises)" -eq 0 ] || e2e_fail "the program keyed while its device was missing"
! e2e_has_capture_stream "$TALMO_PID" || e2e_fail "the program records although its device is missing"
[ "$(grep -c 'not available' "$output")" -eq 1 ] || e2e_fail "the missing device was told more than once"
e2e_assert_running "while its device was missing"

e2e_add_sink later Later
e2e_wait_grep 6 "$output" '^TALMO: Sound device PULSE:later\.monitor is back$' ||
  e2e_fail "the device was not told back within two looks"
e2e_wait_capture 5
e2e_tone_bg 1000 1.5 -1 later
e2e_wait_until 5 e2e_keyed_after 0 || e2e_fail "a tone played into the device did not key the transmitter"
e2e_wait_play 10

e2e_close_alt_f4 "$TALMO_WIN"
e2e_expect_exit 0 15
e2e_note "PASS"

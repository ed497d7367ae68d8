#!/usr/bin/env bash
# A logout, a shutdown or a kill ends the window program the normal way even
# while a tone keys the transmitter: for SIGTERM, SIGHUP and SIGINT in turn the
# program ends with status 0, its settings saved in its own form with every
# section, and the port's lines dropped and never raised again once the signal
# was sent.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

e2e_init
e2e_require xdotool socat perl
e2e_start_stack
lines="$E2E_TMP/modemlines.log"
e2e_start_pty_port "$lines"

for signal in TERM HUP INT; do
  e2e_note "--- SIG$signal"
  e2e_write_rough_ini "COMPORT=$E2E_PORT"
  e2e_start_talmo
  e2e_wait_window TALMO 20  # no message box: the port opened
  e2e_wait_capture 15
  e2e_key_with_tone 30
  sent=$(e2e_monotonic)
  kill "-$signal" "$TALMO_PID"
  e2e_expect_exit 0 15
  e2e_expect_dropped_for_good "$sent"
  e2e_expect_saved_ini
  e2e_stop "$E2E_PLAY_PID"
done
e2e_note "PASS"

#!/usr/bin/env bash
# The window closed while a tone keys the transmitter, by Alt+F4 and by the
# window manager's close (wmctrl -c, as the caption's close button): the
# program ends with status 0, its settings saved in its own form with every
# section, and the port's lines are dropped and never raised again once the
# close was asked for, though the tone plays on.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

e2e_init
e2e_require xdotool socat perl
e2e_start_stack
lines="$E2E_TMP/modemlines.log"
e2e_start_pty_port "$lines"

for way in e2e_close_alt_f4 e2e_close_wm; do
  e2e_note "--- $way"
  e2e_write_rough_ini "COMPORT=$E2E_PORT"
  e2e_start_talmo
  e2e_wait_window TALMO 20  # no message box: the port opened
  e2e_wait_capture 15
  e2e_key_with_tone 30
  "$way" "$TALMO_WIN"
  e2e_expect_exit 0 15
  e2e_expect_dropped_for_good "$E2E_ASKED_AT"
  e2e_expect_saved_ini
  e2e_running "$E2E_PLAY_PID" || e2e_fail "the tone ended before the program did"
  e2e_stop "$E2E_PLAY_PID"
done
e2e_note "PASS"

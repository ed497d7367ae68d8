#!/usr/bin/env bash
# The display server goes away while a tone keys the transmitter (a logout
# that stops X first): Qt ends the program behind its back ("The X11
# connection broke"), and on that way out too the settings are saved in the
# program's own form with every section and the port's lines are dropped and
# never raised again. The exit status is Qt's, not looked at.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

e2e_init
e2e_require xdotool socat perl
e2e_start_stack
lines="$E2E_TMP/modemlines.log"
e2e_start_pty_port "$lines"
e2e_write_rough_ini "COMPORT=$E2E_PORT"
e2e_start_talmo
e2e_wait_window TALMO 20  # no message box: the port opened
e2e_wait_capture 15
e2e_key_with_tone 30

gone=$(e2e_monotonic)
e2e_stop "$E2E_XVFB_PID"
e2e_note "Xvfb stopped"
e2e_wait_exit 15
e2e_wait_grep 1 "$E2E_TMP/logs/talmo.log" 'X11 connection broke' ||
  e2e_fail "the program did not end through the broken display connection"
e2e_expect_dropped_for_good "$gone"
e2e_expect_saved_ini
e2e_note "PASS"

#!/usr/bin/env bash
# A logout, a shutdown or a kill ends the window program the normal way even
# while a tone keys the transmitter: for SIGTERM, SIGHUP, SIGINT and SIGQUIT in
# turn the program ends with status 0, its settings saved in its own form with
# every section, and the port's lines dropped and never raised again once the
# signal was sent. The same holds while "Test PTT" in the PTT Settings dialog
# is held down.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

e2e_init
e2e_require xdotool socat perl
e2e_start_stack
lines="$E2E_TMP/modemlines.log"
e2e_start_pty_port "$lines"

for signal in TERM HUP INT QUIT; do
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

# PTT Settings from the menu of the window's background (its last items:
# Sound Settings, Tune, About), then "Test PTT" held with the mouse.
hold_test_ptt() {
  local dialog
  eval "$(xdotool getwindowgeometry --shell "$TALMO_WIN")"
  e2e_click $((X + WIDTH - 4)) $((Y + HEIGHT / 2)) 3  # the strip right of the spectrum
  sleep 0.5
  timeout 10 xdotool key Up Up Up Up Return || e2e_fail "xdotool could not choose PTT Settings"
  e2e_wait_until 10 e2e__has_window "$TALMO_PID" "PTT Settings" || e2e_fail "no PTT Settings dialog"
  dialog=$(e2e_window_of "$TALMO_PID" "PTT Settings")
  eval "$(xdotool getwindowgeometry --shell "${dialog%%$'\n'*}")"
  # The button sits in the dialog's bottom left corner.
  timeout 10 xdotool mousemove --sync --window "${dialog%%$'\n'*}" 50 $((HEIGHT - 24)) mousedown 1 ||
    e2e_fail "xdotool could not press Test PTT"
  e2e_wait_until 5 e2e__keyed_now || e2e_fail "holding Test PTT did not key the lines"
}

for signal in TERM QUIT; do
  e2e_note "--- SIG$signal while Test PTT is held"
  e2e_unplug_pty_port
  e2e_plug_pty_port
  e2e_write_rough_ini "COMPORT=$E2E_PORT"
  e2e_start_talmo
  e2e_wait_window TALMO 20
  hold_test_ptt
  sent=$(e2e_monotonic)
  kill "-$signal" "$TALMO_PID"
  e2e_expect_exit 0 15
  timeout 10 xdotool mouseup 1 || true
  e2e_expect_dropped_for_good "$sent"
done
e2e_note "PASS"

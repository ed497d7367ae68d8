#!/usr/bin/env bash
# Quitting while a tone keys the transmitter, when the settings cannot be
# saved: once the folder of the settings file is gone (a stick pulled out) and
# once the file's name is taken by a folder. Alt+F4 and the tray's Exit each
# bring the box "Unable to write to <file>", and from the quit request on the
# port's lines stay dropped, while the box is open and after it, whatever
# plays. After the tray's Exit the program runs on (its save failed), keying
# nothing, until Alt+F4 ends it with a second box.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

e2e_init
e2e_require xdotool socat perl trayer
e2e_start_stack
e2e_start_tray
lines="$E2E_TMP/modemlines.log"
e2e_start_pty_port "$lines"
output="$E2E_TMP/logs/talmo.log"

# start_keyed ARG...: the program with the pty port, keyed by a long tone.
start_keyed() {
  e2e_start_talmo "$@"
  e2e_wait_main_and_icon 20
  e2e_wait_capture 15
  e2e__box_shown && e2e_fail "a box at start-up: $(cat "$output")"
  e2e_key_with_tone 60
}

# box_then_quiet ASKED FILE: the box says the file cannot be written; the lines
# stay dropped while it is open and the tone plays on.
box_then_quiet() {
  e2e_wait_box 10
  e2e_wait_grep 5 "$output" "^TALMO: Unable to write to $2\$" ||
    e2e_fail "no \"Unable to write to $2\": $(cat "$output")"
  sleep 1  # a hundred ticks with the tone on
  e2e_running "$E2E_PLAY_PID" || e2e_fail "the tone ended too early"
  e2e_expect_dropped_for_good "$1"
  e2e_answer_box
}

e2e_note "--- Alt+F4 with the settings' folder gone"
mkdir "$E2E_WORKDIR/stick"
ini="$E2E_WORKDIR/stick/TALMO.INI"
printf '[SETTINGS]\r\nCOMPORT=%s\r\nTRACE=NOT\r\n' "$E2E_PORT" >"$ini"
start_keyed -F stick/talmo.ini
rm -r "$E2E_WORKDIR/stick"
e2e_close_alt_f4
box_then_quiet "$E2E_ASKED_AT" "$ini"
e2e_wait_exit 15
e2e_expect_dropped_for_good "$E2E_ASKED_AT"
[ ! -e "$E2E_WORKDIR/stick" ] || e2e_fail "the settings' folder came back"
e2e_stop "$E2E_PLAY_PID"

e2e_note "--- the tray's Exit with the settings file's name taken by a folder"
e2e_write_ini "COMPORT=$E2E_PORT" TRACE=NOT
ini="$E2E_WORKDIR/TALMO.INI"
start_keyed
rm "$ini"
mkdir "$ini"
e2e_tray_menu Up Return  # the last item: Exit
question() { QUESTION=$(e2e_window_sized "$TALMO_PID" 'Warning!' -1); }
e2e_wait_until 10 question || e2e_fail "Exit asked no question"
e2e_focus "$QUESTION"
asked=$(e2e_monotonic)
timeout 10 xdotool key --clearmodifiers Return || e2e_fail "xdotool could not answer the question"
box_then_quiet "$asked" "$ini"
sleep 1  # the program runs on with the tone playing
e2e_assert_running "after its save failed on Exit"
e2e_expect_dropped_for_good "$asked"
e2e_close_alt_f4
box_then_quiet "$asked" "$ini"
e2e_wait_exit 15
e2e_expect_dropped_for_good "$asked"
[ "$(grep -c "^TALMO: Unable to write to $ini\$" "$output")" -eq 2 ] ||
  e2e_fail "not one box for each way out: $(cat "$output")"
e2e_note "PASS"

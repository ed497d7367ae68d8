#!/usr/bin/env bash
# The keying port goes away while a tone keys the transmitter and comes back
# under the same name, in the window program: one box tells the loss, however
# long the port stays away, and while that box is still open the VOX goes on:
# the port's return is found and the tone keys the new terminal, without the
# box being answered, and the box then says the port is back. Answered, no
# second box follows.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

e2e_init
e2e_require xdotool socat
e2e_start_stack
lines="$E2E_TMP/modemlines.log"
e2e_start_pty_port "$lines"
e2e_write_ini "COMPORT=$E2E_PORT" GAIN=10 DELAY=25 TRACE=NOT
output="$E2E_TMP/logs/talmo.log"
e2e_start_talmo
e2e_wait_window TALMO 20  # no message box: the port opened
e2e_wait_capture 15
e2e_key_with_tone 60

boxes() { xdotool search --all --onlyvisible --pid "$TALMO_PID" --name '^TALMO$' 2>/dev/null | grep -vxc "$TALMO_WIN" || true; }

e2e_unplug_pty_port
e2e_wait_box 10
e2e_wait_grep 5 "$output" '^TALMO: .*Input/output error' || e2e_fail "the box did not say why: $(cat "$output")"
sleep 4  # retries every second
[ "$(boxes)" -eq 1 ] || e2e_fail "$(boxes) boxes for one lost port"
[ "$(grep -c 'no such device' "$output")" -eq 1 ] || e2e_fail "the retries did not say the missing port once: $(cat "$output")"

e2e_plug_pty_port
raises=$(e2e_raises)
e2e_wait_until 10 e2e_keyed_after "$((raises + 10))" ||
  e2e_fail "the tone did not key the port again while the box was open: $(tail -n 3 "$lines" | tr '\n' ' ')"
e2e__box_shown || e2e_fail "the box went away by itself"
e2e_wait_grep 5 "$output" '^TALMO: Keying output back: ' ||
  e2e_fail "the open box did not say the port is back: $(cat "$output")"
e2e_answer_box
sleep 2
e2e__box_shown && e2e_fail "a second box after the port came back"
[ "$(grep -c '^TALMO: .*Input/output error' "$output")" -eq 1 ] || e2e_fail "the loss was told more than once: $(cat "$output")"
e2e_close_alt_f4
e2e_expect_exit 0 15
e2e_expect_dropped_for_good "$E2E_ASKED_AT"
e2e_note "PASS"

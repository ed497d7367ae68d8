#!/usr/bin/env bash
# The keying port goes away while a tone keys the transmitter and comes back
# under the same name (an adapter pulled out and plugged in again), in the
# service with no display: its loss is said once ("Keying output failed"),
# and the retries every second say the missing name once, however long it
# stays away; its return is said once ("Keying output back"), the new terminal
# opens with its lines dropped and the tone keys it. SIGTERM then ends the
# service with the lines dropped.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

e2e_init
e2e_require socat perl
e2e_start_pulse
lines="$E2E_TMP/modemlines.log"
e2e_start_pty_port "$lines"
e2e_write_ini "COMPORT=$E2E_PORT" GAIN=10 DELAY=25 TRACE=NOT
log="$E2E_TMP/logs/talmo.log"
e2e_start_headless
e2e_wait_headless_port 15
e2e_key_with_tone 60

failed() { grep -c 'Keying output failed' "$log" || true; }
back() { grep -c 'Keying output back' "$log" || true; }

first_pty=$(readlink "$E2E_TMP/dev/ttytalmo0")
e2e_unplug_pty_port
e2e_wait_until 5 grep -q 'Keying output failed' "$log" || e2e_fail "the lost port was not told: $(cat "$log")"
sleep 6  # retries every second, the tone keys on every tick
e2e_assert_running "while the port was gone"
[ "$(failed)" -eq 1 ] || e2e_fail "the lost port was told $(failed) times: $(cat "$log")"
[ "$(back)" -eq 0 ] || e2e_fail "the port was said to be back while it was gone"
[ "$(grep -c 'no such device' "$log")" -eq 1 ] || e2e_fail "the retries did not say the missing port once: $(cat "$log")"
e2e_running "$E2E_PLAY_PID" || e2e_fail "the tone ended too early"

e2e_plug_pty_port
replugged=$(e2e_monotonic)
e2e_wait_until 10 grep -q 'Keying output back' "$log" || e2e_fail "the port's return was not told: $(cat "$log")"
raises=$(e2e_raises)
e2e_wait_until 5 e2e_keyed_after "$raises" || e2e_fail "the tone did not key the port again"
e2e_wait_until 5 e2e_keyed_after "$((raises + 10))" || e2e_fail "keying did not go on on the new terminal"
sleep 2  # more retries would say more, had they gone on
if [ "$(failed)" -ne 1 ] || [ "$(back)" -ne 1 ]; then
  e2e_fail "not one line each for the loss and the return: $(grep 'Keying output' "$log")"
fi
# The new terminal opened with both lines dropped, before the tone raised them.
awk -v from="$replugged" '$1 >= from { print $2, $3; exit }' "$lines" | grep -qx 'DTR=0 RTS=0' ||
  e2e_fail "the port did not open with its lines dropped: $(tail -n 5 "$lines" | tr '\n' ' ')"
e2e_note "lost on $first_pty, keying again on $(readlink "$E2E_TMP/dev/ttytalmo0")"

stopped=$(e2e_monotonic)
kill -TERM "$TALMO_PID"
e2e_expect_exit 0 15
e2e_expect_dropped_for_good "$stopped"
e2e_note "PASS"

#!/usr/bin/env bash
# Hamlib's rig server killed and started again while a tone keys the rig over
# CAT, headless: the lost connection is said once ("Keying output failed"),
# however many reconnection attempts fail meanwhile; once the new server
# listens the output connects again by itself, says so once ("Keying output
# back") and the new server's rig reads PTT on while the tone goes on, and off
# after the tone and its hang time. SIGTERM then ends the program with
# status 0 and PTT off.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

e2e_init
e2e_start_pulse
e2e_start_rigctld

e2e_write_ini GAIN=10 DELAY=25 TRACE=NOT
e2e_write_ptt METHOD=CAT CATMODEL=2 "CATPORT=127.0.0.1:$E2E_RIG_PORT"
out="$E2E_TMP/logs/talmo.log"
e2e_start_headless
e2e_wait_headless_port 15
e2e_wait_capture 15

failed() { grep -c 'Keying output failed' "$out" || true; }
back() { grep -c 'Keying output back' "$out" || true; }

e2e_tone_bg 1000 25 -1
e2e_wait_until 5 e2e_rig_ptt_is 1 || e2e_fail "the tone did not put the rig's PTT on"

e2e_stop "$E2E_RIGCTLD_PID"
e2e_note "rigctld killed while keyed"
e2e_wait_grep 10 "$out" 'Keying output failed' || e2e_fail "the lost connection was not told: $(cat "$out")"
sleep 3  # reconnection attempts fail, nothing listens

# The same port again, as a service manager restarts it.
rigctld -m 1 -P RIG -T 127.0.0.1 -t "$E2E_RIG_PORT" >>"$E2E_TMP/logs/rigctld.log" 2>&1 &
E2E_RIGCTLD_PID=$!
e2e_track "$E2E_RIGCTLD_PID"
e2e_note "rigctld started again (pid $E2E_RIGCTLD_PID)"
e2e_wait_until 15 e2e_rig_ptt_is 1 || e2e_fail "the new rigctld was not keyed: $(cat "$out")"
e2e_wait_grep 5 "$out" 'Keying output back: CAT' || e2e_fail "the output's return was not told: $(cat "$out")"
e2e_running "$E2E_PLAY_PID" || e2e_fail "the tone ended too early"
[ "$(failed)" -eq 1 ] || e2e_fail "the loss was told $(failed) times: $(grep 'Keying output' "$out")"
[ "$(back)" -eq 1 ] || e2e_fail "the return was told $(back) times: $(grep 'Keying output' "$out")"

e2e_wait_play 30
e2e_wait_until 5 e2e_rig_ptt_is 0 || e2e_fail "the rig's PTT stayed on after the tone"
e2e_assert_running

kill -TERM "$TALMO_PID"
e2e_expect_exit 0 15
[ "$(e2e_rig_ptt)" = 0 ] || e2e_fail "the rig's PTT is on after the program ended"
e2e_note "PASS"

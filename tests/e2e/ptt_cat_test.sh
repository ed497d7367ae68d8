#!/usr/bin/env bash
# Keying a rig over CAT (METHOD=CAT, Hamlib's network model 2) against Hamlib's
# own rig server with its dummy rig, headless, on loopback: a tone puts the
# rig's PTT on and it reads 0 again after the hang time. With the server
# frozen (SIGSTOP) the sound tick keeps its rate while a tone asks for PTT,
# "CAT not responding" is said once, and once the server runs again (SIGCONT)
# the output comes back by itself, the rig ends up with PTT off and a new tone
# keys it again. SIGTERM ends the program with status 0 and PTT off, and
# "--test-ptt 2" keys the rig and releases it.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

e2e_init
e2e_start_pulse
e2e_start_rigctld

e2e_write_ini GAIN=10 DELAY=25 TRACE=YES
e2e_write_ptt METHOD=CAT CATMODEL=2 "CATPORT=127.0.0.1:$E2E_RIG_PORT"
out="$E2E_TMP/logs/talmo.log"
trace="$E2E_WORKDIR/TALMO.Log"
e2e_start_headless
e2e_wait_grep 15 "$out" 'capture started' || e2e_fail "capture did not start"
grep -q 'keying output open: CAT: .* on 127.0.0.1:' "$out" || e2e_fail "the CAT output did not open"
e2e_wait_capture 15
[ "$(e2e_rig_ptt)" = 0 ] || e2e_fail "the rig's PTT is not off after the output opened"

# Keyed while the tone plays, off one hang time (500 ms) after it.
e2e_tone_bg 1000 2 -1
e2e_wait_until 5 e2e_rig_ptt_is 1 || e2e_fail "the tone did not put the rig's PTT on"
e2e_wait_grep 5 "$out" ' keyed$' || e2e_fail "no status line for the key"
e2e_wait_play 10
e2e_wait_until 5 e2e_rig_ptt_is 0 || e2e_fail "the rig's PTT stayed on after the tone"
e2e_wait_grep 5 "$out" ' released$' || e2e_fail "no status line for the release"

ticks() { grep -c -- $' -------\r$' "$trace" || true; }
# Tick lines in the next SECONDS, per second.
tick_rate() {
  local before after
  before=$(ticks)
  sleep "$1"
  after=$(ticks)
  echo $(( (after - before) / $1 ))
}
normal=$(tick_rate 2)
e2e_note "sound ticks with the rig answering: $normal per second"
[ "$normal" -gt 20 ] || e2e_fail "the sound tick runs only $normal times a second with the rig answering"

# The server frozen while a tone asks for PTT: the rig does not answer.
kill -STOP "$E2E_RIGCTLD_PID"
e2e_note "rigctld stopped"
e2e_tone_bg 1000 6 -1
e2e_wait_grep 10 "$out" 'CAT not responding' || e2e_fail "no report that CAT does not respond"
frozen=$(tick_rate 2)
e2e_note "sound ticks with the rig frozen: $frozen per second"
[ "$frozen" -ge $(( normal / 2 )) ] || e2e_fail "the sound tick slowed to $frozen a second while the rig did not answer"
e2e_assert_running "while the rig did not answer"
e2e_wait_play 15
sleep 2  # more reconnection attempts, still frozen
[ "$(grep -c 'CAT not responding' "$out")" -eq 1 ] ||
  e2e_fail "\"CAT not responding\" was not said once: $(grep 'CAT' "$out" | tr '\n' ' ')"

# Running again: the output comes back by itself and the rig's PTT ends off.
kill -CONT "$E2E_RIGCTLD_PID"
e2e_note "rigctld continued"
e2e_wait_grep 20 "$out" 'Keying output back: CAT' || e2e_fail "the CAT output did not come back"
e2e_wait_until 10 e2e_rig_ptt_is 0 || e2e_fail "the rig's PTT stayed on after the outage"

e2e_tone_bg 1000 2 -1
e2e_wait_until 5 e2e_rig_ptt_is 1 || e2e_fail "a tone after the outage did not put the rig's PTT on"
e2e_wait_play 10
e2e_wait_until 5 e2e_rig_ptt_is 0 || e2e_fail "the rig's PTT stayed on after the last tone"

kill -TERM "$TALMO_PID"
e2e_expect_exit 0 15
[ "$(e2e_rig_ptt)" = 0 ] || e2e_fail "the rig's PTT is on after the program ended"
grep -q $'^METHOD=CAT\r$' "$E2E_WORKDIR/TALMO.INI" || e2e_fail "TALMO.INI lost METHOD=CAT"

# "--test-ptt 2" keys the rig, then takes PTT off and ends with status 0.
e2e_start_nodisplay --test-ptt 2
e2e_wait_until 5 e2e_rig_ptt_is 1 || e2e_fail "--test-ptt did not put the rig's PTT on: $(cat "$out")"
e2e_expect_exit 0 20
[ "$(e2e_rig_ptt)" = 0 ] || e2e_fail "the rig's PTT is on after --test-ptt"
grep -q 'keyed for 2 s: CAT: ' "$out" || e2e_fail "--test-ptt did not say it keyed: $(cat "$out")"
e2e_note "PASS"

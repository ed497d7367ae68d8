#!/usr/bin/env bash
# The program keyed by the speech detector ([VOX] DETECTOR=SPEECH): the Gain
# slider is the margin (MARGIN=12, while GAIN=100 would keep the level meter
# from ever keying); quiet speech (peaks at -27 dBFS) keys the transmitter
# within a few ticks of its start and releases it about one hang time after
# it ends; the end saves the margin and the detector.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

e2e_init
e2e_require xdotool socat
e2e_start_stack

lines="$E2E_TMP/modemlines.log"
e2e_start_pty_port "$lines"
port=$E2E_PORT
e2e_write_ini "COMPORT=$port" GAIN=100 DELAY=25 TRACE=NOT
printf '[VOX]\r\nDETECTOR=SPEECH\r\nMARGIN=12\r\n' >>"$E2E_WORKDIR/TALMO.INI"
e2e_start_talmo
e2e_wait_window TALMO 20
e2e_wait_capture 15

raised() { grep -c 'DTR=1' "$lines" || true; }
keyed() { [ "$(raised)" -gt 0 ]; }
released() { tail -n 1 "$lines" | grep -q 'DTR=0 RTS=0'; }

# A second of the quiet input first: the floor.
sleep 1
[ "$(raised)" -eq 0 ] || e2e_fail "silence keyed the transmitter"

speech="$E2E_TMP/audio/quiet-speech.wav"
e2e_make_speech "$speech" -27 "Good evening, this is a quiet voice on the net."
start=$EPOCHREALTIME
e2e_play_bg "$speech"
e2e_wait_until 5 keyed || e2e_fail "quiet speech did not key the transmitter"
e2e_note "keyed $(awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN{printf "%.0f", (b-a)*1000}') ms after the speech started"
e2e_wait_play 15
e2e_wait_until 5 released || e2e_fail "the lines were not dropped after the speech"
sleep 0.7  # more than the hang time (500 ms): nothing may change any more
released || e2e_fail "keyed again after the speech"
e2e_assert_running

e2e_close_alt_f4 "$TALMO_WIN"
e2e_expect_exit 0 15
ini=$(tr -d '\r' <"$E2E_WORKDIR/TALMO.INI")
for line in GAIN=100 DETECTOR=SPEECH MARGIN=12; do
  grep -qx "$line" <<<"$ini" || e2e_fail "TALMO.INI lost $line: $ini"
done
e2e_note "PASS"

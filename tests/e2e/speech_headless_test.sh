#!/usr/bin/env bash
# The service keyed by the speech detector: it says so with its margin and
# anti-VOX source; with ANTIVOX naming the sink's monitor it records that
# source beside its own input; with ANTIVOX naming a source that is not there
# it says once that it keys without it, and quiet speech (peaks at -27 dBFS)
# still keys the transmitter and releases it.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

e2e_init
e2e_require socat pactl
e2e_start_pulse

lines="$E2E_TMP/modemlines.log"
e2e_start_pty_port "$lines"
log="$E2E_TMP/logs/talmo.log"
keyed() { grep -q 'DTR=1 RTS=1' "$lines"; }
released() { tail -n 1 "$lines" | grep -q 'DTR=0 RTS=0'; }
recordings() { pactl list short source-outputs | wc -l; }
# The stack's own loopback records too: counted before the program starts.
two_more_recordings() { [ "$(recordings)" -eq $((others + 2)) ]; }

# ANTIVOX=SOURCE: the settings file for one run.
settings() {
  e2e_write_ini "COMPORT=$E2E_PORT" GAIN=100 DELAY=25 TRACE=NOT
  printf '[VOX]\r\nDETECTOR=SPEECH\r\nMARGIN=12\r\nANTIVOX=%s\r\n' "$1" >>"$E2E_WORKDIR/TALMO.INI"
}

settings "PULSE:$E2E_SINK.monitor"
others=$(recordings)
e2e_start_headless
e2e_wait_grep 15 "$log" 'capture started' || e2e_fail "capture did not start: $(cat "$log")"
grep -q "keyed by the speech detector: margin 12 dB, anti-VOX PULSE:$E2E_SINK.monitor" "$log" ||
  e2e_fail "no status line for the speech detector: $(cat "$log")"
e2e_wait_until 5 two_more_recordings ||
  e2e_fail "$(recordings) recordings from the sound server, expected $others and the input and the anti-VOX"
kill -TERM "$TALMO_PID"
e2e_expect_exit 0 15

settings PULSE:no_such_receiver
log="$E2E_TMP/logs/second.log"
E2E_PROGRAM_LOG=second e2e_start_headless
e2e_wait_grep 15 "$log" 'capture started' || e2e_fail "capture did not start: $(cat "$log")"
e2e_wait_grep 5 "$log" 'Anti-VOX: PULSE:no_such_receiver cannot be recorded; the speech detector keys without it' ||
  e2e_fail "the missing anti-VOX source was not told: $(cat "$log")"
sleep 1  # the floor, and a retry of the anti-VOX source
[ "$(grep -c 'Anti-VOX:' "$log")" -eq 1 ] || e2e_fail "the missing anti-VOX source was told more than once"
speech="$E2E_TMP/audio/quiet-speech.wav"
e2e_make_speech "$speech" -27 "Good evening, this is a quiet voice on the net."
e2e_play_bg "$speech"
e2e_wait_until 5 keyed || e2e_fail "quiet speech did not key the transmitter"
e2e_wait_play 15
e2e_wait_until 5 released || e2e_fail "the lines were not dropped after the speech"
kill -TERM "$TALMO_PID"
e2e_expect_exit 0 15
grep -q $'^ANTIVOX=PULSE:no_such_receiver\r$' "$E2E_WORKDIR/TALMO.INI" ||
  e2e_fail "the anti-VOX source was not kept as written: $(cat "$E2E_WORKDIR/TALMO.INI")"
e2e_note "PASS"

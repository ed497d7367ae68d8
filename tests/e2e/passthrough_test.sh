#!/usr/bin/env bash
# The audio goes on to the radio one lead later, and the radio is keyed
# before it arrives. "talmo --headless" listens to the sink "mic" (its
# monitor) and passes what it hears to the sink "radio" with LEAD=300, keying
# a pseudo-terminal port. Tone bursts are played into "mic" while both
# monitors are recorded, each recording placed on the monotonic clock of the
# modem-line log. Then:
#   - every burst arrives at "radio", and after the raise that keyed it;
#   - each arrives at least LEAD - 40 ms after it was played into "mic" (and,
#     as the delay holds, not more than LEAD + 150 ms);
#   - "radio" hears nothing while the transmitter is released (20 ms allowed
#     on either side for placing the recordings on the clock).
# Bounds are wide: the exact figures are the benchmark's (bench/passthrough).
set -euo pipefail
source "$(dirname "$0")/lib.sh"

e2e_init
e2e_require socat sox
e2e_start_pulse
e2e_add_sink mic Microphone
e2e_add_sink radio Radio

lead_ms=300
bursts=6
audio="$E2E_TMP/audio"
sox -q -n -r 44100 -c 1 -b 16 "$audio/gap.wav" trim 0 1.6
e2e_make_tone "$audio/burst.wav" 1000 0.5 -6
parts=("$audio/gap.wav")
for _ in $(seq "$bursts"); do parts+=("$audio/burst.wav" "$audio/gap.wav"); done
sox -q "${parts[@]}" "$audio/programme.wav" || e2e_fail "sox could not put the bursts together"

lines="$E2E_TMP/modemlines.log"
e2e_start_pty_port "$lines"
e2e_write_ini "COMPORT=$E2E_PORT" GAIN=10 DELAY=25 TRACE=NOT
printf '[AUDIO]\r\nDEVICE=PULSE:mic.monitor\r\nOUTPUT=PULSE:radio\r\nLEAD=%s\r\n' "$lead_ms" >>"$E2E_WORKDIR/TALMO.INI"
e2e_start_headless
e2e_wait_headless_port 15
log="$E2E_TMP/logs/talmo.log"
e2e_wait_grep 10 "$log" 'sound output started: PULSE:radio, lead 300 ms' ||
  e2e_fail "the sound output to the radio did not start: $(cat "$log")"
grep -q 'audio to the radio: PULSE:radio, lead 300 ms, level 0 dB' "$log" ||
  e2e_fail "no status line names the output and the lead: $(cat "$log")"

e2e_start_sink_recording "$E2E_WORKDIR/mic.wav" mic
e2e_start_sink_recording "$E2E_WORKDIR/radio.wav" radio
e2e_play "$audio/programme.wav" mic
e2e_wait_until 5 e2e_released || e2e_fail "the transmitter was still keyed after the bursts"
sleep 0.5
e2e_stop_sink_recording "$E2E_WORKDIR/mic.wav" mic
mic_start=$E2E_REC_START
e2e_stop_sink_recording "$E2E_WORKDIR/radio.wav" radio
radio_start=$E2E_REC_START
kill -TERM "$TALMO_PID"
e2e_expect_exit 0 15

# The sound in a recording: "START END" per burst (monotonic seconds), a burst
# being the samples above -30 dBFS with less than 0.3 s of quiet inside.
sounds() {
  sox "$1" -t dat - | awk -v t0="$2" '
    /^;/ { next }
    {
      t = t0 + $1; v = $2 < 0 ? -$2 : $2
      if (v > 0.03) {
        if (!on || t - last > 0.3) { if (on) printf "%.4f %.4f\n", start, last; start = t; on = 1 }
        last = t
      }
    }
    END { if (on) printf "%.4f %.4f\n", start, last }'
}
mic_bursts=$(sounds "$E2E_WORKDIR/mic.wav" "$mic_start")
radio_bursts=$(sounds "$E2E_WORKDIR/radio.wav" "$radio_start")
keyed=$(e2e_line_spans "$lines")
e2e_note "at the mic: $(tr '\n' ' ' <<<"$mic_bursts")"
e2e_note "at the radio: $(tr '\n' ' ' <<<"$radio_bursts")"
e2e_note "keyed: $(tr '\n' ' ' <<<"$keyed")"
[ "$(grep -c . <<<"$mic_bursts")" -eq "$bursts" ] ||
  e2e_fail "the mic's monitor holds $(grep -c . <<<"$mic_bursts") bursts, not $bursts"
[ "$(grep -c . <<<"$radio_bursts")" -eq "$bursts" ] ||
  e2e_fail "the radio got $(grep -c . <<<"$radio_bursts") bursts of $bursts"
[ "$(grep -c . <<<"$keyed")" -eq "$bursts" ] || e2e_fail "the port was keyed $(grep -c . <<<"$keyed") times, not $bursts"

paste -d ' ' <(printf '%s\n' "$mic_bursts") <(printf '%s\n' "$radio_bursts") <(printf '%s\n' "$keyed") |
  awk -v lead="$lead_ms" '
    {
      delay = ($3 - $1) * 1000; ahead = ($3 - $5) * 1000
      printf "  burst %d: mic %.3f, radio %.3f (%.0f ms later), keyed %.3f to %s (%.0f ms before the audio)\n", NR, $1, $3, delay, $5, $6, ahead
      if ($6 == "open") { print "  still keyed at the end"; bad = 1 }
      if (ahead < 0) { printf "  burst %d reached the radio %.0f ms before the key\n", NR, -ahead; bad = 1 }
      if (delay < lead - 40) { printf "  burst %d came only %.0f ms after the mic\n", NR, delay; bad = 1 }
      if (delay > lead + 150) { printf "  burst %d came %.0f ms after the mic: the delay grew\n", NR, delay; bad = 1 }
    }
    END { exit bad }' >&2 || e2e_fail "the audio and the keying do not go together"

# Nothing at the radio while released: every loud sample within a keyed span.
outside=$(sox "$E2E_WORKDIR/radio.wav" -t dat - | awk -v t0="$radio_start" -v spans="$(tr '\n' ' ' <<<"$keyed")" '
  BEGIN { n = split(spans, s, " ") }
  /^;/ { next }
  {
    v = $2 < 0 ? -$2 : $2
    if (v <= 0.003) next
    t = t0 + $1; inside = 0
    for (i = 1; i < n; i += 2) if (t >= s[i] - 0.02 && t <= s[i + 1] + 0.02) inside = 1
    if (!inside) { count++; if (!first) first = t }
  }
  END { printf "%d %s\n", count, first }')
[ "${outside%% *}" -eq 0 ] || e2e_fail "the radio heard $outside: samples while released (the first at that time)"
# The replay of what the mic heard, with the same settings: the lead saves
# the start of every burst that a radio switching in 150 ms would lose.
e2e_replay mic.wav
[ "$E2E_REPLAY_STATUS" -eq 0 ] || e2e_fail "the replay failed: $(cat "$E2E_TMP/logs/replay.err")"
losses=$(grep -E '^span [0-9]+: [0-9]+ ms of speech lost \(without lead: [0-9]+ ms\)$' "$E2E_TMP/logs/replay.out" || true)
e2e_note "replay: $(tr '\n' '|' <<<"$losses")"
[ "$(grep -c . <<<"$losses")" -eq "$bursts" ] || e2e_fail "not one loss line per burst: $(cat "$E2E_TMP/logs/replay.out")"
! grep -qv '^span [0-9]*: 0 ms of speech lost (without lead: [1-9][0-9]* ms)$' <<<"$losses" ||
  e2e_fail "with the lead of the settings some speech is lost, or none without it: $losses"
e2e_replay mic.wav --lead 0
grep -qx 'span 1: \([1-9][0-9]*\) ms of speech lost (without lead: \1 ms)' "$E2E_TMP/logs/replay.out" ||
  e2e_fail "--lead 0 does not lose what no lead loses: $(cat "$E2E_TMP/logs/replay.out")"
e2e_note "PASS"

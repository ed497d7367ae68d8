#!/usr/bin/env bash
# A replay keys as the live program does. "talmo --headless" keys a
# pseudo-terminal port on tone bursts and a spoken sentence while the sink's
# monitor, the very source the program captures, is recorded; "talmo --replay"
# of that recording, with the same settings file, must report the same keyed
# spans. Each start and end agrees within two ticks plus the sound path's
# latency:
#   - no live edge comes more than two ticks, and 10 ms for placing the
#     recording's first sample on the program's clock, before the replayed one
#     (the program cannot act on audio before the recording holds it);
#   - none comes later than two ticks plus 150 ms, the most the sound path may
#     add: the capture chain's buffers (sound server fragments of about 5 ms,
#     PortAudio blocks of 256 frames) and, on a busy machine, the time the
#     program's ticks wait for the processor;
#   - the latency is one delay for every edge: the median delay of the starts
#     and that of the ends lie within two ticks of each other. A replay with
#     another hang time or smoothing than the live program's, or a threshold
#     off by more than a few units, moves its ends against its starts, which
#     no latency explains.
# The settings are not the defaults (threshold 12, hang time 600 ms), so a
# replay that ignored the settings file would fail too.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

e2e_init
e2e_require socat sox espeak-ng
e2e_start_pulse

# The audio: bursts at several levels, pitches and lengths, one too quiet to
# key, and a sentence with short pauses whose edges move by less than a tick
# per unit of threshold: no edge hangs on a level that lingers near the
# threshold, where a spectrum window a few samples off could move it far.
# The gaps are longer than the hang time plus the smoothing (760 ms), so
# every burst is a span of its own.
audio="$E2E_TMP/audio"
sox -q -n -r 44100 -c 1 -b 16 "$audio/gap.wav" trim 0 1.5
sox -q -n -r 44100 -c 1 -b 16 "$audio/lead.wav" trim 0 0.5
e2e_make_tone "$audio/a.wav" 1000 0.6 -1
e2e_make_tone "$audio/b.wav" 700 0.3 -6
e2e_make_tone "$audio/quiet.wav" 1000 0.5 -20
e2e_make_speech "$audio/speech.wav" -1 "Testing one two three four five"
e2e_make_tone "$audio/c.wav" 1500 1.0 -3
e2e_make_tone "$audio/d.wav" 400 0.4 -1
programme="$audio/programme.wav"
sox -q "$audio/lead.wav" "$audio/a.wav" "$audio/gap.wav" "$audio/b.wav" "$audio/gap.wav" \
  "$audio/quiet.wav" "$audio/gap.wav" "$audio/speech.wav" "$audio/gap.wav" "$audio/c.wav" \
  "$audio/gap.wav" "$audio/d.wav" "$audio/gap.wav" "$programme" ||
  e2e_fail "sox could not put the test audio together"

lines="$E2E_TMP/modemlines.log"
e2e_start_pty_port "$lines"
e2e_write_ini "COMPORT=$E2E_PORT" GAIN=12 DELAY=30 TRACE=NOT
e2e_start_headless
e2e_wait_headless_port 15
e2e_wait_capture 15

# Live: the program keys while the sink's monitor is recorded.
rec="$E2E_WORKDIR/live.wav"
e2e_start_sink_recording "$rec"
sleep 0.3
e2e_play "$programme"
released() { tail -n 1 "$lines" | grep -q 'DTR=0'; }
e2e_wait_until 5 released || e2e_fail "the transmitter was still keyed after the audio"
sleep 0.3
e2e_stop_sink_recording "$rec"
kill -TERM "$TALMO_PID"
e2e_expect_exit 0 15
live=$(e2e_line_spans "$lines" "$E2E_REC_START")

# Replayed, with the settings file the live program used.
e2e_replay live.wav
[ "$E2E_REPLAY_STATUS" -eq 0 ] ||
  e2e_fail "the replay ended with status $E2E_REPLAY_STATUS: $(cat "$E2E_TMP/logs/replay.err")"
replayed=$(e2e_replay_spans)

e2e_note "live spans (s from the recording's start): $(tr '\n' ' ' <<<"$live")"
e2e_note "replayed spans: $(tr '\n' ' ' <<<"$replayed")"
[ "$(grep -c . <<<"$live")" -eq 5 ] || e2e_fail "the live program keyed $(grep -c . <<<"$live") times, expected 5"
[ "$(grep -c . <<<"$replayed")" -eq 5 ] ||
  e2e_fail "the replay keyed $(grep -c . <<<"$replayed") times, expected 5: $(cat "$E2E_TMP/logs/replay.out")"

paste -d ' ' <(printf '%s\n' "$live") <(printf '%s\n' "$replayed") | awk -v tick=10 -v early=10 -v latency=150 '
  function median(v, n,   i, j, t) {
    for (i = 2; i <= n; i++) for (j = i; j > 1 && v[j - 1] > v[j]; j--) { t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
    return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
  }
  function check(what, live, replayed,   d) {
    d = (live - replayed) * 1000
    printf "  %-5s live %7.3f s  replay %7.3f s  live later by %+4.0f ms\n", what, live, replayed, d
    if (d < -(2 * tick + early)) { printf "%s at %.3f s: the live program acted %.0f ms before the audio came\n", what, replayed, -d; bad = 1 }
    if (d > 2 * tick + latency) { printf "%s at %.3f s: the live program came %.0f ms later than the replay\n", what, replayed, d; bad = 1 }
    return d
  }
  $2 == "open" { print "the live program was still keyed at the end"; bad = 1; next }
  { n++; starts[n] = check("start", $1, $3); ends[n] = check("end", $2, $4) }
  END {
    if (bad) exit 1
    s = median(starts, n); e = median(ends, n)
    printf "sound path latency: %.0f ms at the starts, %.0f ms at the ends (medians)\n", s, e
    if (s - e > 2 * tick || e - s > 2 * tick) { print "starts and ends are delayed differently: not one latency"; exit 1 }
  }' >&2 || e2e_fail "the replay does not key as the live program did"

e2e_note "replay: $(tail -n 1 "$E2E_TMP/logs/replay.out")"
e2e_note "PASS"
